#!/usr/bin/env bash
# Makes the packages into build/packages/: the Debian package
# lximport_4.0.0_amd64.deb from the native tree (installed under /usr), the
# Windows SDK lximport-4.0.0-win32.zip from the mingw tree and, beside it, the
# SDK DLLs' debug information lximport-4.0.0-win32-symbols.zip. Builds both
# trees first (nothing to do when the test command has built them already),
# with LXIMPORT_JOBS jobs (default: one per processor).
set -euo pipefail
cd "$(dirname "$0")/.."

bash scripts/install-deps.sh

jobs="${LXIMPORT_JOBS:-$(nproc)}"
if ! [[ "$jobs" =~ ^[1-9][0-9]*$ ]]; then
  echo "package.sh: LXIMPORT_JOBS must be a positive number of build jobs, not '$jobs'" >&2
  exit 2
fi
out=build/packages
mkdir -p "$out"

cmake --preset native -DCMAKE_INSTALL_PREFIX=/usr >/dev/null
cmake --build --preset native -j "$jobs"
cpack --config build/native/CPackConfig.cmake -B "$out" -G DEB
# CPack runs ldconfig from a postinst and a postrm of its own; a package of
# today activates dpkg's ldconfig trigger instead, which runs it once for all
# the packages of an installation.
deb="$out/lximport_4.0.0_amd64.deb"
tree="$out/_CPack_Packages/deb-tree"
rm -rf "$tree"
dpkg-deb -R "$deb" "$tree"
rm -f "$tree/DEBIAN/postinst" "$tree/DEBIAN/postrm"
echo "activate-noawait ldconfig" >"$tree/DEBIAN/triggers"
chmod 0644 "$tree/DEBIAN/triggers"
dpkg-deb --root-owner-group -Zxz --build "$tree" "$deb" >/dev/null

cmake --preset mingw >/dev/null
cmake --build --preset mingw -j "$jobs"
cpack --config build/mingw/CPackConfig.cmake -B "$out" -G ZIP
# The symbols zip holds the same top folder as the SDK, so that it unpacks
# each .debug file beside its DLL.
symbols="$PWD/$out/lximport-4.0.0-win32-symbols.zip"
rm -f "$symbols"
(cd build/mingw/sdk/symbols && cmake -E tar cf "$symbols" --format=zip lximport-4.0.0-win32)

rm -rf "$out/_CPack_Packages"
ls -l "$out"/lximport_*_amd64.deb "$out"/lximport-*-win32.zip "$symbols"

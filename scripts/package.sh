#!/usr/bin/env bash
# Makes both packages into build/packages/: the Debian package
# lximport_4.0.0_amd64.deb from the native tree (installed under /usr) and the
# Windows SDK lximport-4.0.0-win32.zip from the mingw tree. Builds both trees
# first (nothing to do when the test command has built them already).
set -euo pipefail
cd "$(dirname "$0")/.."

bash scripts/install-deps.sh

jobs="$(nproc)"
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

rm -rf "$out/_CPack_Packages"
ls -l "$out"/lximport_*_amd64.deb "$out"/lximport-*-win32.zip

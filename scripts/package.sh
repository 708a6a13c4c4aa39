#!/usr/bin/env bash
# Makes the packages into build/packages/: the Debian package
# lximport_VERSION_amd64.deb from the native tree (installed under /usr), the
# Windows SDK lximport-VERSION-win32.zip from the mingw tree and, beside it, the
# SDK DLLs' debug information lximport-VERSION-win32-symbols.zip, and the
# office's installer lximport-VERSION-win32.msi (scripts/make-msi.sh) from the
# files it installs, laid out in build/mingw/msi/files. VERSION is the
# project's version in CMakeLists.txt, read back from the configured trees. Builds both trees
# first (nothing to do when the test command has built them already), with
# LXIMPORT_JOBS jobs (default: one per processor).
#
# With a certificate (LXIMPORT_SIGN_PKCS12 and LXIMPORT_SIGN_PASSWORD_FILE,
# optionally LXIMPORT_SIGN_TIMESTAMP_URL: scripts/sign-windows.sh) the
# stripped lximport.exe, lximport.dll and lxform.dll are signed before the
# zip and the MSI take them, and then the MSI itself; without one, all is
# built unsigned, and the run says which it was.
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

# The version a configured tree packages, as CPack names its files.
packaged_version() {
  sed -n 's/^set(CPACK_PACKAGE_VERSION "\(.*\)")$/\1/p' "$1/CPackConfig.cmake"
}

cmake --preset native -DCMAKE_INSTALL_PREFIX=/usr >/dev/null
version=$(packaged_version build/native)
[ -n "$version" ] || { echo "package.sh: no CPACK_PACKAGE_VERSION in build/native/CPackConfig.cmake" >&2; exit 1; }
cmake --build --preset native -j "$jobs"
cpack --config build/native/CPackConfig.cmake -B "$out" -G DEB
# CPack runs ldconfig from a postinst and a postrm of its own; a package of
# today activates dpkg's ldconfig trigger instead, which runs it once for all
# the packages of an installation.
deb="$out/lximport_${version}_amd64.deb"
tree="$out/_CPack_Packages/deb-tree"
rm -rf "$tree"
dpkg-deb -R "$deb" "$tree"
rm -f "$tree/DEBIAN/postinst" "$tree/DEBIAN/postrm"
echo "activate-noawait ldconfig" >"$tree/DEBIAN/triggers"
chmod 0644 "$tree/DEBIAN/triggers"
dpkg-deb --root-owner-group -Zxz --build "$tree" "$deb" >/dev/null

cmake --preset mingw >/dev/null
[ "$(packaged_version build/mingw)" = "$version" ] ||
  { echo "package.sh: build/mingw packages another version than build/native ($version)" >&2; exit 1; }
# Stripped afresh on every run, so that no signature of an earlier run stays
# on a file this run does not sign.
windows_binaries=(build/mingw/sdk/bin/lximport.exe build/mingw/sdk/bin/lximport.dll build/mingw/sdk/bin/lxform.dll)
rm -f "${windows_binaries[@]}"
cmake --build --preset mingw -j "$jobs"
bash scripts/sign-windows.sh "${windows_binaries[@]}"
cpack --config build/mingw/CPackConfig.cmake -B "$out" -G ZIP
# The symbols zip holds the same top folder as the SDK, so that it unpacks
# each .debug file beside its DLL.
symbols="$PWD/$out/lximport-${version}-win32-symbols.zip"
rm -f "$symbols"
(cd build/mingw/sdk/symbols && cmake -E tar cf "$symbols" --format=zip "lximport-${version}-win32")

rm -rf "$out/_CPack_Packages"

# The MSI installs the program, not the SDK: the SDK's stripped lximport.exe
# and lxform.dll, the user's guide, the CLI's
# reference and the copyright file as texts Notepad shows (CRLF), the guide
# also as the page that the Start menu opens, and the sample returns (packed
# by the native tree) with the sample's password file.
msi="$out/lximport-${version}-win32.msi"
msi_files=build/mingw/msi/files
rm -rf "$msi" "$msi_files"
mkdir -p "$msi_files/examples"
cp build/mingw/sdk/bin/lximport.exe build/mingw/sdk/bin/lxform.dll "$msi_files/"
# The guide and the reference as written for Windows (the passages marked
# for it, Windows paths and commands): plain text with CRLF, and the guide as
# the page the Start menu opens.
windows_doc() {
  pandoc --from gfm+fenced_divs+bracketed_spans --lua-filter tools/docs/for-system.lua \
    -M system=windows "$@"
}
windows_doc --to plain --columns 78 docs/guide.md | sed 's/$/\r/' >"$msi_files/guide.txt"
# The source of the Start menu's guide page.
guide_page_source=docs/guide.md
windows_doc --standalone --to html5 --metadata title="lximport user's guide" \
  "$guide_page_source" -o "$msi_files/guide.html"
windows_doc --to plain --columns 78 docs/cli.md | sed 's/$/\r/' >"$msi_files/cli.txt"
sed 's/$/\r/' packaging/copyright >"$msi_files/copyright.txt"
cp build/native/examples/sample-return.ret build/native/examples/sample-return-protected.ret \
  examples/sample-password.txt "$msi_files/examples/"
vendor=$(sed -n 's/^set(CPACK_PACKAGE_VENDOR "\(.*\)")$/\1/p' build/mingw/CPackConfig.cmake)
[ -n "$vendor" ] || { echo "package.sh: no CPACK_PACKAGE_VENDOR in build/mingw/CPackConfig.cmake" >&2; exit 1; }
bash scripts/make-msi.sh "$msi_files" "$version" "$vendor" "$msi"
bash scripts/sign-windows.sh "$msi"
ls -l "$msi"
ls -l "$out"/lximport_*_amd64.deb "$out"/lximport-*-win32.zip "$symbols"

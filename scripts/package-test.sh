#!/usr/bin/env bash
# Makes the packages (scripts/package.sh) and uses them as their users would:
# lists their contents against what they must ship, runs lintian on the .deb,
# installs it with apt-get (as root; otherwise the package is unpacked into a
# folder instead, with a message), runs the installed CLI, its manual page and
# the sample conversion, builds tests/consumer against the installed tree with
# find_package and with pkg-config, cross-builds the same consumer against the
# unpacked Windows SDK and runs it under Wine (and, when clang and lld-link are
# at hand, a runtime-free program linked against the MSVC-style import
# library), converts through a host library built against the installed
# <lximport/lxhost.h> natively and under Wine, checks that the SDK's DLLs carry
# no debug sections and that the symbols zip is theirs, compares every
# conversion's output, installs, upgrades and removes the MSI under Wine
# (tests/package/msi_check.sh), and removes the package again. The Windows
# files and the MSI are signed with a certificate made here, as an office's
# own would sign them, and each signature is verified.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
cd "$root"

# A self-signed code-signing certificate of our own, its password in a file
# of the owner's (never on a command line), as scripts/sign-windows.sh takes
# an office's.
signing="$root/build/package-signing"
rm -rf "$signing"
mkdir -p "$signing"
(
  umask 077
  printf '%s\n' "$(openssl rand -hex 16)" >"$signing/password.txt"
  openssl req -x509 -newkey rsa:2048 -sha256 -days 7 -nodes -subj "/CN=lximport package test/O=The lximport developers" \
    -addext extendedKeyUsage=codeSigning -keyout "$signing/key.pem" -out "$signing/cert.pem" 2>/dev/null
  openssl pkcs12 -export -in "$signing/cert.pem" -inkey "$signing/key.pem" -passout "file:$signing/password.txt" \
    -out "$signing/cert.p12"
  rm -f "$signing/key.pem"
)
LXIMPORT_SIGN_PKCS12="$signing/cert.p12" LXIMPORT_SIGN_PASSWORD_FILE="$signing/password.txt" \
  bash scripts/package.sh 2>&1 | tee "$signing/package.txt"
grep -q '^sign-windows: signed .*lximport.exe .*lximport.dll .*lxform.dll' "$signing/package.txt" ||
  { echo "package-test: package.sh did not say it signed the Windows files" >&2; exit 1; }
grep -q '^sign-windows: signed .*\.msi' "$signing/package.txt" ||
  { echo "package-test: package.sh did not say it signed the MSI" >&2; exit 1; }

# The version the packages carry: the project's, as the native tree's CPack
# configuration names them.
version=$(sed -n 's/^set(CPACK_PACKAGE_VERSION "\(.*\)")$/\1/p' build/native/CPackConfig.cmake)
[ -n "$version" ] || { echo "package-test: no CPACK_PACKAGE_VERSION in build/native/CPackConfig.cmake" >&2; exit 1; }
major=${version%%.*}
# A contents list names the version as @VERSION@.
expected_contents() { sed "s/@VERSION@/$version/g" "$1" | sort; }
deb=build/packages/lximport_${version}_amd64.deb
zip=build/packages/lximport-${version}-win32.zip
symbols_zip=build/packages/lximport-${version}-win32-symbols.zip
work="$root/build/package-test"
rm -rf "$work"
mkdir -p "$work"

fail() {
  echo "package-test: $*" >&2
  exit 1
}
step() { echo "== package-test: $*"; }

# The contents, file by file (directories aside; links as their names).
step "contents of $deb"
dpkg-deb -c "$deb" | awk '$1 !~ /^d/ { sub(/^\./, "", $6); print $6 }' | sort >"$work/deb-contents.txt"
cat "$work/deb-contents.txt"
diff -u <(expected_contents tests/package/deb-contents.txt) "$work/deb-contents.txt" || fail "the .deb holds other files than tests/package/deb-contents.txt"
step "contents of $zip"
unzip -Z1 "$zip" | grep -v '/$' | sort >"$work/zip-contents.txt"
cat "$work/zip-contents.txt"
diff -u <(expected_contents tests/package/zip-contents.txt) "$work/zip-contents.txt" || fail "the zip holds other files than tests/package/zip-contents.txt"
step "contents of $symbols_zip"
unzip -Z1 "$symbols_zip" | grep -v '/$' | sort >"$work/symbols-zip-contents.txt"
cat "$work/symbols-zip-contents.txt"
diff -u <(expected_contents tests/package/symbols-zip-contents.txt) "$work/symbols-zip-contents.txt" ||
  fail "the symbols zip holds other files than tests/package/symbols-zip-contents.txt"

step "signatures"
# Each signature checked against the certificate it was made with; the MSI
# holds the same signed lximport.exe and lxform.dll that the zip has.
unzip -q -o "$zip" -d "$work/signed"
signed_files=("$work/signed/lximport-${version}-win32/bin/lximport.exe"
  "$work/signed/lximport-${version}-win32/bin/lximport.dll"
  "$work/signed/lximport-${version}-win32/bin/lxform.dll"
  build/mingw/msi/files/lximport.exe build/mingw/msi/files/lxform.dll
  "build/packages/lximport-${version}-win32.msi")
for file in "${signed_files[@]}"; do
  osslsigncode verify -CAfile "$signing/cert.pem" -in "$file" >"$work/verify.txt" 2>&1 ||
    { cat "$work/verify.txt" >&2; fail "$file has no signature that verifies"; }
  grep -qx 'Signature verification: ok' "$work/verify.txt" || fail "osslsigncode does not say $file's signature is ok"
  echo "$(basename "$file"): $(grep -m1 'Subject:' "$work/verify.txt" | sed 's/^[[:space:]]*//'); $(grep -x 'Signature verification: ok' "$work/verify.txt")"
done
osslsigncode verify -CAfile "$signing/cert.pem" -in "build/packages/lximport-${version}-win32.msi" | tail -n 12
# Without a certificate nothing is signed, and it says so; a wrong password
# fails and leaves the file as it was; the password is never an argument of
# any process the signing starts.
unsigned="$work/unsigned.exe"
cp build/mingw/tools/cli/lximport.exe "$unsigned"
if osslsigncode verify -CAfile "$signing/cert.pem" -in "$unsigned" >/dev/null 2>&1; then fail "the unstripped exe is signed"; fi
env -u LXIMPORT_SIGN_PKCS12 bash scripts/sign-windows.sh "$unsigned" | tee "$work/unsigned.txt"
grep -q 'not signed' "$work/unsigned.txt" || fail "sign-windows.sh without a certificate does not say it did not sign"
cmp "$unsigned" build/mingw/tools/cli/lximport.exe || fail "sign-windows.sh without a certificate changed the file"
(umask 077; echo not-the-password >"$work/wrong-password.txt")
if LXIMPORT_SIGN_PKCS12="$signing/cert.p12" LXIMPORT_SIGN_PASSWORD_FILE="$work/wrong-password.txt" \
  bash scripts/sign-windows.sh "$unsigned" 2>"$work/wrong.txt"; then
  fail "sign-windows.sh signed with a wrong password"
fi
cat "$work/wrong.txt"
cmp "$unsigned" build/mingw/tools/cli/lximport.exe || fail "a failed signing changed the file"
LXIMPORT_SIGN_PKCS12="$signing/cert.p12" LXIMPORT_SIGN_PASSWORD_FILE="$signing/password.txt" \
  strace -f -qq -e trace=execve -s 100000 -o "$work/sign-trace.txt" bash scripts/sign-windows.sh "$unsigned" >/dev/null
grep -q 'osslsigncode' "$work/sign-trace.txt" || fail "strace saw no osslsigncode run"
if grep -qFf "$signing/password.txt" "$work/sign-trace.txt"; then fail "the signing password was on a command line"; fi
osslsigncode verify -CAfile "$signing/cert.pem" -in "$unsigned" >/dev/null || fail "the traced signing did not sign"

step "control data"
dpkg-deb -I "$deb"
dpkg-deb -e "$deb" "$work/control"
grep -qx "liblximport $major lximport (>= $version)" "$work/control/shlibs" || fail "no shlibs line for liblximport.so.$major"
grep -qx 'activate-noawait ldconfig' "$work/control/triggers" || fail "no ldconfig trigger"
depends=$(dpkg-deb -f "$deb" Depends)
for dependency in libc6 libstdc++6 libgcc-s1; do
  grep -q "$dependency (>=" <<<"$depends" || fail "Depends lacks $dependency: $depends"
done
dpkg-deb -x "$deb" "$work/unpacked"
for binary in usr/bin/lximport usr/lib/x86_64-linux-gnu/liblximport.so.${version} \
  usr/lib/x86_64-linux-gnu/lximport/liblxform.so; do
  if readelf -S "$work/unpacked/$binary" | grep -q '\.symtab\|\.debug_'; then
    fail "$binary is not stripped"
  fi
done
if grep -rl "$root" "$work/unpacked" >/dev/null; then
  fail "installed files name the source or build tree: $(grep -rl "$root" "$work/unpacked" | tr '\n' ' ')"
fi
bash tests/package/check_no_build_folder.sh "$work/unpacked" || fail "installed texts name a build folder"
soname=$(readelf -d "$work/unpacked/usr/lib/x86_64-linux-gnu/liblximport.so.${version}" | sed -n 's/.*SONAME.*\[\(.*\)\]/\1/p')
[ "$soname" = "liblximport.so.$major" ] || fail "SONAME is '$soname'"

step "lintian"
lintian --fail-on error --display-level '>=info' "$deb" | tee "$work/lintian.txt" || fail "lintian reports errors"
[ -s "$work/lintian.txt" ] || echo "lintian: no tags"

sample_json=usr/share/doc/lximport/examples/sample-return.json
sample_ret=usr/share/doc/lximport/examples/sample-return.ret
sample_protected=usr/share/doc/lximport/examples/sample-return-protected.ret
sample_password=usr/share/doc/lximport/examples/sample-password.txt
installed=no
if [ "$(id -u)" -eq 0 ]; then
  step "apt-get install ./$deb"
  # Minimal images tell dpkg to leave out manual pages and documents; this
  # package's own are let in, so that what it ships is what gets checked.
  DEBIAN_FRONTEND=noninteractive apt-get -o DPkg::Lock::Timeout=600 install -y \
    -o Dpkg::Options::=--path-include=/usr/share/man/man1/lximport.1.gz \
    -o Dpkg::Options::=--path-include='/usr/share/doc/lximport/*' \
    "./$deb"
  installed=yes
  tree=
  for path in /usr/share/man/man1/lximport.1.gz /usr/share/doc/lximport/docs/cli.md \
    /usr/share/doc/lximport/README.md /usr/share/doc/lximport/docs/library.md \
    /usr/share/doc/lximport/copyright "/$sample_json" "/$sample_ret" "/$sample_protected" "/$sample_password"; do
    dpkg -L lximport | grep -qx "$path" || fail "dpkg -L lximport does not list $path"
    [ -s "$path" ] || fail "$path was not installed"
  done
  # Every file or folder that an installed document says is installed is.
  for named in $(grep -ohE '/usr/[A-Za-z0-9_./+-]+' /usr/share/doc/lximport/README.md \
      /usr/share/doc/lximport/docs/cli.md | sed 's/[.,;:)]*$//' | sort -u); do
    [ -e "$named" ] || fail "the installed documents name $named, which is not installed"
  done
  cli=/usr/bin/lximport
  host=/usr/lib/x86_64-linux-gnu/lximport/liblxform.so
  prefix=/usr
  pkg_config=(pkg-config)
  step "man lximport"
  MANWIDTH=80 man lximport >"$work/man.txt"
  for heading in SYNOPSIS OPTIONS CONVERT INSPECT "PACK AND UNPACK" "EXIT STATUS" EXAMPLES "SEE ALSO"; do
    grep -q "^$heading" "$work/man.txt" || fail "man lximport has no section $heading"
  done
  head -n 12 "$work/man.txt"
else
  echo "package-test: not root, so the .deb is not installed (no apt-get install, man, removal);" \
    "the checks run on its unpacked tree instead"
  tree="$work/unpacked"
  cli="$tree/usr/bin/lximport"
  host="$tree/usr/lib/x86_64-linux-gnu/lximport/liblxform.so"
  prefix="$tree/usr"
  export LD_LIBRARY_PATH="$tree/usr/lib/x86_64-linux-gnu"
  pkg_config=(pkg-config "--define-variable=prefix=$tree/usr")
  export PKG_CONFIG_PATH="$tree/usr/lib/x86_64-linux-gnu/pkgconfig"
fi

step "the installed CLI"
"$cli" --version | tee "$work/version.txt"
grep -qx "lximport $version" "$work/version.txt" || fail "lximport --version does not say $version"
"$cli" convert "$tree/$sample_ret" -o "$work/cli-output.json" 2>"$work/cli-convert.txt" ||
  { cat "$work/cli-convert.txt" >&2; fail "the installed CLI cannot convert the installed sample"; }
head -n 1 "$work/cli-convert.txt"
grep -q "through $(readlink -f "$host")\$" "$work/cli-convert.txt" || fail "the CLI did not convert through the installed $host"
"$cli" convert "$tree/$sample_protected" -o "$work/protected-output.json" \
  --password-file "$tree/$sample_password" 2>/dev/null || fail "the installed protected sample does not open with its password"
cmp "$work/cli-output.json" "$work/protected-output.json" || fail "the protected sample converts into another return"
"$cli" pack "$tree/$sample_json" -o "$work/repacked.ret"
"$cli" convert "$work/repacked.ret" -o "$work/repacked-output.json" 2>/dev/null
cmp "$work/cli-output.json" "$work/repacked-output.json" || fail "the installed description packs into another return"

step "consumer with find_package (CMAKE_PREFIX_PATH=$prefix)"
cmake -S tests/consumer -B "$work/consumer-cmake" -DCMAKE_PREFIX_PATH="$prefix" -DCMAKE_BUILD_TYPE=Release >/dev/null
cmake --build "$work/consumer-cmake"
"$work/consumer-cmake/lximport_consumer" "$tree/$sample_ret" "$work/cmake-output.json"

step "a host library built against the installed lxhost.h"
"$work/consumer-cmake/lximport_consumer" "$tree/$sample_ret" "$work/counting-output.txt" \
  "$work/consumer-cmake/liblximport_counting_host.so"
cat "$work/counting-output.txt"

step "consumer with pkg-config"
cc_flags=$("${pkg_config[@]}" --cflags --libs lximport)
pc_host=$("${pkg_config[@]}" --variable=lxform lximport)
[ "$(readlink -f "$pc_host")" = "$(readlink -f "$host")" ] || fail "lximport.pc names $pc_host"
# shellcheck disable=SC2086
cc -Wall -Wextra -Wpedantic -Werror tests/consumer/consumer.c $cc_flags -o "$work/consumer-pkg-config"
"$work/consumer-pkg-config" "$tree/$sample_ret" "$work/pkg-config-output.json" "$pc_host"

step "consumer cross-built against the Windows SDK, under Wine"
unzip -q "$zip" -d "$work/win32"
sdk="$work/win32/lximport-${version}-win32"
if grep -rl "$root" "$sdk" >/dev/null; then
  fail "SDK files name the source or build tree: $(grep -rl "$root" "$sdk" | tr '\n' ' ')"
fi
unzip -q "$symbols_zip" -d "$work/win32-symbols"
for dll in lximport.dll lxform.dll; do
  if i686-w64-mingw32-objdump -h "$sdk/bin/$dll" | grep -q ' \.debug_'; then
    fail "the SDK's $dll carries debug sections"
  fi
  # .gnu_debuglink: the debug file's name, zero-padded to 4 bytes, then the
  # CRC-32 of its contents, little-endian.
  i686-w64-mingw32-objcopy --dump-section .gnu_debuglink="$work/win32/$dll.debuglink" \
    "$sdk/bin/$dll" "$work/win32/$dll.scratch" || fail "the SDK's $dll has no .gnu_debuglink"
  python3 - "$work/win32/$dll.debuglink" "$work/win32-symbols/lximport-${version}-win32/bin" "$dll" <<'PY' ||
import pathlib, struct, sys, zlib
link = pathlib.Path(sys.argv[1]).read_bytes()
name = link[:link.index(b"\0")].decode()
(crc,) = struct.unpack("<I", link[-4:])
if name != sys.argv[3] + ".debug":
    sys.exit(f"{sys.argv[3]} links to {name}")
actual = zlib.crc32((pathlib.Path(sys.argv[2]) / name).read_bytes())
if actual != crc:
    sys.exit(f"{name}: CRC {actual:08x}, but {sys.argv[3]} expects {crc:08x}")
print(f"{sys.argv[3]}: no debug sections; {name} matches its CRC {crc:08x}")
PY
    fail "the symbols zip does not match the SDK's $dll"
  if ! i686-w64-mingw32-objdump -h "$work/win32-symbols/lximport-${version}-win32/bin/$dll.debug" |
    grep -q ' \.debug_info'; then
    fail "the symbols zip's $dll.debug holds no debug information"
  fi
done
run_dir="$work/win32/run"
mkdir -p "$run_dir"
i686-w64-mingw32-gcc -Wall -Wextra -Wpedantic -Werror tests/consumer/consumer.c -I"$sdk/include" \
  -L"$sdk/lib" -llximport -o "$run_dir/lximport_consumer.exe"
i686-w64-mingw32-gcc -Wall -Wextra -Wpedantic -Werror -shared tests/consumer/counting_host.c \
  -I"$sdk/include" -o "$run_dir/counting_host.dll"
# The zip's own sample: its conversion must equal the .deb's.
cp "$sdk"/bin/*.dll "$sdk/examples/sample-return.ret" "$run_dir/"
export WINEDEBUG=-all
if [ -d build/mingw/wineprefix ]; then
  export WINEPREFIX="$root/build/mingw/wineprefix"
else
  export WINEPREFIX="$work/wineprefix"
fi
(cd "$run_dir" && wine lximport_consumer.exe sample-return.ret wine-output.json lxform.dll)
(cd "$run_dir" && wine lximport_consumer.exe sample-return.ret counting-output.txt counting_host.dll)

if command -v clang >/dev/null && command -v lld-link >/dev/null; then
  step "a program linked by lld-link against the MSVC-style import library, under Wine"
  clang --target=i686-pc-windows-msvc -ffreestanding -Wall -Werror -I"$sdk/include" \
    -c tests/consumer/msvc_check.c -o "$work/win32/msvc_check.obj"
  lld-link /nologo /machine:x86 /subsystem:console /entry:start /nodefaultlib \
    /out:"$run_dir/msvc_check.exe" "$work/win32/msvc_check.obj" "$sdk/lib/lximport.lib"
  llvm-readobj --coff-imports "$run_dir/msvc_check.exe" | grep 'Name\|Symbol'
  (cd "$run_dir" && wine msvc_check.exe) || fail "the MSVC-linked program's conversion failed (status $?)"
  cmp "$work/cli-output.json" "$run_dir/msvc-output.json" || fail "the MSVC-linked program's output differs"
else
  echo "package-test: no clang or lld-link, so the MSVC-style import library is not linked against"
fi

step "every conversion wrote the same output return"
for output in "$work/cmake-output.json" "$work/pkg-config-output.json" "$run_dir/wine-output.json"; do
  cmp "$work/cli-output.json" "$output" || fail "$output differs from the CLI's conversion"
done
echo "$(grep -c '"form"' "$work/cli-output.json") form instances in each output"
cmp "$work/counting-output.txt" "$run_dir/counting-output.txt" ||
  fail "the host library built against lxhost.h counted otherwise under Wine"
forms=$(sed -n 's/^forms //p' "$work/counting-output.txt")
[ "$forms" = "$(grep -c '"form"' "$work/cli-output.json")" ] ||
  fail "the host library built against lxhost.h saw $forms forms, lxform wrote $(grep -c '"form"' "$work/cli-output.json")"

msi=build/packages/lximport-${version}-win32.msi
msi_files=build/mingw/msi/files
[ -e "$msi" ] || fail "package.sh made no MSI"
step "contents of $msi"
(cd "$msi_files" && find . -type f | sed 's|^\./||' | sort) | tee "$work/msi-contents.txt"
diff -u <(expected_contents tests/package/msi-contents.txt) "$work/msi-contents.txt" ||
  fail "the MSI installs other files than tests/package/msi-contents.txt"
if grep -rl "$root" "$msi_files" >/dev/null; then
  fail "the MSI's files name the source or build tree: $(grep -rl "$root" "$msi_files" | tr '\n' ' ')"
fi
bash tests/package/check_no_build_folder.sh "$msi_files" || fail "the MSI's texts name a build folder"
bash tests/package/msi_check.sh "$msi_files" "$msi" "$work/msi" "$cli"

if [ "$installed" = yes ]; then
  step "apt-get remove --purge lximport"
  DEBIAN_FRONTEND=noninteractive apt-get -o DPkg::Lock::Timeout=600 remove --purge -y lximport
  if dpkg-query -W -f='${db:Status-Status}' lximport 2>/dev/null | grep -qx installed; then
    fail "lximport is still installed"
  fi
  while read -r path; do
    [ ! -e "$path" ] && [ ! -L "$path" ] || fail "$path is still there after removal"
  done < <(expected_contents tests/package/deb-contents.txt)
  if ldconfig -p | grep -q liblximport; then fail "ldconfig still knows liblximport"; fi
fi
echo "package-test: the packages pass"

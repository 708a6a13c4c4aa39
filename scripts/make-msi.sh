#!/usr/bin/env bash
# Makes the office's installer from a folder of the files it installs (as
# scripts/package.sh lays them out: lximport.exe, lxform.dll, guide.txt,
# guide.html, cli.txt, copyright.txt, examples/ with both sample returns and
# the sample's password file), for the given version and publisher:
#   make-msi.sh FOLDER VERSION PUBLISHER OUTPUT.msi
# wixl builds it from packaging/windows/lximport.wxs, with the icon that
# packaging/windows/make_icon.py draws; msibuild then adds what
# wixl cannot express, the system PATH entry: an Environment row owned by
# lximport.exe's component, and the standard actions that write it at
# installation and take it out again at removal.
set -euo pipefail
if [ $# -ne 4 ]; then
  echo "usage: make-msi.sh FOLDER VERSION PUBLISHER OUTPUT.msi" >&2
  exit 2
fi
folder=$(cd "$1" && pwd)
version=$2
publisher=$3
output=$(realpath -m "$4")
root=$(cd "$(dirname "$0")/.." && pwd)
wxs="$root/packaging/windows/lximport.wxs"

# Windows Installer compares the first three fields of a product version,
# each at most 255, 255 and 65535.
if ! [[ "$version" =~ ^([0-9]{1,3})\.([0-9]{1,3})\.([0-9]{1,5})$ ]] ||
  [ "${BASH_REMATCH[1]}" -gt 255 ] || [ "${BASH_REMATCH[2]}" -gt 255 ] || [ "${BASH_REMATCH[3]}" -gt 65535 ]; then
  echo "make-msi.sh: '$version' is no product version (x.y.z, at most 255.255.65535)" >&2
  exit 2
fi

upgrade_code=$(sed -n 's/^<?define UpgradeCode = "\([0-9A-F-]*\)" ?>$/\1/p' "$wxs")
[ -n "$upgrade_code" ] || { echo "make-msi.sh: no UpgradeCode define in $wxs" >&2; exit 1; }
# The same version always gets the same product code, and no other version
# gets it: a name-based (SHA-1) UUID in the upgrade code's namespace.
product_code=$(python3 -c 'import sys, uuid; print(str(uuid.uuid5(uuid.UUID(sys.argv[1]), sys.argv[2])).upper())' \
  "$upgrade_code" "$version")

rm -f "$output"
tables=$(mktemp -d)
trap 'rm -rf "$tables"' EXIT
python3 "$root/packaging/windows/make_icon.py" "$tables/lximport.ico"
# wixl finds a file's Source only as a path relative to where it runs.
icon=$(realpath --relative-to="$folder" "$tables/lximport.ico")
(cd "$folder" && wixl -a x86 -o "$output" \
  -D Version="$version" -D ProductCode="{$product_code}" -D Manufacturer="$publisher" \
  -D SourceDir=. -D IconFile="$icon" "$wxs")

# [~];[INSTALLDIR] appends the folder to the PATH there is; '=' sets it at
# installation, '-' takes the folder out again at removal, '*' makes it the
# system's PATH rather than the user's. The actions run at the places the
# standard sequence gives them, after the files are in place and before the
# uninstallation's RemoveFiles.
printf '%s\r\n' \
  $'Environment\tName\tValue\tComponent_' \
  $'s72\tl255\tL255\ts72' \
  $'Environment\tEnvironment' \
  $'PathEntry\t=-*PATH\t[~];[INSTALLDIR]\tCliComponent' >"$tables/Environment.idt"
msibuild "$output" -i "$tables/Environment.idt"
msibuild "$output" -q "INSERT INTO InstallExecuteSequence (Action, Sequence) VALUES ('WriteEnvironmentStrings', 5200)"
msibuild "$output" -q "INSERT INTO InstallExecuteSequence (Action, Sequence) VALUES ('RemoveEnvironmentStrings', 3300)"

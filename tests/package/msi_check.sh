#!/usr/bin/env bash
# Installs, upgrades and removes the office's MSI under Wine, in a Wine prefix
# of its own, as an administrator's `msiexec ... /qn` would:
#   msi_check.sh FILES MSI WORK [LINUX_CLI]
# FILES is the folder the MSI was made from (scripts/make-msi.sh), which the
# check also makes a newer MSI from. With LINUX_CLI, the Linux lximport, the
# installed lximport.exe converts the installed samples and a batch of 20
# returns, and must give what the Linux tool gives; without it (an exe that
# only stands in for the real one) the conversions are left out.
#
# It also checks what a person finds after the installation: the Start
# menu's lximport folder with the user's guide and the command prompt, the
# uninstall entry's icon, install location and help link, and Explorer's
# "Review with lximport" on .ret files, which it runs as Explorer does, with
# a stand-in for the browser (the mingw tree's tests/lx_browser_stand_in.exe, when
# built) registered for .html pages; the prefix's home is its own, as Wine's
# Documents folder lies in it.
set -euo pipefail
if [ $# -lt 3 ] || [ $# -gt 4 ]; then
  echo "usage: msi_check.sh FILES MSI WORK [LINUX_CLI]" >&2
  exit 2
fi
files=$(cd "$1" && pwd)
msi=$(realpath "$2")
work=$3
linux_cli=${4:-}
root=$(cd "$(dirname "$0")/../.." && pwd)

fail() {
  echo "msi_check: $*" >&2
  exit 1
}
step() { echo "== msi_check: $*"; }

export WINEDEBUG=-all WINEARCH=win32 WINEPREFIX="$work/wineprefix"
if [ -d "$WINEPREFIX" ]; then wineserver -k 2>/dev/null || true; fi
rm -rf "$work"
mkdir -p "$work/home"
export HOME="$work/home"

property() { msiinfo export "$1" Property | tr -d '\r' | awk -F'\t' -v name="$2" '$1 == name { print $2 }'; }
version=$(property "$msi" ProductVersion)
product_code=$(property "$msi" ProductCode)
publisher=$(property "$msi" Manufacturer)
expected_publisher=$(sed -n 's/^set(CPACK_PACKAGE_VENDOR "\(.*\)")$/\1/p' "$root/cmake/packaging.cmake")
[ "$publisher" = "$expected_publisher" ] || fail "the MSI's publisher is '$publisher', not CPACK_PACKAGE_VENDOR '$expected_publisher'"
[ "$(property "$msi" ALLUSERS)" = 1 ] || fail "the MSI does not install for every user of the machine"

step "tables of $msi ($(stat -c %s "$msi") bytes)"
msiinfo tables "$msi" | sort | tr '\n' ' '
echo
msiinfo export "$msi" Environment | tee "$work/Environment.idt"
grep -qxF $'PathEntry\t=-*PATH\t[~];[INSTALLDIR]\tCliComponent\r' "$work/Environment.idt" ||
  fail "no Environment row appends INSTALLDIR to the system PATH for lximport.exe's component"
msiinfo export "$msi" File | awk -F'\t' '$1 == "LximportExe" { print $2 }' | grep -qx CliComponent ||
  fail "CliComponent does not hold lximport.exe"
msiinfo export "$msi" InstallExecuteSequence | tr -d '\r' >"$work/InstallExecuteSequence.idt"
for action in $'WriteEnvironmentStrings\t\t5200' $'RemoveEnvironmentStrings\t\t3300'; do
  grep -qxF "$action" "$work/InstallExecuteSequence.idt" || fail "InstallExecuteSequence lacks ${action//$'\t'/ }"
done
msiinfo export "$msi" LaunchCondition | tr -d '\r' | grep -q $'^NOT WIX_DOWNGRADE_DETECTED\tA newer version' ||
  fail "no launch condition refuses a downgrade with a message"
# Type 51 sets a property from a formatted text; both run once CostFinalize
# has chosen INSTALLDIR, before RegisterProduct writes the uninstall entry.
msiinfo export "$msi" CustomAction | tr -d '\r' >"$work/CustomAction.idt"
for action in $'SetInstallLocation\t51\tARPINSTALLLOCATION\t[INSTALLDIR]\t' \
  $'SetHelpLink\t51\tARPHELPLINK\t[INSTALLDIR]guide.html\t'; do
  grep -qxF "$action" "$work/CustomAction.idt" || fail "no custom action ${action//$'\t'/ }"
done
sequence_of() { awk -F'\t' -v action="$1" '$1 == action { print $3 }' "$work/InstallExecuteSequence.idt"; }
for action in SetInstallLocation SetHelpLink; do
  [ -n "$(sequence_of "$action")" ] && [ "$(sequence_of "$action")" -gt "$(sequence_of CostFinalize)" ] &&
    [ "$(sequence_of "$action")" -lt "$(sequence_of RegisterProduct)" ] ||
    fail "$action does not run between CostFinalize and RegisterProduct"
done
[ "$(property "$msi" ARPPRODUCTICON)" = lximport.ico ] || fail "ARPPRODUCTICON is not lximport.ico"
# msiinfo writes a table's binary streams into a folder of the table's name
# where it runs: here, the check's own folder.
(cd "$work" && msiinfo export "$msi" Icon) | tr -d '\r' | grep -q '^lximport\.ico' || fail "the Icon table has no lximport.ico"
msiinfo export "$msi" Shortcut | tr -d '\r' | tee "$work/Shortcut.idt" | tail -n +4
msiinfo export "$msi" Registry | tr -d '\r' | tail -n +4

step "product and package codes"
# The product code follows the version alone; the package code is new for
# every MSI file, even one of the same version.
bash "$root/scripts/make-msi.sh" "$files" "$version" "$publisher" "$work/rebuilt.msi"
IFS=. read -r major minor patch <<<"$version"
newer_version="$major.$minor.$((patch + 1))"
bash "$root/scripts/make-msi.sh" "$files" "$newer_version" "$publisher" "$work/newer.msi"
newer_code=$(property "$work/newer.msi" ProductCode)
package_code() { msiinfo suminfo "$1" | sed -n 's/^Revision number (UUID): //p'; }
echo "$version: product $product_code, package $(package_code "$msi"); rebuilt: package $(package_code "$work/rebuilt.msi")"
echo "$newer_version: product $newer_code, package $(package_code "$work/newer.msi")"
[ "$(property "$work/rebuilt.msi" ProductCode)" = "$product_code" ] || fail "a rebuild of $version has another product code"
[ "$newer_code" != "$product_code" ] || fail "$newer_version has the product code of $version"
[ "$(package_code "$work/rebuilt.msi")" != "$(package_code "$msi")" ] || fail "a rebuild has the same package code"
[ "$(property "$work/newer.msi" UpgradeCode)" = "$(property "$msi" UpgradeCode)" ] || fail "the upgrade code changed"

step "a Wine prefix of its own"
wineboot -i >/dev/null 2>&1
program_files=$(wine cmd /c echo %ProgramFiles% | tr -d '\r')
install_win="$program_files\\lximport"
install_dir="$(winepath -u "$program_files")/lximport"
env_key='HKLM\System\CurrentControlSet\Control\Session Manager\Environment'
uninstall_key='HKLM\Software\Microsoft\Windows\CurrentVersion\Uninstall'
windows_path() { winepath -w "$1" | tr -d '\r'; }
reg_value() { wine reg query "$1" /v "$2" 2>/dev/null | tr -d '\r' | sed -n "s/^    $2    REG_[A-Z_]*    //p"; }
reg_default() { wine reg query "$1" /ve 2>/dev/null | tr -d '\r' | sed -n 's/^    (Default)    REG_[A-Z_]*    //p'; }
# How often the system PATH names the install folder. An uninstallation
# under Wine leaves the separator behind, so the entries are counted, not
# the text around them.
path_entries() {
  reg_value "$env_key" PATH | tr ';' '\n' | sed 's/\\$//' | grep -cixF "$install_win" || true
}
installed_as() { # CODE VERSION: the Apps & Features entry of that product
  local key="$uninstall_key\\$1"
  [ "$(reg_value "$key" DisplayVersion)" = "$2" ] || fail "Apps & Features shows no version $2 for $1"
  [ "$(reg_value "$key" Publisher)" = "$publisher" ] || fail "Apps & Features shows another publisher for $1"
  [ "$(reg_value "$key" DisplayName)" = "lximport $2" ] || fail "Apps & Features names $1 otherwise"
}
not_installed() { # CODE
  if wine reg query "$uninstall_key\\$1" >/dev/null 2>&1; then fail "Apps & Features still lists $1"; fi
}
files_in_place() {
  diff -u <(cd "$files" && find . -type f | sort) <(cd "$install_dir" && find . -type f | sort) ||
    fail "$install_win holds other files than the MSI's"
  (cd "$files" && find . -type f) | while read -r file; do
    cmp "$files/$file" "$install_dir/$file" || fail "$install_win\\$file differs from the MSI's"
  done
  [ "$(path_entries)" -eq 1 ] || fail "the system PATH names $install_win $(path_entries) times: $(reg_value "$env_key" PATH)"
}

step "msiexec /i $(basename "$msi") /qn"
wine msiexec /i "$(windows_path "$msi")" /qn || fail "msiexec /i exits with $?"
files_in_place
installed_as "$product_code" "$version"
echo "PATH: $(reg_value "$env_key" PATH)"
for file in lximport.exe lxform.dll; do
  if i686-w64-mingw32-objdump -h "$install_dir/$file" | grep -q ' \.debug_'; then fail "the installed $file carries debug sections"; fi
done
# What Explorer's Details tab shows of them.
python3 "$root/tests/windows/pe_version.py" show "$install_dir/lximport.exe" "$install_dir/lxform.dll"
# Texts for Notepad: every line ends in CRLF; the guide and the reference are
# the ones written for Windows, with none of the Linux passages.
for text in guide.txt cli.txt copyright.txt; do
  if grep -q $'[^\r]$' "$install_dir/$text"; then fail "$text has a line that does not end in CRLF"; fi
done
cmp <(tr -d '\r' <"$install_dir/copyright.txt") "$root/packaging/copyright" || fail "copyright.txt is not packaging/copyright"
for text in guide.txt cli.txt guide.html; do
  for linux in /usr/share liblxform.so 'man lximport' chmod SIGINT 'jq -r' '$ lximport' ':::' ']{.'; do
    if grep -qF -- "$linux" "$install_dir/$text"; then fail "$text says '$linux', which is not Windows'"; fi
  done
done
grep -qF 'lxform.dll' "$install_dir/guide.txt" || fail "guide.txt does not name lxform.dll"
grep -qF 'Ctrl+C' "$install_dir/cli.txt" || fail "cli.txt does not name Ctrl+C"
# Every file the documents say is installed is there.
for file in guide.txt guide.html cli.txt lxform.dll examples/sample-return.ret \
            examples/sample-return-protected.ret examples/sample-password.txt; do
  [ -f "$install_dir/$file" ] || fail "the documents name $file, which is not installed"
done
# The guide's first example is what the installed lximport.exe prints for the
# installed sample.
sample_dir=$(mktemp -d)
cp "$install_dir/examples/sample-return.ret" "$sample_dir/"
documented=$(tr -d '\r' <"$install_dir/guide.txt" | grep -A2 -m1 '>lximport convert sample-return.ret -o client.json$' | tail -n 2 | sed 's/^    //')
printed=$(cd "$sample_dir" && wine "$install_dir/lximport.exe" convert sample-return.ret -o client.json 2>&1 | tr -d '\r')
# The guide shows the folder a 64-bit Windows installs into.
documented=${documented//'C:\Program Files (x86)\lximport\'/"$install_win\\"}
[ "$printed" = "$documented" ] || fail "the guide's first example is not what lximport.exe prints: $printed (the guide: $documented)"
rm -rf "$sample_dir"

step "the Start menu, the uninstall entry and Explorer's verb"
# ALLUSERS=1 makes ProgramMenuFolder the Programs folder every user's Start
# menu shows; Wine's msiexec resolves it to the installing user's own, so
# the check takes the shortcuts from there when the common folder has none.
common_programs="$(wine cmd /c echo %ALLUSERSPROFILE% | tr -d '\r')\\Microsoft\\Windows\\Start Menu\\Programs"
user_programs="$(wine cmd /c echo %APPDATA% | tr -d '\r')\\Microsoft\\Windows\\Start Menu\\Programs"
start_menu="$(winepath -u "$common_programs" | tr -d '\r')/lximport"
if [ ! -d "$start_menu" ]; then
  echo "msi_check: no lximport folder in $common_programs; Wine puts the shortcuts of an installation for all users in $user_programs"
  start_menu="$(winepath -u "$user_programs" | tr -d '\r')/lximport"
fi
ls -l "$start_menu"
# A shortcut (.lnk) holds its target's path and its arguments as UTF-16 texts.
lnk_holds() { python3 -c 'import sys; sys.exit(sys.argv[2].encode("utf-16-le") not in open(sys.argv[1], "rb").read())' "$1" "$2"; }
[ -f "$start_menu/lximport user's guide.lnk" ] || fail "no Start menu entry for the user's guide in $start_menu"
lnk_holds "$start_menu/lximport user's guide.lnk" "guide.html" || fail "the guide's Start menu entry does not open guide.html"
[ -f "$start_menu/lximport command prompt.lnk" ] || fail "no Start menu entry for the command prompt"
lnk_holds "$start_menu/lximport command prompt.lnk" 'cmd.exe' || fail "the command prompt's entry does not start cmd.exe"
lnk_holds "$start_menu/lximport command prompt.lnk" '/k cd /d "%USERPROFILE%\Documents"' ||
  fail "the command prompt does not open in the user's Documents"
uninstall_entry="$uninstall_key\\$product_code"
wine reg query "$uninstall_entry" | tr -d '\r' | grep -E 'Display|Publisher|Install|Help|Estimated|Uninstall|NoModify|NoRepair' || true
[ "$(reg_value "$uninstall_entry" InstallLocation)" = "$install_win\\" ] ||
  fail "the uninstall entry's InstallLocation is '$(reg_value "$uninstall_entry" InstallLocation)', not '$install_win\\'"
[ "$(reg_value "$uninstall_entry" HelpLink)" = "$install_win\\guide.html" ] ||
  fail "the uninstall entry's HelpLink is '$(reg_value "$uninstall_entry" HelpLink)'"
# PublishProduct keeps the icon of ARPPRODUCTICON in the product's folder of
# the installer's cache, which Windows names as DisplayIcon; Wine's msiexec
# caches it but writes no DisplayIcon.
windows_folder=$(wine cmd /c echo %SystemRoot% | tr -d '\r')
cached_icon="$(winepath -u "$windows_folder\\Installer\\$product_code" | tr -d '\r')/lximport.ico"
python3 "$root/packaging/windows/make_icon.py" "$work/lximport.ico"
cmp "$cached_icon" "$work/lximport.ico" || fail "the installer's cache holds no lximport.ico for the uninstall entry"
display_icon=$(reg_value "$uninstall_entry" DisplayIcon || true)
if [ -n "$display_icon" ]; then
  cmp "$(winepath -u "$display_icon" | tr -d '\r')" "$work/lximport.ico" || fail "the uninstall entry's DisplayIcon '$display_icon' is not our icon"
else
  echo "msi_check: Wine wrote no DisplayIcon; the icon it names on Windows is in place: $windows_folder\\Installer\\$product_code\\lximport.ico"
fi
verb_key='HKLM\Software\Classes\SystemFileAssociations\.ret\shell\lximport.review'
[ "$(reg_default "$verb_key")" = "Review with lximport" ] || fail "no Explorer verb 'Review with lximport' on .ret files"
verb_command=$(reg_default "$verb_key\\command")
echo "Explorer's verb runs: $verb_command"
[ "$verb_command" = "\"$install_win\\lximport.exe\" report \"%1\" --open" ] || fail "the verb runs '$verb_command'"
# The verb adds to the menu: the file type's own default stays.
if wine reg query 'HKLM\Software\Classes\.ret' >/dev/null 2>&1; then fail "the MSI registered .ret itself"; fi
stand_in="$root/build/mingw/tests/lx_browser_stand_in.exe"
if [ -f "$stand_in" ]; then
  # As Explorer runs it on the installed sample: %1 is the chosen file.
  mkdir -p "$work/browser"
  cp "$stand_in" "$work/browser/browser.exe"
  wine reg add 'HKLM\Software\Classes\.html' /ve /d lxtest.page /f >/dev/null
  wine reg add 'HKLM\Software\Classes\lxtest.page\shell\open\command' /ve \
    /d "\"$(windows_path "$work/browser/browser.exe")\" \"%1\"" /f >/dev/null
  chosen="$install_win\\examples\\sample-return.ret"
  (cd "$work" && wine "$install_win\\lximport.exe" report "$chosen" --open </dev/null) ||
    fail "the verb's command exits with $?"
  page="$(wine cmd /c echo %USERPROFILE% | tr -d '\r')\\Documents\\lximport reviews\\examples - sample-return.html"
  for _ in $(seq 1 100); do [ -s "$work/browser/opened.jsonl" ] && break; sleep 0.2; done
  opened=$(cat "$work/browser/opened.jsonl" 2>/dev/null || true)
  echo "the browser was asked to open: $opened"
  [ "$opened" = "$(python3 -c 'import json, sys; print(json.dumps([sys.argv[1]]))' "$page")" ] ||
    fail "the verb did not open $page"
  grep -qF "data-path=\"$chosen\"" "$(winepath -u "$page" | tr -d '\r')" || fail "$page is no review of $chosen"
else
  echo "msi_check: no $stand_in, so the verb is not run"
fi

step "lximport by PATH, in a new console"
# From a folder without lximport.exe, so that only PATH can find it.
(cd "$work" && wine cmd /c lximport --version) | tr -d '\r' | tee "$work/version.txt"
grep -qx "lximport $version" "$work/version.txt" || fail "lximport --version, found by PATH, does not say $version"

if [ -n "$linux_cli" ]; then
  step "the installed lximport.exe converts as the Linux tool does"
  exe="$install_win\\lximport.exe"
  examples="$install_win\\examples"
  run="$work/run"
  mkdir -p "$run"
  "$linux_cli" convert "$files/examples/sample-return.ret" -o "$run/linux-sample.json" 2>/dev/null
  (cd "$run" && wine "$exe" convert "$examples\\sample-return.ret" -o wine-sample.json) ||
    fail "the installed lximport.exe cannot convert the installed sample"
  cmp "$run/linux-sample.json" "$run/wine-sample.json" || fail "the installed exe's conversion differs from the Linux tool's"
  (cd "$run" && wine "$exe" convert "$examples\\sample-return-protected.ret" -o wine-protected.json \
    --password-file "$examples\\sample-password.txt") || fail "the installed protected sample does not open with its password"
  cmp "$run/linux-sample.json" "$run/wine-protected.json" || fail "the installed protected sample converts into another return"

  step "a batch of 20 returns through the installed lxform.dll"
  for tool in linux wine; do
    mkdir -p "$run/$tool/returns/2005" "$run/$tool/returns/second office"
    for n in $(seq -w 1 10); do
      cp "$files/examples/sample-return.ret" "$run/$tool/returns/2005/client-$n.ret"
      cp "$files/examples/sample-return.ret" "$run/$tool/returns/second office/client-$n.ret"
    done
  done
  (cd "$run/linux" && "$linux_cli" batch returns -o out --results results.jsonl --jobs 4 -q)
  (cd "$run/wine" && wine "$exe" batch returns -o out --results results.jsonl --jobs 4 -q \
    --host-lib "$install_win\\lxform.dll") || fail "the installed exe's batch exits with $?"
  tr -d '\r' <"$run/wine/results.jsonl" | grep -c 'through .*lxform\.dll"' | grep -qx 20 ||
    fail "not every return of the batch went through the installed lxform.dll"
  # The same lines, but for the time taken, the path separator and the host
  # library each tool names.
  normalise() {
    python3 - "$1" <<'PY'
import json, sys
for line in open(sys.argv[1], encoding="utf-8"):
    result = json.loads(line)
    result.pop("seconds", None)
    # The batch's own record names the folder each side ran in.
    if isinstance(result.get("batch"), dict):
        result["batch"].pop("folder", None)
    for key in ("input", "output", "report", "message"):
        if isinstance(result.get(key), str):
            result[key] = result[key].replace("\\", "/")
    if "message" in result:
        result["message"] = result["message"].split(" through ")[0]
    print(json.dumps(result, sort_keys=True))
PY
  }
  normalise "$run/linux/results.jsonl" >"$run/linux-results.txt"
  normalise "$run/wine/results.jsonl" >"$run/wine-results.txt"
  [ "$(grep -c '"status": "converted"' "$run/linux-results.txt")" -eq 20 ] || fail "the Linux batch did not convert all 20"
  diff -u "$run/linux-results.txt" "$run/wine-results.txt" || fail "the installed exe's batch results differ from the Linux tool's"
  diff -r "$run/linux/out" "$run/wine/out" || fail "the installed exe's batch outputs differ from the Linux tool's"
else
  echo "msi_check: no Linux lximport given, so the exe's conversions are not checked"
fi

step "msiexec /i $(basename "$work/newer.msi") /qn: $newer_version upgrades $version"
wine msiexec /i "$(windows_path "$work/newer.msi")" /qn || fail "the upgrade exits with $?"
not_installed "$product_code"
installed_as "$newer_code" "$newer_version"
files_in_place
# Wine's cmd stops searching PATH at an empty entry, which the removal of
# the older version left behind, so PATH itself is read here.
echo "PATH: $(reg_value "$env_key" PATH)"

step "msiexec /i $(basename "$msi") /qn: $version over $newer_version is refused"
status=0
wine msiexec /i "$(windows_path "$msi")" /qn || status=$?
[ "$status" -ne 0 ] || fail "msiexec installed $version over $newer_version"
echo "msiexec exits with $status"
not_installed "$product_code"
installed_as "$newer_code" "$newer_version"
files_in_place

step "msiexec /x $(basename "$work/newer.msi") /qn"
wine msiexec /x "$(windows_path "$work/newer.msi")" /qn || fail "msiexec /x exits with $?"
[ ! -e "$install_dir" ] || fail "$install_win is still there: $(find "$install_dir" | tr '\n' ' ')"
[ ! -e "$start_menu" ] || fail "the Start menu's lximport folder is still there: $(ls "$start_menu" | tr '\n' ' ')"
if wine reg query "$verb_key" >/dev/null 2>&1; then fail "the Explorer verb is still registered"; fi
if wine reg query 'HKLM\Software\lximport' >/dev/null 2>&1; then fail "HKLM\Software\lximport is still there"; fi
[ "$(path_entries)" -eq 0 ] || fail "the system PATH still names $install_win: $(reg_value "$env_key" PATH)"
not_installed "$newer_code"
not_installed "$product_code"
echo "PATH: $(reg_value "$env_key" PATH)"
wineserver -w
echo "msi_check: installed, upgraded, refused the downgrade and removed"

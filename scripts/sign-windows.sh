#!/usr/bin/env bash
# Signs Windows programs, DLLs and MSI files in place (Authenticode, SHA-256,
# with Debian's osslsigncode) when a certificate is given, and says what it
# did either way:
#   LXIMPORT_SIGN_PKCS12         the certificate with its key, as a PKCS#12 file
#   LXIMPORT_SIGN_PASSWORD_FILE  the file that holds its password; osslsigncode
#                                reads it itself (-readpass), so the password
#                                is never on a command line
#   LXIMPORT_SIGN_TIMESTAMP_URL  optional: an RFC 3161 time-stamping service,
#                                whose countersignature keeps a signature valid
#                                after the certificate expires
#   sign-windows.sh FILE...
# Without LXIMPORT_SIGN_PKCS12 nothing is signed. A certificate that is given
# but cannot sign (no password file, a wrong password) fails the run and
# leaves every file as it was: an office must not get unsigned files it
# thinks are signed.
set -euo pipefail
if [ $# -eq 0 ]; then
  echo "usage: sign-windows.sh FILE..." >&2
  exit 2
fi
pkcs12=${LXIMPORT_SIGN_PKCS12:-}
if [ -z "$pkcs12" ]; then
  echo "sign-windows: no LXIMPORT_SIGN_PKCS12, so these are not signed: $*"
  exit 0
fi
password_file=${LXIMPORT_SIGN_PASSWORD_FILE:-}
[ -r "$pkcs12" ] || { echo "sign-windows: cannot read the certificate $pkcs12" >&2; exit 2; }
[ -n "$password_file" ] && [ -r "$password_file" ] ||
  { echo "sign-windows: LXIMPORT_SIGN_PASSWORD_FILE must name a readable file with the password of $pkcs12" >&2; exit 2; }
command -v osslsigncode >/dev/null || { echo "sign-windows: osslsigncode is not installed" >&2; exit 1; }

subject=$(openssl pkcs12 -in "$pkcs12" -passin "file:$password_file" -nokeys -clcerts 2>/dev/null |
  openssl x509 -noout -subject 2>/dev/null) ||
  { echo "sign-windows: $pkcs12 does not open with the password in $password_file" >&2; exit 1; }
timestamp=()
if [ -n "${LXIMPORT_SIGN_TIMESTAMP_URL:-}" ]; then
  timestamp=(-ts "$LXIMPORT_SIGN_TIMESTAMP_URL")
fi

signed=$(mktemp -d)
trap 'rm -rf "$signed"' EXIT
# Every file is signed into a copy first, and the copies take the files'
# places only once all are signed.
index=0
for file in "$@"; do
  index=$((index + 1))
  if ! osslsigncode sign -pkcs12 "$pkcs12" -readpass "$password_file" -h sha256 -n lximport \
    "${timestamp[@]}" -in "$file" -out "$signed/$index" >"$signed/log" 2>&1; then
    cat "$signed/log" >&2
    echo "sign-windows: cannot sign $file; nothing was signed" >&2
    exit 1
  fi
done
index=0
for file in "$@"; do
  index=$((index + 1))
  cat "$signed/$index" >"$file"
done
echo "sign-windows: signed $* (${subject#subject=}${LXIMPORT_SIGN_TIMESTAMP_URL:+, time-stamped by $LXIMPORT_SIGN_TIMESTAMP_URL})"

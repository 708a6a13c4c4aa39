#!/usr/bin/env bash
# Fails when an installed text file (a gzipped one read through gzip) names a
# build folder: what a package's user reads must point to what the package
# installs, never to a tree only a developer's clone has.
#   check_no_build_folder.sh TREE
set -euo pipefail
tree=$1
pattern='(^|[^[:alnum:]_.-])build/|<build>|build (folder|tree|directory)'
found=0
checked=0
while IFS= read -r -d '' file; do
  case "$file" in
    *.gz) text=$(gzip -dc "$file") ;;
    *)
      grep -Iq . "$file" || continue # binary, or empty
      text=$(cat "$file")
      ;;
  esac
  checked=$((checked + 1))
  if matches=$(grep -niE "$pattern" <<<"$text"); then
    echo "$file names a build folder:"
    echo "$matches"
    found=1
  fi
done < <(find "$tree" -type f -print0)
[ "$checked" -gt 0 ] || { echo "no text files under $tree" >&2; exit 1; }
[ "$found" -eq 0 ] || exit 1
echo "no build folder named in the $checked installed text files under $tree"

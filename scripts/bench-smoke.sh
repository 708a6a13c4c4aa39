#!/usr/bin/env bash
# Builds the benchmarks (native trees with LX_BUILD_BENCH=ON: x86-64 in
# build/bench-smoke, i686 with the DLL's code generation in
# build/bench-smoke-i686) and runs every one of them once, briefly, on small
# returns through bench/report --smoke (with lximport.exe's batch under Wine
# when the mingw tree is built), then the batch's soak through
# bench/soak.py --smoke. Fails when a benchmark cannot be built, fails, or
# finds its output differing from the reference library's (each benchmark
# checks that before timing), or when a check of the soak fails. The figures
# it prints are not measurements; bench/report without --smoke measures.
#
# The reference libraries come from Debian's packages; when one is missing
# and the script runs as root (as CI does), it installs them.
set -euo pipefail

root=$(cd "$(dirname "$0")/.." && pwd)
packages=(libbenchmark-dev libssl-dev libgcrypt20-dev zlib1g-dev python3 valgrind
          gcc-multilib g++-multilib
          libbenchmark-dev:i386 libssl-dev:i386 zlib1g-dev:i386 libgcrypt20:i386)

missing=()
for package in "${packages[@]}"; do
  dpkg -s "$package" >/dev/null 2>&1 || missing+=("$package")
done
if ((${#missing[@]} > 0)); then
  if [[ $(id -u) -ne 0 ]]; then
    echo "bench-smoke: missing packages: ${missing[*]}" >&2
    exit 1
  fi
  dpkg --print-foreign-architectures | grep -qx i386 || dpkg --add-architecture i386
  apt-get update -qq
  DEBIAN_FRONTEND=noninteractive apt-get install -y -qq "${missing[@]}" >/dev/null
fi

# The batch runs time the lximport of the native build when there is one (the
# test command makes it first) rather than building the CLI once more.
cli=()
if [[ -x "$root/build/native/tools/cli/lximport" ]]; then
  cli=(--lximport "$root/build/native/tools/cli/lximport")
fi
# The Windows batch under Wine: the mingw build's lximport.exe and the Wine
# prefix its tests made, when the test command has built them.
exe=()
if [[ -f "$root/build/mingw/tools/cli/lximport.exe" && -d "$root/build/mingw/wineprefix" ]]; then
  exe=(--lximport-exe "$root/build/mingw/tools/cli/lximport.exe" --wine-prefix "$root/build/mingw/wineprefix")
fi
python3 "$root/bench/report" --smoke --build-dir "$root/build/bench-smoke" "${cli[@]}" "${exe[@]}"

# The batch's soak on 2,000 returns (a few seconds), with its trap host built
# in the same tree: every check but the parent's growth a file, which takes
# the full soak's 100,000 to measure.
exec python3 "$root/bench/soak.py" --smoke --build-dir "$root/build/bench-smoke" "${cli[@]}"

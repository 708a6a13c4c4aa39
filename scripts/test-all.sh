#!/usr/bin/env bash
# Builds lximport and runs every test: the native build (library, CLI, tests),
# then the 32-bit Windows build with its tests under Wine. Exits non-zero when
# anything fails to build or any test fails.
set -euo pipefail
cd "$(dirname "$0")/.."

bash scripts/install-deps.sh

jobs="$(nproc)"

cmake --preset native
cmake --build --preset native -j "$jobs"
ctest --preset native

# The Windows tests need a Wine prefix: CTest makes it first (the wine_prefix
# test), inside build/mingw.
cmake --preset mingw
cmake --build --preset mingw -j "$jobs"
ctest --preset mingw

#!/usr/bin/env bash
# Builds lximport and runs every test: the native build (library, CLI, tests),
# the sanitizer build, the fuzz smoke runs, then the 32-bit Windows build with
# its tests under Wine, the benchmark smoke run, and last both packages, made
# and used as their users would (scripts/package-test.sh). Exits non-zero when
# anything fails to build or any test fails.
set -euo pipefail
cd "$(dirname "$0")/.."

bash scripts/install-deps.sh

jobs="$(nproc)"

cmake --preset native
cmake --build --preset native -j "$jobs"
ctest --preset native

# Hostile input: the whole suite again under AddressSanitizer and
# UndefinedBehaviorSanitizer (malformed-file corpus and resource bounds
# included), then a short seeded run of each fuzz target.
SAN_JOBS="$jobs" bash scripts/sanitizer-tests.sh
FUZZ_SECONDS="${FUZZ_SECONDS:-60}" FUZZ_JOBS="$jobs" bash scripts/fuzz-smoke.sh

# The Windows tests need a Wine prefix: CTest makes it first (the wine_prefix
# test), inside build/mingw.
cmake --preset mingw
cmake --build --preset mingw -j "$jobs"
ctest --preset mingw

# The benchmarks build and run once, briefly, lximport.exe's batch under Wine
# among them; bench/report measures.
bash scripts/bench-smoke.sh

# The Debian package and the Windows SDK, installed, linked against and removed.
bash scripts/package-test.sh

#!/usr/bin/env bash
# Builds everything with AddressSanitizer and UndefinedBehaviorSanitizer
# (preset asan) and runs the whole test suite there, the malformed-file corpus
# and the resource bounds included. Any sanitizer report fails its test: UBSan
# does not recover, and LeakSanitizer reports a leak at the exit of each test
# program.
#
#   SAN_JOBS       build and test jobs (default: the number of cores)
#   SAN_BUILD_DIR  build folder (default: build/asan, the preset's)
set -euo pipefail

root=$(cd "$(dirname "$0")/.." && pwd)
jobs=${SAN_JOBS:-$(nproc)}
build=${SAN_BUILD_DIR:-$root/build/asan}

cd "$root"
export ASAN_OPTIONS=${ASAN_OPTIONS:-detect_leaks=1:strict_string_checks=1}
export UBSAN_OPTIONS=${UBSAN_OPTIONS:-print_stacktrace=1:halt_on_error=1}
cmake --preset asan -B "$build" >/dev/null
cmake --build "$build" -j "$jobs"
ctest --test-dir "$build" --output-on-failure -j "$jobs"

#!/usr/bin/env bash
# Builds the fuzz targets (preset fuzz: clang, AddressSanitizer and
# UndefinedBehaviorSanitizer, in build/fuzz) and runs each one for a short
# time on its committed corpus with its dictionary. Fails when any target
# reports a crash, a leak, a timeout or a sanitizer error; prints the
# executions of each run.
#
#   FUZZ_SECONDS  time per target (default 60)
#   FUZZ_JOBS     targets run at once (default: the number of cores)
#   FUZZ_BUILD_DIR  build folder (default: build/fuzz, the preset's)
#
# New inputs a run finds go to a scratch folder, not into fuzz/corpus; the
# input of a failure is kept under build/fuzz/artifacts/.
set -euo pipefail

root=$(cd "$(dirname "$0")/.." && pwd)
seconds=${FUZZ_SECONDS:-60}
jobs=${FUZZ_JOBS:-$(nproc)}
build=${FUZZ_BUILD_DIR:-$root/build/fuzz}

cd "$root"
cmake --preset fuzz -B "$build" >/dev/null
# Only the fuzz targets: the shared libraries of this tree are not needed here.
cmake --build "$build" -j "$jobs" --target fuzz_decompress fuzz_decode fuzz_convert fuzz_container \
  fuzz_description fuzz_frames fuzz_passwords fuzz_results fuzz_review

bin="$build/fuzz"
artifacts="$build/artifacts"
mkdir -p "$artifacts"
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

# target:dictionary
targets=(
  fuzz_decompress:decompress.dict
  fuzz_decode:return_body.dict
  fuzz_convert:return_body.dict
  fuzz_container:container.dict
  fuzz_description:description.dict
  fuzz_frames:frames.dict
  fuzz_passwords:passwords.dict
  fuzz_results:results.dict
  fuzz_review:review.dict
)

run_one() {
  local target=$1 dict=$2
  mkdir -p "$work/$target"
  # -timeout: one input may take this many seconds; -rss_limit_mb bounds memory.
  "$bin/$target" -max_total_time="$seconds" -timeout=10 -rss_limit_mb=2048 \
    -dict="$root/fuzz/dict/$dict" -print_final_stats=1 \
    -artifact_prefix="$artifacts/$target-" \
    "$work/$target" "$root/fuzz/corpus/$target" >"$work/$target.log" 2>&1
}

pids=()
names=()
for entry in "${targets[@]}"; do
  target=${entry%%:*}
  dict=${entry#*:}
  while (($(jobs -rp | wc -l) >= jobs)); do wait -n || true; done
  run_one "$target" "$dict" &
  pids+=($!)
  names+=("$target")
done

failed=0
total=0
for i in "${!pids[@]}"; do
  target=${names[$i]}
  status=0
  wait "${pids[$i]}" || status=$?
  executions=$(sed -n 's/^stat::number_of_executed_units: *//p' "$work/$target.log" | tail -1)
  executions=${executions:-0}
  total=$((total + executions))
  if ((status == 0)); then
    echo "fuzz: $target: ${executions} executions in ${seconds} s, nothing found"
  else
    failed=1
    echo "fuzz: $target: FAILED (exit $status) after ${executions} executions" >&2
    grep -E 'ERROR|SUMMARY|runtime error|Test unit written' "$work/$target.log" | head -20 >&2 || true
    tail -40 "$work/$target.log" >&2
  fi
done
echo "fuzz: $total executions in all"
if ((failed)); then
  echo "fuzz: failing inputs are in $artifacts" >&2
  exit 1
fi

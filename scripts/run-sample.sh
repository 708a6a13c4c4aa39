#!/usr/bin/env bash
# Builds lximport natively and runs its main job on the bundled sample: the
# sample return's description is packed into a return file by our own writer
# and converted through the library into the reference library's JSON output.
set -euo pipefail
cd "$(dirname "$0")/.."

bash scripts/install-deps.sh

cmake --preset native
cmake --build --preset native -j "$(nproc)"

cli=build/native/tools/cli/lximport
if [ ! -x "$cli" ]; then
  echo "run-sample: this build has no command-line tool yet ($cli)" >&2
  exit 1
fi
"$cli" --version
sample=examples/sample-return.json
if [ ! -f "$sample" ]; then
  echo "run-sample: no bundled sample yet ($sample)" >&2
  exit 1
fi
mkdir -p build/sample
"$cli" pack "$sample" -o build/sample/sample.ret
"$cli" convert build/sample/sample.ret -o build/sample/output.json --report build/sample/review.html
echo "run-sample: the converted return is build/sample/output.json"
echo "run-sample: where each of its lines came from, and what was not carried: build/sample/review.html"

#!/usr/bin/env bash
# Builds the libFuzzer targets (clang, `fuzz` preset) and runs each for a bounded time,
# starting from the seed inputs in fuzz/corpus/. Usage: scripts/fuzz.sh [seconds per target]
set -euo pipefail
cd "$(dirname "$0")/.."
seconds=${1:-60}

# libFuzzer comes with clang, which the normal build does not need.
if ! command -v clang++ >/dev/null || ! command -v clang >/dev/null; then
  SUDO=""
  [ "$(id -u)" -eq 0 ] || SUDO="sudo"
  $SUDO apt-get update -qq && $SUDO apt-get install -y -qq --no-install-recommends clang
fi

cmake --preset fuzz >/dev/null
cmake --build --preset fuzz

status=0
for target in input_recording touch_script json remote_config animation_json; do
  work="build/fuzz/corpus/$target"
  mkdir -p "$work" build/fuzz/crashes
  echo "== fuzz_$target for ${seconds}s"
  if ! "build/fuzz/fuzz/fuzz_$target" -max_total_time="$seconds" -max_len=4096 \
      -artifact_prefix="build/fuzz/crashes/$target-" "$work" "fuzz/corpus/$target" \
      2> "build/fuzz/$target.log"; then
    echo "fuzz_$target found a fault: see build/fuzz/$target.log and build/fuzz/crashes/"
    status=1
  fi
  grep -E "^#[0-9]+ *DONE|Done [0-9]+ runs" "build/fuzz/$target.log" | tail -1 || true
done
exit $status

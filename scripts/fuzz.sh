#!/usr/bin/env bash
# Builds the libFuzzer targets (clang, `fuzz` preset) and runs each from its seeds in
# fuzz/corpus/<target>/ with its dictionary fuzz/dict/<target>.dict, and prints the executions
# each reached.
#
# Usage: scripts/fuzz.sh [seconds per target] [target...]
#        scripts/fuzz.sh --runs N [--workers K] [target...]
# --runs stops each target after N executions in all, shared out over K processes (default 1)
# that fuzz one corpus; with seconds as well, whichever comes first.
set -euo pipefail
cd "$(dirname "$0")/.."
seconds=60
runs=0
workers=1
while [ $# -gt 0 ]; do
  case $1 in
    --runs) runs=$2; shift 2; [ "${seconds_given:-}" ] || seconds=0 ;;
    --workers) workers=$2; shift 2 ;;
    --seconds) seconds=$2; seconds_given=1; shift 2 ;;
    [0-9]*) seconds=$1; seconds_given=1; shift ;;
    -*) echo "usage: scripts/fuzz.sh [seconds] [--runs N] [--workers K] [target...]" >&2; exit 2 ;;
    *) break ;;
  esac
done

all_targets=(input_recording touch_script json remote_config animation_json color_record
             phase_table figure_kind battle_content framework_config asset_record asset_bundle
             property_list promo_answer shop_content inventory_shelves settings_store image
             house_ad desktop_files tutorial_content wav)
targets=("${all_targets[@]}")
[ $# -eq 0 ] || targets=("$@")

# libFuzzer comes with clang; the libstdc++ headers need clang 16 for std::source_location.
bash scripts/bootstrap.sh fuzz

cmake --preset fuzz >/dev/null
cmake --build --preset fuzz

# Large enough for nesting past every depth limit (the JSON ceiling is 4096 levels, and a
# 100,000-deep document must be refused, not crash).
max_len=262144

# Targets that read through a path write a file at every execution: keep those files in a folder
# of this run's own, in memory where there is such a file system (ten times faster than a
# disk), gone when the run ends however it ends.
scratch_root=${TMPDIR:-/tmp}
[ -d /dev/shm ] && [ -w /dev/shm ] && scratch_root=/dev/shm
scratch=$(mktemp -d "$scratch_root/ff-fuzz.XXXXXX")
pids=()
trap 'kill "${pids[@]}" 2>/dev/null || true; wait; rm -rf "$scratch"' EXIT

# Nesting past the depth limits, too large or too regular to keep in the repository: the
# shallower ones join the corpus; the 100,000-deep ones are only replayed, since as seeds they
# would make every mutation that large and the run a hundred times slower.
deep_inputs() {
  local dir=$1 prefix=$2
  shift 2
  python3 - "$dir" "$prefix" "$@" <<'EOF'
import sys
folder, prefix, depths = sys.argv[1], sys.argv[2], map(int, sys.argv[3:])
for depth in depths:
    if prefix == "plist":
        with open(f"{folder}/deep-plist-{depth}", "wb") as f:
            f.write(b"<plist><dict><key>a</key>" + b"<array>" * depth + b"</array>" * depth +
                    b"</dict></plist>")
        continue
    start = bytes.fromhex(prefix)
    with open(f"{folder}/deep-array-{depth}", "wb") as f:
        f.write(start + b"[" * depth + b"]" * depth)
    with open(f"{folder}/deep-object-{depth}", "wb") as f:
        f.write(start + b'{"a":' * depth + b"1" + b"}" * depth)
EOF
}

status=0
for target in "${targets[@]}"; do
  work="build/fuzz/corpus/$target"
  mkdir -p "$work" build/fuzz/crashes
  deep="$scratch/deep-$target"
  mkdir -p "$deep"
  case $target in
    input_recording|touch_script|asset_bundle|settings_store|image|house_ad|wav) ;;
    property_list) deep_inputs "$work" plist 300 5000 && deep_inputs "$deep" plist 100000 ;;
    battle_content) deep_inputs "$work" 00 300 5000 && deep_inputs "$deep" 00 100000 ;;
    *) deep_inputs "$work" "" 300 5000 && deep_inputs "$deep" "" 100000 ;;
  esac
  if compgen -G "$deep/*" >/dev/null && ! TMPDIR="$scratch" "build/fuzz/fuzz/fuzz_$target" \
      "$deep"/* 2> "build/fuzz/$target-deep.log"; then
    echo "fuzz_$target fails on 100,000-deep nesting: see build/fuzz/$target-deep.log"
    status=1
  fi
  dict=()
  [ -f "fuzz/dict/$target.dict" ] && dict=(-dict="fuzz/dict/$target.dict")
  limit=()
  [ "$seconds" -gt 0 ] && limit+=(-max_total_time="$seconds")
  [ "$runs" -gt 0 ] && limit+=(-runs=$(( (runs + workers - 1) / workers )))
  echo "== fuzz_$target: ${seconds}s, $runs runs, $workers worker(s)"
  started=$(date +%s)
  rm -f "build/fuzz/$target".[0-9]*.log
  pids=()
  for ((w = 0; w < workers; w++)); do
    # Each worker writes what it finds into the shared corpus, and reads the others' finds.
    TMPDIR="$scratch" "build/fuzz/fuzz/fuzz_$target" "${limit[@]}" -max_len="$max_len" \
      -timeout=10 -rss_limit_mb=2048 "${dict[@]}" -print_final_stats=1 \
      -artifact_prefix="build/fuzz/crashes/$target-" "$work" "fuzz/corpus/$target" \
      2> "build/fuzz/$target.$w.log" &
    pids+=($!)
  done
  faulty=0
  for ((w = 0; w < workers; w++)); do
    if ! wait "${pids[$w]}"; then
      echo "fuzz_$target found a fault: see build/fuzz/$target.$w.log and build/fuzz/crashes/"
      tail -n 30 "build/fuzz/$target.$w.log"
      faulty=1
    fi
  done
  pids=()  # all ended: nothing for the clean-up to stop
  [ $faulty -eq 0 ] || status=1
  elapsed=$(( $(date +%s) - started ))
  executions=$(cat "build/fuzz/$target".[0-9]*.log |
               sed -n 's/^stat::number_of_executed_units: *//p' | awk '{n += $1} END {print n + 0}')
  echo "fuzz_$target: $executions executions in ${elapsed}s" \
       "($(( executions / (elapsed > 0 ? elapsed : 1) )) exec/s)" \
       "$([ $faulty -eq 0 ] && echo "no crash, hang or leak" || echo "FAULT")"
done
exit $status

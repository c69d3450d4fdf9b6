#!/usr/bin/env bash
# SIGTERM and SIGINT end figforge through its normal shutdown in every mode: the bot
# autoplaying, the plain frame loop and, when a display is set, the bot in a window. Each run
# must end within a few seconds of the signal with exit status 0, its store closed (no journal
# left beside it) and consistent for ffcheckstore.
#   tests/App/signal_stop.sh FIGFORGE FFCHECKSTORE WORK_DIR
set -uo pipefail

figforge=$1 checker=$2 work=$3
rm -rf "$work"
mkdir -p "$work"

failures=0
pid=
cleanup() { if [ -n "$pid" ]; then kill -9 "$pid" 2>/dev/null; fi; }
trap cleanup EXIT

fail() {
  echo "signal_stop: $1" >&2
  [ -f "$data/stderr.txt" ] && tail -n 10 "$data/stderr.txt" | sed 's/^/  /' >&2
  failures=$((failures + 1))
}

# Waits up to `seconds` for `test` (a command) to hold; false on time-out.
wait_for() {
  local seconds=$1
  shift
  local deadline=$(($(date +%s) + seconds))
  until "$@"; do
    [ "$(date +%s)" -ge "$deadline" ] && return 1
    kill -0 "$pid" 2>/dev/null || return 1
    sleep 0.02
  done
}
# The bot's report lines are buffered; the analytics records are written as they happen.
played_a_level() { grep -Eq '"name":"level_(complete|fail)"' "$data/analytics.jsonl" 2>/dev/null; }
store_made() { [ -f "$data/persistent/settings.db" ]; }

modes=("autoplay --headless --autoplay" "frames --headless --frames 100000000")
[ -n "${DISPLAY:-}" ] && modes+=("window --autoplay")

for signal in TERM INT; do
  for mode in "${modes[@]}"; do
    name=${mode%% *} flags=${mode#* }
    data=$work/$name-$signal
    mkdir -p "$data"
    # shellcheck disable=SC2086
    "$figforge" $flags --seed 5 --data-dir "$data" >"$data/stdout.txt" 2>"$data/stderr.txt" &
    pid=$!
    # In the middle of play: after the bot's first level headless (a window plays in real
    # time, a level takes a minute there), or a while after the store is made.
    case $name in
      autoplay) wait_for 60 played_a_level && sleep 0.2 ;;
      frames) wait_for 30 store_made && sleep 0.5 ;;
      window) wait_for 30 store_made && sleep 4 ;;
    esac
    if ! kill -0 "$pid" 2>/dev/null; then
      wait "$pid"
      fail "$name: figforge ended (status $?) before it got SIG$signal"
      pid=
      continue
    fi
    kill -s "$signal" "$pid"
    ended=0
    for _ in $(seq 1 500); do
      kill -0 "$pid" 2>/dev/null || { ended=1; break; }
      sleep 0.02
    done
    if [ "$ended" -eq 0 ]; then
      fail "$name: figforge still runs 10 s after SIG$signal"
      kill -9 "$pid" 2>/dev/null
      wait "$pid" 2>/dev/null
      pid=
      continue
    fi
    wait "$pid"
    status=$?
    pid=
    [ "$status" -eq 0 ] || fail "$name: SIG$signal ended figforge with status $status, not 0"
    wal=$data/persistent/settings.db-wal
    [ -s "$wal" ] && fail "$name: after SIG$signal the store's journal is left ($wal)"
    if ! out=$("$checker" "$data" 2>&1); then
      fail "$name: after SIG$signal the store is not consistent: $out"
    fi
    [ "$status" -eq 0 ] && echo "signal_stop: $name, SIG$signal: status 0; $out"
  done
done
[ "$failures" -eq 0 ]

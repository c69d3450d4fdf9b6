#!/usr/bin/env bash
# `figforge --replay FILE` without --frames plays the whole recording: a recording longer than
# the 600 frames a headless run stops at replays to its last frame, and no further.
#   replay_whole_file.sh FIGFORGE WORK_DIR
set -euo pipefail

figforge=$1 work=$2 frames=900
rm -rf "$work"
mkdir -p "$work/recorder" "$work/player"
"$figforge" --headless --frames "$frames" --seed 3 --data-dir "$work/recorder" \
  --record "$work/touches.txt" >/dev/null 2>&1
out=$("$figforge" --headless --seed 3 --data-dir "$work/player" --replay "$work/touches.txt" \
  2>"$work/player/stderr.txt")
case "$out" in
  "frames $frames,"*) ;;
  *)
    echo "a replay of $frames recorded frames ran: $out"
    exit 1
    ;;
esac
rm -rf "$work"

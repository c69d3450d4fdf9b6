#!/usr/bin/env bash
# The autoplay bot's long run: LEVELS plays (default 100) from a fresh data folder, headless
# with the framework and its test ads started, as `figforge` runs for a player. Fails on a
# stall, on a missing level line, on lines whose level and play counts do not follow from the
# wins and losses, and on any line logged at error level (the bot stops at the first one; the
# log is searched again here); prints how long the plays took.
#   scripts/autoplay_run.sh FIGFORGE DATA_DIR [LEVELS] [SEED]
set -euo pipefail

figforge=$1 data=$2 levels=${3:-100} seed=${4:-1}
rm -rf "$data"
mkdir -p "$data"

started=$(date +%s%N)
status=0
"$figforge" --headless --autoplay --levels "$levels" --seed "$seed" --data-dir "$data" \
  >"$data/autoplay.txt" 2>"$data/stderr.txt" || status=$?
ms=$((($(date +%s%N) - started) / 1000000))

played=$(grep -c '^autoplay: level ' "$data/autoplay.txt" || true)
# Each line is one play: the play count goes up by one, the level (as the screen counts it)
# by one after a win and not after a loss.
counts=$(awk '/^autoplay: level / {
    n++
    if ($9 != "play" || $10 != n) { print "line " n " counts play " $10 ": " $0; exit }
    if ($3 != level) { print "line " n " shows level " $3 ", not " level ": " $0; exit }
    if ($4 == "win") level++
  }' level=1 "$data/autoplay.txt")
errors=$(grep -E '^\[(Error|Assert|Exception)\]' "$data/stderr.txt" || true)
if [ "$status" -ne 0 ] || [ "$played" -ne "$levels" ] || [ -n "$errors" ] || [ -n "$counts" ]; then
  echo "autoplay: exit status $status, $played of $levels plays made"
  [ -n "$counts" ] && echo "$counts"
  [ -n "$errors" ] && echo "lines at error level:" && echo "$errors" | head -n 20
  echo "last lines of the log:"
  tail -n 30 "$data/stderr.txt"
  exit 1
fi
tail -n 1 "$data/autoplay.txt"
printf 'autoplay: %d plays in %d.%01d s\n' "$levels" $((ms / 1000)) $((ms % 1000 / 100))

#!/usr/bin/env bash
# Kill -9 chaos: the autoplay bot plays while this script kills it with SIGKILL at random
# moments and starts it again on the same data folder; after every kill (and every stop of the
# bot) ffcheckstore reads the store and must find it consistent, with level and play count
# never going back. A line the game logs at error level (or an assert or exception) is a fault
# too, and over the whole run the saved level or play count must have advanced: a game that
# saves nothing passes every check. Prints a summary; exit status 1 when a check failed, the
# game did, it logged an error, or nothing was saved.
#
#   scripts/chaos.sh [KILLS]          (default 1000)
#
# Environment:
#   CHAOS_SEED    seed of this script's choices (moments, modes, game seeds); default 1
#   CHAOS_BUILD   build folder with figforge and ffcheckstore; default build/default
#   CHAOS_KEEP    folder to copy the data folder of each failed check into (default: none)
#
# Kill moments, chosen per round:
#   fresh     a new data folder, killed within its first 40 ms (folders, store creation)
#   start-up  killed within the first 150 ms of a start on the existing folder
#   level     killed 0 to 30 ms after a level ended (its saves, the reload, the next start)
#   anywhere  killed at any moment of a run as long as runs last alone, now and then later
# The same seed makes the same choices; where a kill lands in the game still depends on the
# machine's speed.
set -uo pipefail
cd "$(dirname "$0")/.."

kills_wanted=${1:-1000}
seed=${CHAOS_SEED:-1}
build=${CHAOS_BUILD:-build/default}
game=$build/src/App/figforge
checker=$build/tools/ffcheckstore
keep=${CHAOS_KEEP:-}

if ! [[ $kills_wanted =~ ^[0-9]+$ ]] || ! [[ $seed =~ ^[0-9]+$ ]]; then
  echo "usage: scripts/chaos.sh [KILLS]   (KILLS and CHAOS_SEED are whole numbers)" >&2
  exit 2
fi
for tool in "$game" "$checker"; do
  if [ ! -x "$tool" ]; then
    echo "chaos: $tool is missing; build it: cmake --build --preset default --target figforge ffcheckstore" >&2
    exit 2
  fi
done

work=$(mktemp -d "${TMPDIR:-/tmp}/ffchaos-XXXXXX") || exit 2
data=$work/data
figures=$work/figures  # what the last consistent check saw
pid=
cleanup() {
  if [ -n "$pid" ]; then kill -9 "$pid" 2>/dev/null; wait "$pid" 2>/dev/null; fi
  rm -rf "$work"
}
trap cleanup EXIT
trap 'exit 130' INT TERM

RANDOM=$seed
now_ms() { echo $(($(date +%s%N) / 1000000)); }
# A whole number from 0 to $1 - 1 (up to a billion), from the seeded source.
pick() { echo $(((RANDOM * 32768 + RANDOM) % $1)); }

kills=0 checks=0 faults=0 stops=0 fresh=0 game_failures=0 game_errors=0 rounds=0
highest_level=0 advances=0 last_summary=
natural_ms=3000  # how long a run lasts when nobody kills it, averaged over runs that stop alone
declare -A mode_kills=([fresh]=0 [start-up]=0 [level]=0 [anywhere]=0)
started=$(now_ms)

level_ends() {
  local n
  n=$(grep -Ec '"name":"level_(complete|fail)"' "$data/analytics.jsonl" 2>/dev/null)
  echo "${n:-0}"
}

# Kills the running game within the moment of `mode`; returns 0 when it was killed, 1 when it
# had ended by itself first.
kill_in() {
  local mode=$1 delay_ms
  case $mode in
    fresh) delay_ms=$(pick 40) ;;
    start-up) delay_ms=$(pick 150) ;;
    anywhere)
      # Now and then a long run, so that the bot gets on between kills.
      if [ "$(pick 10)" -eq 0 ]; then
        delay_ms=$(pick $((natural_ms * 3 + 1)))
      else
        delay_ms=$(pick $((natural_ms + 1)))
      fi
      ;;
    level)
      local before deadline
      before=$(level_ends)
      deadline=$(($(now_ms) + natural_ms))
      while kill -0 "$pid" 2>/dev/null && [ "$(level_ends)" -le "$before" ]; do
        [ "$(now_ms)" -gt "$deadline" ] && break
        sleep 0.002
      done
      delay_ms=$(pick 31)
      ;;
  esac
  sleep "$(printf '%d.%03d' $((delay_ms / 1000)) $((delay_ms % 1000)))"
  kill -9 "$pid" 2>/dev/null
}

# A figure of the last consistent check ("level", "plays"); 0 before the first.
figure() { sed -n "s/^$1 //p" "$figures" 2>/dev/null | grep . || echo 0; }

# Lines the game logged at error level in this round; each round's output is fresh.
errors_of_round() {
  grep -E '^\[(Error|Assert|Exception)\] ' "$work/stderr" 2>/dev/null
}

count_errors() {
  local lines
  lines=$(errors_of_round) || return 0
  game_errors=$((game_errors + 1))
  echo "chaos: round $rounds: the game logged at error level:" >&2
  echo "$lines" | head -n 5 | sed 's/^/  /' >&2
}

check() {
  local why=$1 out level_before plays_before
  level_before=$(figure level)
  plays_before=$(figure plays)
  if out=$("$checker" "$data" --previous "$figures" 2>&1); then
    checks=$((checks + 1))
    last_summary=$out
    local level plays
    level=$(figure level)
    plays=$(figure plays)
    [ "$level" -gt "$highest_level" ] && highest_level=$level
    if [ "$level" -gt "$level_before" ] || [ "$plays" -gt "$plays_before" ]; then
      advances=$((advances + 1))
    fi
    return 0
  fi
  faults=$((faults + 1))
  echo "chaos: round $rounds ($why): the store is not consistent:" >&2
  echo "$out" | sed 's/^/  /' >&2
  echo "  last lines of the game's log:" >&2
  tail -n 5 "$data/figforge.log" 2>/dev/null | sed 's/^/    /' >&2
  if [ -n "$keep" ]; then
    mkdir -p "$keep" && cp -a "$data" "$keep/round-$rounds" &&
      echo "  data folder kept in $keep/round-$rounds" >&2
  fi
  # Go on from a fresh folder, so that one fault is counted once.
  rm -rf "$data" "$figures"
  return 1
}

while [ "$kills" -lt "$kills_wanted" ]; do
  rounds=$((rounds + 1))
  roll=$(pick 100)
  if [ "$roll" -lt 12 ]; then
    mode=fresh
  elif [ "$roll" -lt 30 ]; then
    mode=start-up
  elif [ "$roll" -lt 50 ]; then
    mode=level
  else
    mode=anywhere
  fi
  if [ "$mode" = fresh ]; then
    rm -rf "$data" "$figures"
    fresh=$((fresh + 1))
  fi
  game_seed=$(pick 1000000)
  run_started=$(now_ms)
  "$game" --headless --autoplay --seed "$game_seed" --data-dir "$data" \
    >"$work/stdout" 2>"$work/stderr" &
  pid=$!
  kill_in "$mode"
  wait "$pid" 2>/dev/null
  status=$?
  pid=
  count_errors
  if [ "$status" -eq 137 ]; then
    kills=$((kills + 1))
    mode_kills[$mode]=$((mode_kills[$mode] + 1))
    check "killed, $mode"
    if [ $((kills % 100)) -eq 0 ]; then
      echo "chaos: $kills kills, $checks checks passed, $faults faults," \
        "$(($(now_ms) / 1000 - started / 1000))s" >&2
    fi
    continue
  fi
  # It ended by itself: the bot stopped on a problem it reported (or played every level).
  elapsed=$(($(now_ms) - run_started))
  natural_ms=$(((natural_ms * 3 + elapsed) / 4))
  if [ "$status" -eq 0 ] || { [ "$status" -eq 1 ] && grep -q '^autoplay: stopped at' "$work/stderr"; }; then
    stops=$((stops + 1))
    check "the bot stopped: $(grep -m1 '^autoplay: stopped at' "$work/stderr" | cut -c20-)"
    continue
  fi
  game_failures=$((game_failures + 1))
  echo "chaos: round $rounds: figforge --seed $game_seed exited with status $status:" >&2
  tail -n 5 "$work/stderr" | sed 's/^/  /' >&2
  check "after the game failed"
done

seconds=$((($(now_ms) - started) / 1000))
echo "chaos: $kills kills (fresh ${mode_kills[fresh]}, start-up ${mode_kills[start-up]}," \
  "level ${mode_kills[level]}, anywhere ${mode_kills[anywhere]}), $stops stops of the bot," \
  "$fresh fresh data folders, $rounds rounds in ${seconds}s"
echo "chaos: $checks checks passed, $faults found faults, $game_failures failed starts," \
  "$game_errors rounds with error lines; $advances checks found the level or play count" \
  "advanced; most levels won $highest_level (the screen shows the level after it)"
[ -n "$last_summary" ] && echo "chaos: last check: $last_summary"
if [ "$kills_wanted" -gt 0 ] && [ "$advances" -eq 0 ]; then
  echo "chaos: no check found the level or the play count advanced: the game saved no progress" >&2
fi
[ "$faults" -eq 0 ] && [ "$game_failures" -eq 0 ] && [ "$game_errors" -eq 0 ] &&
  { [ "$kills_wanted" -eq 0 ] || [ "$advances" -gt 0 ]; }

#!/usr/bin/env bash
# The kill chaos run must fail when the game saves nothing or logs at error level, even though
# every store check passes then (an empty store is a consistent one). The game is a stand-in
# here: a program that runs until it is killed, saving nothing, with or without an error line.
#
#   chaos_test.sh CHAOS_SCRIPT FFCHECKSTORE
set -uo pipefail
chaos=$1
checker=$2
work=$(mktemp -d "${TMPDIR:-/tmp}/ffchaostest-XXXXXX") || exit 2
trap 'rm -rf "$work"' EXIT
failures=0

# Runs chaos with a stand-in game whose body is $1; expects exit 1 and a line matching $2.
expect_failure() {
  local name=$1 body=$2 expected=$3 build=$work/$1 out status
  mkdir -p "$build/src/App" "$build/tools"
  ln -s "$(realpath "$checker")" "$build/tools/ffcheckstore"
  printf '#!/usr/bin/env bash\n%s\n' "$body" >"$build/src/App/figforge"
  chmod +x "$build/src/App/figforge"
  out=$(CHAOS_BUILD=$build CHAOS_SEED=3 bash "$chaos" 3 2>&1)
  status=$?
  if [ "$status" -ne 1 ] || ! grep -q "$expected" <<<"$out"; then
    echo "FAIL $name: exit $status, expected 1 and \"$expected\"; output:" >&2
    echo "$out" | sed 's/^/  /' >&2
    failures=$((failures + 1))
  else
    echo "ok $name"
  fi
}

expect_failure saves-nothing 'exec sleep 60' 'the game saved no progress'
expect_failure logs-an-error \
  'echo "[Error] Settings file: cannot be written; kept in memory only" >&2; exec sleep 60' \
  'the game logged at error level'
[ "$failures" -eq 0 ]

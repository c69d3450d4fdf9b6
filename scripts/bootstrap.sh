#!/usr/bin/env bash
# Installs the Debian packages of what you are about to do. Safe to run again: packages
# already there are skipped.
#
# Usage: scripts/bootstrap.sh [GROUP...]     (default: play)
#   play        build and run the game
#   test        also build and run the tests and benchmarks (GoogleTest, Google Benchmark,
#               a virtual display, the peers the benchmarks compare with, a quicker linker)
#   sanitizers  also the asan and tsan presets (clang 16 with its sanitizer runtimes)
#   fuzz        also the libFuzzer targets (clang 16)
#   format      clang-format, for the formatting check
set -euo pipefail

play=(
  build-essential cmake ninja-build pkg-config ccache git python3
  libsqlite3-dev nlohmann-json3-dev libstb-dev
  libsdl2-dev libgles-dev libegl-dev libbullet-dev
  fonts-dejavu-core xdg-utils
  libcurl4-openssl-dev libcpp-httplib-dev libssl-dev
  libplist-dev
)
test=(
  libgtest-dev libgmock-dev libbenchmark-dev
  libtweeny-dev libspdlog-dev curl openssl
  xvfb xauth lld
)
clang=(clang-16 libclang-rt-16-dev)

groups=("$@")
[ ${#groups[@]} -gt 0 ] || groups=(play)
packages=("${play[@]}")
for group in "${groups[@]}"; do
  case $group in
    play) ;;
    test) packages+=("${test[@]}") ;;
    sanitizers) packages+=("${test[@]}" "${clang[@]}") ;;
    fuzz) packages+=("${clang[@]}") ;;
    format) packages+=(clang-format) ;;
    *) echo "bootstrap: unknown group '$group' (play, test, sanitizers, fuzz, format)" >&2; exit 2 ;;
  esac
done

missing=()
for p in "${packages[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
done

if [ ${#missing[@]} -eq 0 ]; then
  echo "bootstrap: all packages present (${groups[*]})"
  exit 0
fi

SUDO=""
[ "$(id -u)" -eq 0 ] || SUDO="sudo"
export DEBIAN_FRONTEND=noninteractive
$SUDO apt-get update -qq
$SUDO apt-get install -y -qq --no-install-recommends "${missing[@]}"
echo "bootstrap: installed ${missing[*]}"

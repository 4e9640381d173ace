#!/usr/bin/env bash
# Builds the libFuzzer targets with clang and runs each for a short, bounded
# time. Skipped, with a message, where clang is not installed.
set -euo pipefail
cd "$(dirname "$0")/.."
seconds=${FUZZ_SECONDS:-20}
build=${FUZZ_BUILD:-build-fuzz}
if ! command -v clang++ >/dev/null 2>&1; then
  echo "fuzz-smoke: clang++ not found, fuzz targets skipped"
  exit 0
fi
cmake -S . -B "$build" -DCMAKE_BUILD_TYPE=Debug -DCMAKE_C_COMPILER=clang \
  -DCMAKE_CXX_COMPILER=clang++ -DORVALIS_BUILD_FUZZ=ON -DORVALIS_BUILD_TESTS=OFF >/dev/null
targets=$(find fuzz -mindepth 2 -name '*_fuzz.cpp' -exec basename {} .cpp \; | sort)
[ -n "$targets" ] || { echo "fuzz-smoke: no fuzz targets"; exit 0; }
# shellcheck disable=SC2086
cmake --build "$build" -j"$(nproc)" --target $targets
for t in $targets; do
  bin=$(find "$build/fuzz" -type f -name "$t" -perm -u+x | head -n 1)
  [ -n "$bin" ] || { echo "fuzz-smoke: $t was not built" >&2; exit 1; }
  bin=$(realpath "$bin")
  corpus=$(mktemp -d)
  seed=$(find fuzz -type d -name "${t%_fuzz}_corpus" | head -n 1)
  [ -n "$seed" ] && seed=$(realpath "$seed")
  echo "fuzz-smoke: $t for ${seconds}s"
  # Run inside the scratch corpus so that anything a target writes stays there.
  log=$(mktemp)
  if ! ( cd "$corpus" && ASAN_OPTIONS=detect_leaks=0 "$bin" -max_total_time="$seconds" \
      -timeout=10 -rss_limit_mb=2048 "$corpus" ${seed:+"$seed"} >"$log" 2>&1 ); then
    tail -n 40 "$log"; echo "fuzz-smoke: $t FAILED" >&2; rm -rf "$corpus" "$log"; exit 1
  fi
  tail -n 1 "$log"
  rm -rf "$corpus" "$log"
done

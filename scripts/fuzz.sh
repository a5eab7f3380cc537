#!/usr/bin/env bash
# Runs every fuzz program of a fuzz build for a bounded time each:
#   scripts/fuzz.sh BUILD_DIR SECONDS
# An input that takes more than 30 s fails: the *_big targets blow their
# inputs up to megabytes, where a superlinear path takes minutes.
# The programs run side by side, one per core (FUZZ_JOBS to change), each on
# one thread, so the wall time is SECONDS times the programs per core.
set -euo pipefail
cd "$(dirname "$0")/.."
build=${1:-build-fuzz}
seconds=${2:-60}
jobs=${FUZZ_JOBS:-$(nproc)}
shopt -s nullglob
results=$(mktemp -d)
trap 'rm -rf "$results"' EXIT

fuzz_one() {
  local exe=$1 name corpus seeds
  name=$(basename "$exe")
  corpus=$(mktemp -d)
  seeds=fuzz/corpus/${name%_fuzz}
  local args=("$corpus")
  [ -d "$seeds" ] && args+=("$seeds")
  if "$exe" -max_total_time="$seconds" -rss_limit_mb=2048 -max_len=65536 -timeout=30 "${args[@]}" \
      >"$results/$name.log" 2>&1; then
    echo "$name: $(tail -1 "$results/$name.log")"
  else
    echo "$name: FAILED" >"$results/$name.failed"
  fi
  rm -rf "$corpus"
}

running=0
for exe in "$build"/fuzz/*_fuzz; do
  echo "fuzzing $(basename "$exe") for ${seconds}s"
  fuzz_one "$exe" &
  running=$((running + 1))
  if [ "$running" -ge "$jobs" ]; then
    wait -n
    running=$((running - 1))
  fi
done
wait

failed=0
for f in "$results"/*.failed; do
  name=$(basename "$f" .failed)
  echo "== $name failed:"
  tail -50 "$results/$name.log"
  failed=1
done
exit "$failed"

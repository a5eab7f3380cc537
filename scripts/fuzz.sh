#!/usr/bin/env bash
# Runs every fuzz program of a fuzz build for a bounded time each: scripts/fuzz.sh BUILD_DIR SECONDS
# An input that takes more than 30 s fails: the *_big targets blow their
# inputs up to megabytes, where a superlinear path takes minutes.
set -euo pipefail
cd "$(dirname "$0")/.."
build=${1:-build-fuzz}
seconds=${2:-60}
shopt -s nullglob
for exe in "$build"/fuzz/*_fuzz; do
  name=$(basename "$exe")
  corpus=$(mktemp -d)
  seeds=fuzz/corpus/${name%_fuzz}
  args=("$corpus")
  [ -d "$seeds" ] && args+=("$seeds")
  echo "fuzzing $name for ${seconds}s"
  "$exe" -max_total_time="$seconds" -rss_limit_mb=2048 -max_len=65536 -timeout=30 "${args[@]}" >"$corpus.log" 2>&1 || {
    tail -50 "$corpus.log"; exit 1; }
  tail -1 "$corpus.log"
  rm -rf "$corpus" "$corpus.log"
done

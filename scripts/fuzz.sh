#!/usr/bin/env bash
# Runs every fuzz program of a fuzz build for a bounded time each:
#   scripts/fuzz.sh BUILD_DIR SECONDS
# An input that takes more than 30 s fails; a program's fuzz/<name>.options
# ("[libfuzzer]" then "flag = value" lines) adds flags or overrides these,
# e.g. a shorter timeout for the *_big programs, whose blown-up inputs take
# milliseconds unless a path is superlinear.
# The programs run side by side, one per core (FUZZ_JOBS to change), each on
# one thread, so the wall time is SECONDS times the programs per core. Each
# program's line gives its executions per second.
set -euo pipefail
cd "$(dirname "$0")/.."
build=${1:-build-fuzz}
seconds=${2:-60}
jobs=${FUZZ_JOBS:-$(nproc)}
shopt -s nullglob
results=$(mktemp -d)
trap 'rm -rf "$results"' EXIT

# The flags of fuzz/<name>.options, as -flag=value words.
options_of() {
  local file=fuzz/$1.options line section=
  [ -f "$file" ] || return 0
  while IFS= read -r line || [ -n "$line" ]; do
    line=${line%%#*}
    case $line in
      \[*\]*) section=${line#[}; section=${section%%]*} ;;
      *=*)
        if [ "$section" = libfuzzer ]; then
          local key=${line%%=*} value=${line#*=}
          key=${key//[[:space:]]/}
          value=${value#"${value%%[![:space:]]*}"}
          value=${value%"${value##*[![:space:]]}"}
          echo "-$key=$value"
        fi
        ;;
    esac
  done <"$file"
}

fuzz_one() {
  local exe=$1 name corpus seeds stats
  name=$(basename "$exe")
  corpus=$(mktemp -d)
  seeds=fuzz/corpus/${name%_fuzz}
  # Inputs that crash, leak or run slow are kept in the build folder, not
  # in the project's.
  mkdir -p "$build/fuzz-artifacts"
  local args=(-max_total_time="$seconds" -rss_limit_mb=2048 -max_len=65536 -timeout=30
    -artifact_prefix="$build/fuzz-artifacts/$name-")
  mapfile -t -O "${#args[@]}" args < <(options_of "${name%_fuzz}")
  args+=("$corpus")
  [ -d "$seeds" ] && args+=("$seeds")
  # A program wedged past its time (a crash report that deadlocks in a
  # library's thread) is stopped and fails, rather than holding up the run.
  if timeout -k 10 $((seconds + 120)) "$exe" "${args[@]}" >"$results/$name.log" 2>&1; then
    # libFuzzer's closing line: "#RUNS DONE cov: ... exec/s: N rss: ...".
    stats=$(grep -E '^#[0-9]+[[:space:]]+DONE' "$results/$name.log" | tail -1)
    local runs=${stats%%[[:space:]]*} rate=${stats##*exec/s: }
    echo "$name: ${runs#\#} runs, ${rate%% *} exec/s${stats:+ (${stats#*DONE   })}"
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

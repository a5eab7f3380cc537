#!/usr/bin/env bash
# Cross-builds the Qt-free core (file layer, table engine, settings files, OS
# layer, show data, shell routines, genealogy, paths), its tests and the table
# tools for 64-bit Windows with MinGW-w64, and runs them under Wine:
#   1. the test programs through CTest (the toolchain sets Wine as the emulator);
#   2. tables written by the Windows tools read identically with the Linux ones
#      and the other way round (xbdump output compared);
#   3. two Wine processes contend for a record lock (a test of its own).
# Environment: WIN_BUILD_DIR (build-win), NATIVE_BUILD_DIR (build, for the Linux
# tools; built there without Qt when it is absent), WINEPREFIX (inside the build
# folder). Prints the time of each stage.
set -euo pipefail
cd "$(dirname "$0")/.."
root=$PWD
WIN_BUILD_DIR=${WIN_BUILD_DIR:-build-win}
NATIVE_BUILD_DIR=${NATIVE_BUILD_DIR:-build}
jobs=${JOBS:-$(nproc)}
t0=$(date +%s)
stage() { echo "test-windows: $1 ($(( $(date +%s) - t0 )) s so far)"; }

# What the cross build and the run need, installed only when missing.
scripts/deps.sh cmake ninja-build googletest g++-mingw-w64-x86-64-posix wine wine64

# Cross build: only Qt-free targets exist in it.
# -O1 with assertions on: a third less compile time than -O3, and the tests
# want the checks more than the speed.
cmake -S . -B "$WIN_BUILD_DIR" -G Ninja -DCMAKE_BUILD_TYPE=Release \
  -DCMAKE_C_FLAGS_RELEASE=-O1 -DCMAKE_CXX_FLAGS_RELEASE=-O1 \
  -DCMAKE_TOOLCHAIN_FILE="$root/cmake/mingw-w64-x86_64.cmake" >/dev/null
cmake --build "$WIN_BUILD_DIR" -j "$jobs"
stage "cross build done"

# A Wine prefix of our own, created fresh when absent (the first wineboot is slow).
win_build=$(cd "$WIN_BUILD_DIR" && pwd)
export WINEPREFIX=${WINEPREFIX:-$win_build/wineprefix}
export WINEDEBUG=-all WINEARCH=win64
# No Mono or Gecko installer prompts: the tests need neither.
export WINEDLLOVERRIDES="mscoree=;mshtml="
# One wine server for every test process, ended when we are done. wineboot
# starts the prefix's services under it now, with no pipe of ours: a service
# started by the first test process would inherit that process's output pipe
# and keep CTest waiting for its end.
mkdir -p "$WINEPREFIX"
wineserver -p
trap 'wineserver -k 2>/dev/null || true' EXIT
boot_start=$(date +%s)
fresh=$([ -f "$WINEPREFIX/system.reg" ] && echo "" || echo " (new prefix)")
wineboot </dev/null >/dev/null 2>&1 || true
echo "test-windows: wineboot took $(( $(date +%s) - boot_start )) s$fresh"
stage "wine ready"

# 1. The test programs.
# Under load Wine now and then fails to start a test's program at all: the
# test "fails" in 0.00 s and its output is empty. Only such a test is run
# once more. A test program that started has printed Google Test's first
# line ("Note: Google Test filter = ..." for the one test CTest asks for, and
# Google Test flushes it before any test code runs), so a test that ran and
# failed, crashed or hung is never run again: its failure stands. Both runs
# stay in the logs.
wine_log=$WIN_BUILD_DIR/ctest-wine.log
last=$WIN_BUILD_DIR/Testing/Temporary
# Names of the failed tests that Wine ran and whose program printed nothing
# of Google Test's (from CTest's record of the last run).
not_started() {
  awk '
    /^[0-9]+\/[0-9]+ Testing: / { name = substr($0, index($0, ": ") + 2); wine = 0; out = 0; ran = 0; next }
    /^Command: / { wine = ($0 ~ /\/wine(64)?"/); next }
    /^Output:$/ { out = 1; getline; next }
    /^<end of output>$/ { out = 0; if (wine && !ran) print name; next }
    out && /^(Running main\(\) from |Note: Google Test filter = |\[==========\] )/ { ran = 1 }
  ' "$last/LastTest.log" | grep -Fx -f <(sed 's/^[0-9]*://' "$last/LastTestsFailed.log") || true
}
status=0
ctest --test-dir "$WIN_BUILD_DIR" --output-on-failure -j "$jobs" --timeout 300 \
  | tee "$wine_log" || status=$?
grep -E "tests passed|tests failed" "$wine_log" | tail -1
if [ "$status" -ne 0 ] && [ -f "$last/LastTestsFailed.log" ]; then
  cp "$last/LastTest.log" "$WIN_BUILD_DIR/ctest-wine-first.log"
  mapfile -t again < <(not_started)
  failed=$(wc -l <"$last/LastTestsFailed.log")
  echo "test-windows: $failed tests failed, ${#again[@]} of them because Wine did not start their program"
  if [ "${#again[@]}" -gt 0 ] && [ "${#again[@]}" -eq "$failed" ]; then
    printf 'test-windows: run once more: %s\n' "${again[@]}"
    # An exact match of each name (the names hold dots).
    pattern=$(printf '%s\n' "${again[@]}" | sed 's#[][\.*^$(){}+?|]#\\&#g' | paste -sd'|')
    status=0
    ctest --test-dir "$WIN_BUILD_DIR" --output-on-failure --timeout 300 -R "^($pattern)\$" \
      | tee -a "$wine_log" || status=$?
    echo "test-windows: run once more: $(grep -E "tests passed|tests failed" "$wine_log" | tail -1)"
  fi
fi
echo "test-windows: $(grep -c '\*\*\*Skipped' "$wine_log" || true) of them skipped"
[ "$status" -eq 0 ] || { echo "test-windows: tests failed under Wine (see $wine_log)"; exit 1; }
stage "tests under wine done"

# 2. Tables cross over: written on one side, dumped on both, the dumps equal.
if [ ! -x "$NATIVE_BUILD_DIR/tools/xbdump/xbdump" ] || [ ! -x "$NATIVE_BUILD_DIR/tools/xbdump/mksample" ]; then
  if [ ! -f "$NATIVE_BUILD_DIR/CMakeCache.txt" ]; then
    cmake -S . -B "$NATIVE_BUILD_DIR" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
  fi
  cmake --build "$NATIVE_BUILD_DIR" -j "$jobs" --target xbdump mksample
fi
lin_dump=$NATIVE_BUILD_DIR/tools/xbdump/xbdump
lin_make=$NATIVE_BUILD_DIR/tools/xbdump/mksample
win_dump=$WIN_BUILD_DIR/tools/xbdump/xbdump.exe
win_make=$WIN_BUILD_DIR/tools/xbdump/mksample.exe
cross=$(mktemp -d)
trap 'rm -rf "$cross"; wineserver -k 2>/dev/null || true' EXIT
mkdir -p "$cross/linux" "$cross/windows"
"$lin_make" "$cross/linux" >/dev/null
wine "$win_make" "$cross/windows" >/dev/null
compared=0
for side in linux windows; do
  for table in "$cross/$side"/*.dbf "$root"/data/sample/*.dbf; do
    for mode in "" --structure; do
      # Wine passes the Linux path through its Z: drive; CR LF from the
      # Windows side is part of the text mode of its standard output only.
      "$lin_dump" $mode "$table" >"$cross/a.txt"
      wine "$win_dump" $mode "$table" | tr -d '\r' >"$cross/b.txt"
      if ! cmp -s "$cross/a.txt" "$cross/b.txt"; then
        echo "test-windows: xbdump $mode $table differs between Linux and Windows:"
        diff "$cross/a.txt" "$cross/b.txt" | head -20
        exit 1
      fi
      [ -s "$cross/a.txt" ] || { echo "test-windows: empty dump of $table"; exit 1; }
      compared=$((compared + 1))
    done
  done
done
# The files themselves: both sides write the same bytes.
for f in "$cross/linux"/*; do
  cmp "$f" "$cross/windows/$(basename "$f")"
done
echo "test-windows: $compared dumps equal on Linux and Windows, the written files byte for byte equal"
stage "done"

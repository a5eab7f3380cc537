#!/usr/bin/env bash
# Shows that a change to the program changed nothing a user sees: builds
# BASE_COMMIT (a detached git worktree under the scratch folder, its own
# build folder "build" there) and the working tree (build/, or $BUILD_DIR),
# runs the same cases with both and compares them. One line per case, PASS
# or FAIL with the reason and figures; the exit status is 1 when any case
# differs, 2 for a wrong command line or a build that fails.
#
#   scripts/compare-behaviour.sh [--keep] [--only CASE[,CASE...]] [--scratch DIR]
#                                [--jobs N] BASE_COMMIT
#
# Cases (--only takes these names):
#   demo-set  mkdemo of both builds writes the same demo set, byte for byte.
#   trace     the viewer (the real orvshow on an Xvfb display of its own, an
#             openbox window manager when installed, keys sent through the
#             X server by xdotool with fixed waits between them) on the demo
#             set and on a set holding every kind of medium (tools/mkdemo/
#             mkmediaset: pictures cropped, marked, fitted, rich text, a
#             sound that plays on into the next frame, a film fragment, two
#             embedded documents, background music), each with four key
#             sequences: Start and play to the end; Start, Space, Right,
#             Right, Left, G, Esc; Start, F, Ctrl+F, F, Right; Start and a
#             held Right (the X server's auto-repeat, 660 ms then every
#             40 ms, for 1.5 s). Each in both timings, QuickResponse=No and
#             Yes in the set's "orvShow.ini". The ORVSHOW_TRACE lines must be
#             equal in every field but "t", line for line.
#   render    orvshow-render of every playing frame of every show of the
#             demo set: the same pixels (decoded by ffmpeg).
#   video     orvshow-video of the demo set's first show at 640x360: the same
#             number of frames, each at least 45 dB PSNR against the other.
#             (Two exports of the same code differ in a fifth to a quarter of
#             their frames, the worst at 49 to 53 dB, so pixels are not
#             asked to be equal here.)
#   bench     bench_show and bench_user_wait --runs 1 of both builds side by
#             side (figures only, never a failure).
#
# Times. "t" counts from the viewer's start, so it carries the start-up time
# and the moments xdotool's keys arrive; it is reported (largest |dt| per
# case) but not bounded. What the show's own timers decide is the time from
# one line to a step line after it: a display time, a transition, the key
# deferral, a picture's decoding. Those intervals must agree within 5 ms.
# Left out of the bound (their largest difference is reported) are the
# intervals a medium decides: after a step whose timer was off (a film's or
# sound's end moved the show on) and up to a film's step (its line is
# written once GStreamer has loaded the film).
# On the development machine (15 cores, other builds running, load 2 to
# 10), builds of the same code gave in four runs of the sixteen cases: |dt|
# up to 87 ms (so "t" itself cannot be held to 5 ms), timer-driven
# intervals within 0 to 5 ms, twice 7 and 8 ms under load, the intervals up
# to a film's step 16 to 44 ms. A case whose lines agree but whose
# timer-driven intervals do not is therefore run once more with both builds,
# and an interval passes when some pairing of the runs agrees within 5 ms:
# a moment of load is not taken for the program's, while a change of the
# program's own times shows in every pairing (a step pause 10 ms longer gave
# 10 to 12 ms in every default-timing case of the demo set).
#
# Everything runs with HOME, XDG_CONFIG_HOME, XDG_RUNTIME_DIR and TMPDIR in
# the scratch folder, on a fresh copy of the set for each run, and with the
# real audio sinks ranked out (GStreamer's clocked fake sink plays instead),
# so no user setting, sound card or earlier run takes part.
#
# --keep keeps the scratch folder (sets, traces, pictures, videos, logs) and
# says where. --scratch DIR puts the scratch folder there and keeps the base
# build for the next run (a run with the same commit only rebuilds); a
# folder under the compiler cache's base folder (CCACHE_BASEDIR) lets ccache
# share the objects of other checkouts (git worktree remove DIR/base ends
# it). --jobs N limits the builds' jobs (default: ninja's). Needs what
# scripts/deps.sh installs (Xvfb, xdotool, openbox, ffmpeg, python3). A
# whole run takes about 7 minutes, the base built from the compiler cache.
set -euo pipefail
cd "$(dirname "$0")/.."
repo=$(pwd)

usage() {
  echo "usage:" >&2
  sed -n '/^#   scripts/,/^#                                \[--jobs/p' "$0" | sed 's/^#//' >&2
  exit 2
}

keep=0
only=""
scratch=""
jobs=""
base_ref=""
while [ $# -gt 0 ]; do
  case $1 in
    --keep) keep=1 ;;
    --only) [ $# -ge 2 ] || usage; only=$2; shift ;;
    --scratch) [ $# -ge 2 ] || usage; scratch=$2; shift ;;
    --jobs) [ $# -ge 2 ] || usage; jobs=$2; shift ;;
    -h | --help) usage ;;
    -*) echo "compare-behaviour: unknown option $1" >&2; usage ;;
    *) [ -z "$base_ref" ] || usage; base_ref=$1 ;;
  esac
  shift
done
[ -n "$base_ref" ] || usage
for c in ${only//,/ }; do
  case $c in
    demo-set | trace | render | video | bench) ;;
    *) echo "compare-behaviour: unknown case '$c' (demo-set, trace, render, video, bench)" >&2; exit 2 ;;
  esac
done
wanted() { [ -z "$only" ] || [[ ",$only," == *",$1,"* ]]; }

base_commit=$(git rev-parse --verify --quiet "$base_ref^{commit}") \
  || { echo "compare-behaviour: $base_ref is not a commit" >&2; exit 2; }
for tool in Xvfb xdotool ffmpeg ffprobe python3 git cmake ninja; do
  command -v "$tool" >/dev/null || { echo "compare-behaviour: $tool is missing (scripts/deps.sh)" >&2; exit 2; }
done

start_time=$(date +%s)
own_scratch=0
if [ -z "$scratch" ]; then
  scratch=$(mktemp -d "${TMPDIR:-/tmp}/compare-behaviour.XXXXXX")
  own_scratch=1
fi
mkdir -p "$scratch"
scratch=$(cd "$scratch" && pwd)
out=$scratch/out
rm -rf "$out"
mkdir -p "$out"
base_src=$scratch/base

cleanup() {
  local status=$?
  if [ "$keep" = 1 ]; then
    echo "kept: $scratch"
  elif [ "$own_scratch" = 1 ]; then
    git worktree remove --force "$base_src" >/dev/null 2>&1 || true
    rm -rf "$scratch"
    git worktree prune
  else
    rm -rf "$out"
  fi
  exit "$status"
}
trap cleanup EXIT
trap 'exit 130' INT TERM

failures=0
pass() { echo "PASS $*"; }
fail() {
  echo "FAIL $*"
  failures=$((failures + 1))
}

# --- Builds -------------------------------------------------------------------

new_build=$(cd "${BUILD_DIR:-build}" 2>/dev/null && pwd || echo "$repo/${BUILD_DIR:-build}")
build_type=RelWithDebInfo
if [ -f "$new_build/CMakeCache.txt" ]; then
  cached=$(sed -n 's/^CMAKE_BUILD_TYPE:[A-Z]*=//p' "$new_build/CMakeCache.txt")
  [ -n "$cached" ] && build_type=$cached
fi
launcher=()
command -v ccache >/dev/null && launcher=(-DCMAKE_CXX_COMPILER_LAUNCHER=ccache -DCMAKE_C_COMPILER_LAUNCHER=ccache)

if [ -d "$base_src" ] && [ "$(git -C "$base_src" rev-parse HEAD 2>/dev/null)" != "$base_commit" ]; then
  git worktree remove --force "$base_src" >/dev/null 2>&1 || rm -rf "$base_src"
  git worktree prune
fi
if [ ! -d "$base_src" ]; then
  git worktree add --detach "$base_src" "$base_commit" >/dev/null 2>&1 \
    || { echo "compare-behaviour: git worktree add $base_commit failed" >&2; exit 2; }
fi

# Configures (when needed) and builds the targets the cases use; a target
# the tree does not have (an older commit's benchmarks) is left out.
build_tree() {
  local src=$1 dir=$2 name=$3 log=$out/build-$3.log
  shift 3
  if [ ! -f "$dir/build.ninja" ]; then
    cmake -S "$src" -B "$dir" -G Ninja -DCMAKE_BUILD_TYPE="$build_type" "${launcher[@]}" >"$log" 2>&1 \
      || { cat "$log" >&2; echo "compare-behaviour: configuring $name failed ($log)" >&2; exit 2; }
  fi
  local known targets=()
  known=$(ninja -C "$dir" -t targets all 2>/dev/null | sed -n 's/^\([^:/]*\): phony$/\1/p')
  for t in "$@"; do grep -qx "$t" <<<"$known" && targets+=("$t"); done
  cmake --build "$dir" --target "${targets[@]}" ${jobs:+-j "$jobs"} >>"$log" 2>&1 \
    || { tail -30 "$log" >&2; echo "compare-behaviour: building $name failed ($log)" >&2; exit 2; }
}

targets=(orvshow orvshow-render orvshow-video orvshow-inspect mkdemo mkmediaset)
wanted bench && targets+=(bench_show bench_user_wait)
echo "building base $(git log -1 --format='%h %s' "$base_commit" | cut -c1-70) in $base_src/build"
build_tree "$base_src" "$base_src/build" base "${targets[@]}"
echo "building the working tree in $new_build"
build_tree "$repo" "$new_build" new "${targets[@]}"
echo "builds ready after $(($(date +%s) - start_time)) s ($build_type)"

# A program of a build folder, by name; empty when it was not built.
program() { find "$1" -type f -name "$2" -perm -u+x -not -path '*/CMakeFiles/*' 2>/dev/null | head -1; }
for b in base new; do
  dir=$new_build
  [ "$b" = base ] && dir=$base_src/build
  for p in orvshow orvshow-render orvshow-video orvshow-inspect mkdemo bench_show bench_user_wait; do
    declare "bin_${b}_${p//-/_}=$(program "$dir" "$p")"
  done
done
mkmediaset=$(program "$new_build" mkmediaset)
for p in bin_base_orvshow bin_base_orvshow_render bin_base_orvshow_video bin_base_mkdemo \
  bin_new_orvshow bin_new_orvshow_render bin_new_orvshow_video bin_new_orvshow_inspect \
  bin_new_mkdemo mkmediaset; do
  [ -n "${!p}" ] || { echo "compare-behaviour: no ${p#bin_} was built" >&2; exit 2; }
done

# --- The sets -----------------------------------------------------------------

sets=$out/sets
mkdir -p "$sets"
"$bin_new_mkdemo" "$repo/data/demo" "$sets/demo" >/dev/null
"$mkmediaset" "$repo/data/demo" "$sets/media" >/dev/null

if wanted demo-set; then
  "$bin_base_mkdemo" "$base_src/data/demo" "$sets/demo-base" >/dev/null
  differing=$(diff -rq "$sets/demo-base" "$sets/demo" 2>&1 | sed "s|$sets/||g" | head -5 || true)
  files=$(find "$sets/demo" -type f | wc -l)
  if [ -z "$differing" ]; then
    pass "demo-set: mkdemo writes the same $files files"
  else
    fail "demo-set: the demo sets differ: ${differing//$'\n'/; }"
  fi
fi

# --- Viewer traces ------------------------------------------------------------

isolate() {  # a home of its own for one run
  local home=$1
  mkdir -p "$home/config" "$home/runtime" "$home/tmp"
  chmod 700 "$home/runtime"
  export HOME=$home XDG_CONFIG_HOME=$home/config XDG_RUNTIME_DIR=$home/runtime TMPDIR=$home/tmp
}
export GST_PLUGIN_FEATURE_RANK="pulsesink:NONE,alsasink:NONE,oss4sink:NONE,osssink:NONE,jackaudiosink:NONE,openalsink:NONE,pipewiresink:NONE"
unset XAUTHORITY SESSION_MANAGER DBUS_SESSION_BUS_ADDRESS

# Runs one key sequence: viewer binary, set, QuickResponse, sequence, run folder.
# Writes trace.jsonl and status (the viewer's exit status, or "hung").
drive() {
  local viewer=$1 set=$2 quick=$3 sequence=$4 run=$5
  mkdir -p "$run"
  cp -a "$set" "$run/set"
  printf 'QuickResponse=%s\r\n' "$quick" >>"$run/set/orvShow.ini"
  echo "did not run" >"$run/status"
  (
    # The display, its window manager and the viewer end with this run.
    pids=()
    trap 'for p in "${pids[@]}"; do kill "$p" 2>/dev/null || true; done' EXIT
    isolate "$run/home"
    export QT_QPA_PLATFORM=xcb
    # A display of its own; Xvfb names the free display it took.
    Xvfb -displayfd 3 -screen 0 1024x768x24 -nolisten tcp -ardelay 660 -arinterval 40 \
      3>"$run/display" >"$run/xvfb.log" 2>&1 &
    pids+=($!)
    local i
    for i in $(seq 200); do grep -q . "$run/display" 2>/dev/null && break; sleep 0.05; done
    export DISPLAY=:$(tr -d '\n' <"$run/display")
    if command -v openbox >/dev/null; then
      openbox >"$run/openbox.log" 2>&1 &
      pids+=($!)
      sleep 0.5
    fi
    (cd "$run/set" && ORVSHOW_TRACE=$run/trace.jsonl exec "$viewer" </dev/null >"$run/viewer.log" 2>&1) &
    local viewer_pid=$!
    pids+=("$viewer_pid")
    local window
    window=$(timeout 20 xdotool search --sync --onlyvisible --name "Slideshow Viewer" | head -1) || true
    if [ -z "$window" ]; then
      echo "no panel" >"$run/status"
      exit 0
    fi
    sleep 0.3
    xdotool windowfocus --sync "$window" || { echo "panel not focused" >"$run/status"; exit 0; }
    key() { xdotool key --clearmodifiers "$1"; }
    pause() { sleep "$1"; }
    key space  # Start: the focus rests on it
    pause 1
    case $sequence in
      play)
        for i in $(seq 1200); do
          tail -1 "$run/trace.jsonl" 2>/dev/null | grep -q '"mode":1' && break
          sleep 0.1
        done
        pause 0.5
        ;;
      keys)
        for k in space Right Right Left g Escape; do
          key "$k"
          pause 0.5
        done
        ;;
      fullscreen)
        for k in f ctrl+f f Right; do
          key "$k"
          pause 0.5
        done
        pause 0.5
        key Escape
        pause 0.5
        ;;
      held)
        xdotool keydown Right
        pause 1.5
        xdotool keyup Right
        pause 1
        key Escape
        pause 0.5
        ;;
    esac
    key Escape  # in the panel: the viewer ends
    for i in $(seq 100); do kill -0 "$viewer_pid" 2>/dev/null || break; sleep 0.1; done
    if kill -0 "$viewer_pid" 2>/dev/null; then
      echo "hung" >"$run/status"
    else
      wait "$viewer_pid" && echo 0 >"$run/status" || echo $? >"$run/status"
    fi
  ) || true
  touch "$run/trace.jsonl"
}

# Compares the traces of runs of the two builds: BASE NEW [BASE2 NEW2].
# Prints the reason and figures; status 0 when they agree, 1 when their
# lines differ, 3 when only a timer-driven interval is off by more than the
# bound (for every pairing of base and new runs given).
compare_traces() {
  python3 - "$@" <<'PY'
import json, sys

BOUND_MS = 5

def read(path):
    lines = []
    with open(path) as f:
        for n, text in enumerate(f, 1):
            text = text.strip()
            if not text:
                continue
            try:
                lines.append(json.loads(text))
            except ValueError as e:
                print(f"{path}:{n}: not a JSON line ({e})")
                sys.exit(1)
    return lines

def same_lines(base, new):
    """None when the lines agree in every field but t; else why not."""
    for i, (a, b) in enumerate(zip(base, new)):
        a2 = {k: v for k, v in a.items() if k != "t"}
        b2 = {k: v for k, v in b.items() if k != "t"}
        if a2 != b2:
            fields = sorted(k for k in set(a2) | set(b2) if a2.get(k) != b2.get(k))
            return (f"line {i + 1} differs in {', '.join(fields)}: base "
                    + ", ".join(f"{k}={a2.get(k)}" for k in fields)
                    + "; new " + ", ".join(f"{k}={b2.get(k)}" for k in fields))
    if len(base) != len(new):
        longer, which = (base, "base") if len(base) > len(new) else (new, "new")
        extra = longer[min(len(base), len(new))]
        return (f"{len(base)} lines against {len(new)}; the {which} build goes on with "
                f"{json.dumps(extra)}")
    return None

def interval(lines, i):
    return lines[i]["t"] - lines[i - 1]["t"]

runs = [read(p) for p in sys.argv[1:]]
bases, news = runs[0::2], runs[1::2]
base = bases[0]
if not base:
    print("the base build wrote no trace line")
    sys.exit(1)
for b, n in zip(bases, news):
    why = same_lines(b, n) or same_lines(base, b)
    if why:
        print(why)
        sys.exit(1)
steps = sum(1 for l in base if "mode" in l)
dt = max(abs(a["t"] - b["t"]) for a, b in zip(base, news[0]))
# An interval that ends at a step line is the show's own (a display time, a
# transition, a key's deferral, a picture's decoding) unless the line before
# is a step whose timer was off (a medium's end or an event decided it) or
# the step starts a film (its line is written once the backend has loaded it).
timed, media = [], []
for i in range(1, len(base)):
    if "mode" in base[i]:
        before = base[i - 1]
        by_medium = ("mode" in before and not (before["timer_enabled"] and before["timer_interval"] > 0)
                     or "V" in base[i]["rcattribute"])
        (media if by_medium else timed).append(i)
def off(i):
    return min(abs(interval(b, i) - interval(n, i)) for b in bases for n in news)
worst = max(timed, key=off, default=None)
worst_off = off(worst) if worst is not None else 0
media_off = max((abs(interval(base, i) - interval(news[0], i)) for i in media), default=0)
figures = (f"{len(base)} lines ({steps} steps, {len(base) - steps} keys), max |dt| {dt} ms, "
           f"timer-driven intervals ({len(timed)}) max |d| {worst_off} ms, "
           f"media-driven ({len(media)}) max |d| {media_off} ms")
if len(bases) > 1:
    figures += f" (best of {len(bases)} runs each)"
if worst_off > BOUND_MS:
    print(f"{figures}: the interval before line {worst + 1} is "
          f"{'/'.join(str(interval(b, worst)) for b in bases)} ms in base, "
          f"{'/'.join(str(interval(n, worst)) for n in news)} ms in new (bound {BOUND_MS} ms)")
    sys.exit(3)
print(figures)
PY
}

if wanted trace; then
  for set in demo media; do
    for sequence in play keys fullscreen held; do
      for quick in No Yes; do
        timing=default
        [ "$quick" = Yes ] && timing=quick
        name="trace $set $sequence $timing"
        runs=$out/trace/$set-$sequence-$timing
        drive "$bin_base_orvshow" "$sets/$set" "$quick" "$sequence" "$runs/base"
        drive "$bin_new_orvshow" "$sets/$set" "$quick" "$sequence" "$runs/new"
        status_base=$(cat "$runs/base/status") status_new=$(cat "$runs/new/status")
        if [ "$status_base" != 0 ] || [ "$status_new" != "$status_base" ]; then
          fail "$name: viewer ended with $status_base (base) and $status_new (new)"
        else
          status=0
          verdict=$(compare_traces "$runs/base/trace.jsonl" "$runs/new/trace.jsonl") || status=$?
          if [ "$status" = 3 ]; then
            # Only a time is off: once more with both builds, so that a
            # moment of load on the machine is not taken for the program's.
            drive "$bin_base_orvshow" "$sets/$set" "$quick" "$sequence" "$runs/base2"
            drive "$bin_new_orvshow" "$sets/$set" "$quick" "$sequence" "$runs/new2"
            status=0
            verdict=$(compare_traces "$runs/base/trace.jsonl" "$runs/new/trace.jsonl" \
              "$runs/base2/trace.jsonl" "$runs/new2/trace.jsonl") || status=$?
          fi
          if [ "$status" = 0 ]; then pass "$name: $verdict"; else fail "$name: $verdict"; fi
        fi
      done
    done
  done
fi

# --- Rendered frames ----------------------------------------------------------

# The decoded pixels of a PNG as "WxH sha256".
pixels() {
  local size
  size=$(ffprobe -v error -select_streams v:0 -show_entries stream=width,height -of csv=s=x:p=0 "$1")
  echo "$size $(ffmpeg -nostdin -v error -i "$1" -f rawvideo -pix_fmt rgba - | sha256sum | cut -c1-64)"
}

# How many pixels of two PNGs of one size differ.
differing_pixels() {
  ffmpeg -nostdin -v error -i "$1" -f rawvideo -pix_fmt rgba "$1.rgba"
  ffmpeg -nostdin -v error -i "$2" -f rawvideo -pix_fmt rgba "$2.rgba"
  python3 - "$1.rgba" "$2.rgba" <<'PY'
import sys
a, b = (open(p, "rb").read() for p in sys.argv[1:3])
print(sum(1 for i in range(0, len(a), 4) if a[i:i + 4] != b[i:i + 4]))
PY
}

if wanted render; then
  renders=$out/render
  mkdir -p "$renders"
  cp -a "$sets/demo" "$renders/set-base"
  cp -a "$sets/demo" "$renders/set-new"
  # Every show of the demo set and the count of its playing frames.
  listing=$("$bin_new_orvshow_inspect" "$sets/demo" 2>/dev/null | python3 -c '
import json, sys
for s in json.load(sys.stdin)["shows"]:
    print(s["idshow"], sum(1 for f in s["frames"] if f["showon"] and f["position"] > 0))')
  mapfile -t shows <<<"$listing"
  for entry in "${shows[@]}"; do
    read -r show count <<<"$entry"
    differing=()
    for frame in $(seq "$count"); do
      for b in base new; do
        bin=bin_${b}_orvshow_render
        status=0
        (isolate "$renders/home-$b" && "${!bin}" "$renders/set-$b" --show "$show" --frame "$frame" \
          --out "$renders/$b-$show-$frame.png") </dev/null >"$renders/$b-$show-$frame.log" 2>&1 || status=$?
        [ "$status" = 0 ] || echo "status $status" >>"$renders/$b-$show-$frame.log"
      done
      a=$renders/base-$show-$frame.png b=$renders/new-$show-$frame.png
      if [ ! -s "$a" ] || [ ! -s "$b" ]; then
        differing+=("frame $frame not rendered ($(tail -1 "$renders/base-$show-$frame.log" 2>/dev/null) / $(tail -1 "$renders/new-$show-$frame.log" 2>/dev/null))")
      elif ! cmp -s "$a" "$b"; then
        pa=$(pixels "$a") pb=$(pixels "$b")
        if [ "$pa" != "$pb" ]; then
          if [ "${pa%% *}" = "${pb%% *}" ]; then
            differing+=("frame $frame (${pa%% *}): $(differing_pixels "$a" "$b") pixels differ")
          else
            differing+=("frame $frame: ${pa%% *} base, ${pb%% *} new")
          fi
        fi
      fi
    done
    if [ ${#differing[@]} -eq 0 ]; then
      pass "render demo show $show: $count frames, the same pixels"
    else
      fail "render demo show $show: $(IFS=';'; echo "${differing[*]}")"
    fi
  done
fi

# --- Video export -------------------------------------------------------------

if wanted video; then
  videos=$out/video
  mkdir -p "$videos"
  first_show=$("$bin_new_orvshow_inspect" "$sets/demo" 2>/dev/null \
    | python3 -c 'import json, sys; print(json.load(sys.stdin)["shows"][0]["idshow"])')
  ok=1
  for b in base new; do
    cp -a "$sets/demo" "$videos/set-$b"
    bin=bin_${b}_orvshow_video
    status=0
    (isolate "$videos/home-$b" && "${!bin}" "$videos/set-$b" --show "$first_show" --size 640x360 \
      --quiet --out "$videos/$b.mp4") </dev/null >"$videos/$b.log" 2>&1 || status=$?
    [ "$status" = 0 ] || { ok=0; fail "video demo show $first_show: the $b export ended with $status: $(tail -1 "$videos/$b.log")"; }
  done
  if [ "$ok" = 1 ]; then
    frames() { ffprobe -v error -count_frames -select_streams v:0 -show_entries stream=nb_read_frames -of csv=p=0 "$1"; }
    frames_base=$(frames "$videos/base.mp4") frames_new=$(frames "$videos/new.mp4")
    ffmpeg -nostdin -v error -i "$videos/new.mp4" -i "$videos/base.mp4" \
      -lavfi "[0:v][1:v]psnr=stats_file=$videos/psnr.txt" -f null - 2>"$videos/psnr.log" || true
    verdict=$(python3 - "$videos/psnr.txt" "$frames_base" "$frames_new" <<'PY'
import re, sys
values = []
for line in open(sys.argv[1]):
    m = re.search(r"psnr_avg:(\S+)", line)
    if m:
        values.append(float("inf") if m.group(1) == "inf" else float(m.group(1)))
base, new = int(sys.argv[2]), int(sys.argv[3])
if not values:
    print(f"no frame compared ({base} frames base, {new} new)")
    sys.exit(1)
finite = [v for v in values if v != float("inf")]
low = min(values)
mean = sum(finite) / len(finite) if finite else float("inf")
fmt = lambda v: "inf (identical)" if v == float("inf") else f"{v:.2f} dB"
figures = (f"{base} frames base, {new} new, {len(values) - len(finite)} identical; PSNR min "
           f"{fmt(low)}, mean {fmt(mean)} over the {len(finite)} that differ")
if base != new or len(values) != base:
    print(f"frame counts differ: {figures}")
    sys.exit(1)
if low < 45:
    worst = values.index(low) + 1
    print(f"frame {worst} under 45 dB: {figures}")
    sys.exit(1)
print(figures)
PY
    ) && pass "video demo show $first_show 640x360: $verdict" || fail "video demo show $first_show 640x360: $verdict"
  fi
fi

# --- Benchmarks (figures only) ------------------------------------------------

side_by_side() {
  python3 - "$1" "$2" <<'PY'
import sys
a = open(sys.argv[1]).read().splitlines()
b = open(sys.argv[2]).read().splitlines()
# Short lines side by side; a long line once when both builds print it,
# else each on its own line.
width = max([len(l) for l in a if len(l) <= 72] + [4])
print(f"    {'base':<{width}} | new")
for i in range(max(len(a), len(b))):
    left = a[i] if i < len(a) else ""
    right = b[i] if i < len(b) else ""
    if len(left) <= width and len(right) <= 72:
        print(f"    {left:<{width}} | {right}".rstrip())
    elif left == right:
        print(f"    {left}")
    else:
        print(f"    base: {left}\n    new:  {right}")
PY
}

if wanted bench; then
  benches=$out/bench
  mkdir -p "$benches"
  for bench in bench_show bench_user_wait; do
    for b in base new; do
      bin=bin_${b}_${bench}
      if [ -z "${!bin}" ]; then
        echo "(not built in this tree)" >"$benches/$bench-$b.txt"
        continue
      fi
      args=()
      [ "$bench" = bench_user_wait ] && args=(--runs 1)
      (isolate "$benches/home-$b" && "${!bin}" "${args[@]}") </dev/null >"$benches/$bench-$b.txt" 2>&1 \
        || echo "(ended with status $?)" >>"$benches/$bench-$b.txt"
    done
    echo "FIGURES $bench${args[*]:+ ${args[*]}}:"
    side_by_side "$benches/$bench-base.txt" "$benches/$bench-new.txt"
  done
fi

echo "compare-behaviour: $failures case(s) differ; $(($(date +%s) - start_time)) s in all"
[ "$failures" = 0 ]

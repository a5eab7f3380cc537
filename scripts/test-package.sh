#!/usr/bin/env bash
# Builds the Debian package from an existing build folder, checks it with
# lintian (an error fails, warnings are listed), installs it with apt-get,
# then checks the installed program from the installed files only:
# versions, the inspector on a demo set made by the installed mkdemo, the
# desktop entry and AppStream metadata (the same id, every binary
# provided), the manual pages (compressed, the viewer's with its KEYS and
# FILES), and, on a virtual
# display, that opening a set's slideshow.ssv the desktop's way (gio open)
# starts the installed viewer on that set with its first show chosen.
#
#   scripts/test-package.sh            (build folder: build, or $BUILD_DIR)
#
# Installs the package system-wide (through sudo when not root); the viewer
# it starts is ended before the script ends.
set -euo pipefail
cd "$(dirname "$0")/.."
BUILD_DIR=$(cd "${BUILD_DIR:-build}" && pwd)
SUDO=""
[ "$(id -u)" -eq 0 ] || SUDO="sudo"
start=$(date +%s)

step() { echo "== test-package: $*"; }
fail() { echo "test-package: FAILED: $*" >&2; exit 1; }

work=$(mktemp -d)
display_pid=""
viewer_pid=""
cleanup() {
  [ -n "$viewer_pid" ] && kill "$viewer_pid" 2>/dev/null && wait "$viewer_pid" 2>/dev/null
  [ -n "$display_pid" ] && kill "$display_pid" 2>/dev/null
  rm -rf "$work"
}
trap cleanup EXIT

# What this script needs beyond the build's packages.
scripts/deps.sh lintian

step "cpack -G DEB"
rm -f "$BUILD_DIR"/orvshow_*.deb
(cd "$BUILD_DIR" && cpack -G DEB >"$work/cpack.log") || { cat "$work/cpack.log"; fail "cpack"; }
deb=$(ls "$BUILD_DIR"/orvshow_*_amd64.deb)
version=$(dpkg-deb -f "$deb" Version)
[ "$(basename "$deb")" = "orvshow_${version}_amd64.deb" ] || fail "package file name $(basename "$deb")"

step "lintian"
# An error fails; warnings and informational tags are listed.
lintian --fail-on error --display-info "$deb" >"$work/lintian.log" 2>&1 \
  || { cat "$work/lintian.log"; fail "lintian reports errors"; }
grep -E '^[EWI]: ' "$work/lintian.log" || echo "no lintian tags"

step "apt-get install $(basename "$deb")"
DEBIAN_FRONTEND=noninteractive $SUDO apt-get install -y -qq --reinstall "$deb" >"$work/apt.log" 2>&1 \
  || { cat "$work/apt.log"; fail "apt-get install"; }

# From here on only what the package installed is used: absolute paths into
# /usr, nothing of the build folder.
bin=/usr/bin
programs="orvshow orvshow-inspect orvshow-render orvshow-video xbdump mkdemo"
for program in $programs; do
  [ "$(dpkg -S "$bin/$program" 2>/dev/null | cut -d: -f1)" = orvshow ] || fail "$bin/$program is not from the package"
done

step "versions"
for program in $programs; do
  got=$("$bin/$program" --version)
  [ "$got" = "$program $version" ] || fail "$program --version printed '$got'"
done

step "mkdemo and orvshow-inspect"
set_dir="$work/Demo set"
"$bin/mkdemo" "$set_dir" >/dev/null
"$bin/orvshow-inspect" "$set_dir" >"$work/report.json" || fail "orvshow-inspect status $?"
# The first show's first frame, and the first frames of the other shows.
read -r first_recno first_name other_recnos < <(python3 - "$work/report.json" <<'EOF'
import json, sys
report = json.load(open(sys.argv[1]))
shows = [s for s in report["shows"] if s["frames"]]
assert report["opened"] and len(shows) >= 2, "the demo set has at least two shows with frames"
others = [str(s["frames"][0]["recno"]) for s in shows[1:]]
print(shows[0]["frames"][0]["recno"], shows[0]["name"].replace(" ", "_"), ",".join(others))
EOF
)
case ",$other_recnos," in *",$first_recno,"*) fail "the first show's first frame does not tell the shows apart" ;; esac
echo "first show: $first_name, its first frame record $first_recno (other shows start at $other_recnos)"

step "desktop-file-validate, appstreamcli validate, man"
app_id=org.orvshow.orvshow
metainfo=/usr/share/metainfo/$app_id.metainfo.xml
desktop-file-validate "/usr/share/applications/$app_id.desktop"
appstreamcli validate --no-net "$metainfo" >/dev/null || appstreamcli validate --no-net "$metainfo"
# The desktop entry's id is the AppStream id, and every binary is provided.
python3 - "$metainfo" "$app_id" $programs <<'EOF' || fail "the AppStream metadata"
import sys, xml.etree.ElementTree as et
root = et.parse(sys.argv[1]).getroot()
app_id, programs = sys.argv[2], sys.argv[3:]
assert root.findtext("id") == app_id, "id " + str(root.findtext("id"))
launchable = root.findtext("launchable[@type='desktop-id']")
assert launchable == app_id + ".desktop", "launchable " + str(launchable)
provided = sorted(b.text for b in root.iter("binary"))
assert provided == sorted(programs), "provides " + " ".join(provided)
EOF
for page in $programs; do
  [ -f "/usr/share/man/man1/$page.1.gz" ] || fail "no compressed manual page of $page"
  MANWIDTH=80 man -P cat "$page" 2>/dev/null | grep -q "^SYNOPSIS\|^NAME" || fail "man $page does not render"
  dpkg-deb -f "$deb" Description | grep -q "$page" || fail "the package's description does not name $page"
done
MANWIDTH=80 man -P cat orvshow >"$work/orvshow.man" 2>/dev/null
grep -q "orvshow \[--quick\] \[DEBUG\] \[FOLDER | FILE.ssv\]" "$work/orvshow.man" || fail "man orvshow lacks the synopsis"
for section in KEYS FILES; do
  grep -q "^$section\$" "$work/orvshow.man" || fail "man orvshow has no $section section"
done
for file in orvShow.ini OrvSS.log; do
  sed -n '/^FILES$/,/^[A-Z]/p' "$work/orvshow.man" | grep -q "$file" || fail "man orvshow's FILES do not name $file"
done
content_type=$(gio info -a standard::content-type "$set_dir/slideshow.ssv" | sed -n 's/.*content-type: //p')
[ "$content_type" = application/x-orvshow-slideshow ] || fail "slideshow.ssv has the type '$content_type'"

step "gio open slideshow.ssv on a virtual display"
Xvfb -displayfd 1 -screen 0 1024x768x24 -nolisten tcp >"$work/display" 2>"$work/xvfb.log" &
display_pid=$!
for _ in $(seq 100); do [ -s "$work/display" ] && break; sleep 0.1; done
[ -s "$work/display" ] || fail "Xvfb did not start"
export DISPLAY=":$(head -1 "$work/display")"
unset QT_QPA_PLATFORM WAYLAND_DISPLAY XAUTHORITY
# A user of their own: no earlier choice of application for the type.
export HOME="$work/home" XDG_CONFIG_HOME="$work/home/.config" XDG_DATA_HOME="$work/home/.local/share"
mkdir -p "$XDG_CONFIG_HOME" "$XDG_DATA_HOME"
export ORVSHOW_TRACE="$work/trace.jsonl"
launched=$(date +%s%N)
(cd "$work" && timeout 30 gio open "$set_dir/slideshow.ssv") || fail "gio open"
window=$(timeout 60 xdotool search --sync --onlyvisible --name "Slideshow Viewer" | head -1) \
  || fail "no viewer window appeared"
viewer_pid=$(xdotool getwindowpid "$window")
[ "$(readlink "/proc/$viewer_pid/exe")" = "$bin/orvshow" ] || fail "the window is not the installed viewer's"
[ "$(readlink "/proc/$viewer_pid/cwd")" = "$(cd "$set_dir" && pwd -P)" ] || fail "the viewer is not in the set's folder"
echo "window $window of $bin/orvshow (pid $viewer_pid) after $(( ($(date +%s%N) - launched) / 1000000 )) ms"
# Start rests on the chosen show: the space bar plays it; its first step is
# the first frame of the set's first show.
[ ! -s "$ORVSHOW_TRACE" ] || fail "something played before Start"
xdotool windowfocus --sync "$window"
xdotool key --clearmodifiers space
for _ in $(seq 200); do [ -s "$ORVSHOW_TRACE" ] && break; sleep 0.05; done
line=$(head -1 "$ORVSHOW_TRACE" 2>/dev/null) || true
[ -n "$line" ] || fail "Start played nothing"
echo "first step: $line"
echo "$line" | grep -q "\"recno\":$first_recno[,}]" || fail "the first step is not the first show's first frame"
echo "$line" | grep -q '"mode":0' || fail "the first step is not in show mode"
kill "$viewer_pid"
wait_end=0
while kill -0 "$viewer_pid" 2>/dev/null && [ $wait_end -lt 100 ]; do sleep 0.1; wait_end=$((wait_end + 1)); done
kill -0 "$viewer_pid" 2>/dev/null && kill -9 "$viewer_pid"
viewer_pid=""

step "passed in $(( $(date +%s) - start )) s"

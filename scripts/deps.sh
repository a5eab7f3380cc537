#!/usr/bin/env bash
# Installs the Debian packages the build and the tests need, only those that are missing.
# With arguments, installs those packages instead (other scripts name their own).
set -euo pipefail

packages=(
  build-essential cmake ninja-build pkg-config git
  libgtest-dev googletest
  clang libclang-rt-14-dev
  qt6-base-dev qt6-multimedia-dev libqt6multimediawidgets6 qt6-image-formats-plugins
  libgl-dev
  gstreamer1.0-plugins-base gstreamer1.0-plugins-good gstreamer1.0-plugins-bad
  gstreamer1.0-plugins-ugly gstreamer1.0-libav gstreamer1.0-alsa timgm6mb-soundfont
  libgstreamer1.0-dev libgstreamer-plugins-base1.0-dev ffmpeg
  python3-dbfread python3-dbf
  xvfb xauth xdotool x11-utils openbox
  qt6-translations-l10n
  help2man dpkg-dev file desktop-file-utils appstream shared-mime-info libglib2.0-bin man-db
)

if [ $# -gt 0 ]; then packages=("$@"); fi

missing=()
for p in "${packages[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
done

if [ ${#missing[@]} -gt 0 ]; then
  echo "Installing: ${missing[*]}"
  SUDO=""
  [ "$(id -u)" -eq 0 ] || SUDO="sudo"
  $SUDO apt-get update -qq
  DEBIAN_FRONTEND=noninteractive $SUDO apt-get install -y -qq --no-install-recommends "${missing[@]}"
fi

#!/usr/bin/env bash
# Installs what is missing, builds, writes the demo show set and starts the
# viewer with the demo set as its home folder. Arguments go to orvshow
# (e.g. DEBUG).
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/deps.sh
scripts/build.sh
BUILD_DIR=${BUILD_DIR:-build}
DEMO="$BUILD_DIR/demo"
"$BUILD_DIR/tools/mkdemo/mkdemo" data/demo "$DEMO"
cd "$DEMO"
exec "../src/orvshow/orvshow" "$@"

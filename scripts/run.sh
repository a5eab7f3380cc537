#!/usr/bin/env bash
# Installs what is missing, builds and starts the program on the bundled sample.
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/deps.sh
scripts/build.sh
# Until the viewer exists this prints the bundled sample table.
exec build/tools/xbdump/xbdump data/sample/family.dbf

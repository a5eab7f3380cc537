#!/usr/bin/env bash
# Configures and builds into build/ (or $BUILD_DIR) with Ninja.
set -euo pipefail
cd "$(dirname "$0")/.."
BUILD_DIR=${BUILD_DIR:-build}
# ORV_WERROR=ON (CI) makes every compiler warning an error.
cmake -S . -B "$BUILD_DIR" -G Ninja -DCMAKE_BUILD_TYPE=${BUILD_TYPE:-RelWithDebInfo} \
  ${ORV_WERROR:+-DORV_WERROR=$ORV_WERROR} "$@" >/dev/null
cmake --build "$BUILD_DIR"

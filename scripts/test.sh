#!/usr/bin/env bash
# Builds everything and runs every test, headless.
set -euo pipefail
top=$(cd "$(dirname "$0")/.." && pwd)
build=${VESK_BUILD_DIR:-$top/build}
"$top/scripts/build.sh"
cd "$build"
QT_QPA_PLATFORM=offscreen ctest --output-on-failure --parallel "$(nproc)" --timeout 300

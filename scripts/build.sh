#!/usr/bin/env bash
# Configures and builds the project into build/ (or $VESK_BUILD_DIR).
# VESK_SANITIZE=ON builds it under AddressSanitizer and UndefinedBehaviorSanitizer.
set -euo pipefail
top=$(cd "$(dirname "$0")/.." && pwd)
build=${VESK_BUILD_DIR:-$top/build}
"$top/scripts/setup-debian.sh"
cmake -S "$top" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DVESK_SANITIZE="${VESK_SANITIZE:-OFF}" >/dev/null
cmake --build "$build" --parallel

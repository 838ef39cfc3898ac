#!/usr/bin/env bash
# Builds everything and runs every test, headless. With VESK_SANITIZE=ON the
# build (in build-asan/ unless $VESK_BUILD_DIR says otherwise) and the tests
# run under AddressSanitizer and UndefinedBehaviorSanitizer: a memory error,
# undefined behaviour or a leak fails the test it happens in.
set -euo pipefail
top=$(cd "$(dirname "$0")/.." && pwd)
if [ "${VESK_SANITIZE:-OFF}" = ON ]; then
  export VESK_BUILD_DIR=${VESK_BUILD_DIR:-$top/build-asan}
fi
build=${VESK_BUILD_DIR:-$top/build}
"$top/scripts/build.sh"
cd "$build"
QT_QPA_PLATFORM=offscreen ctest --output-on-failure --parallel "$(nproc)" --timeout 300

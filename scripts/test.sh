#!/usr/bin/env bash
# Builds everything and runs the whole test suite.
# QM_SANITIZE=1 does both under AddressSanitizer and UBSan (build-sanitize/).
# QM_JOBS=N builds and tests N at a time (default: every core).
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
"$root/scripts/build.sh"
build="${QM_BUILD_DIR:-$root/build}"
if [ "${QM_SANITIZE:-0}" = 1 ]; then
    build="${QM_BUILD_DIR:-$root/build-sanitize}"
    source "$root/scripts/sanitizer-env.sh"
fi
ctest --test-dir "$build" --output-on-failure -j "${QM_JOBS:-$(nproc)}" "$@"

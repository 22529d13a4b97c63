#!/usr/bin/env bash
# Configures and builds into build/ (or $QM_BUILD_DIR); arguments are passed to CMake's configure.
# QM_SANITIZE=1 builds with AddressSanitizer and UBSan instead, into build-sanitize/.
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
"$root/scripts/deps.sh"
sanitize=(-DQM_SANITIZE=OFF)
default_build="$root/build"
if [ "${QM_SANITIZE:-0}" = 1 ]; then
    # No benchmarks: under the sanitizers they would time the sanitizers.
    sanitize=(-DQM_SANITIZE=ON -DQM_BUILD_BENCH=OFF)
    default_build="$root/build-sanitize"
    source "$root/scripts/sanitizer-env.sh"
fi
build="${QM_BUILD_DIR:-$default_build}"
if [ -z "${JAVA_HOME:-}" ]; then
    javac_path="$(readlink -f "$(command -v javac)")"
    export JAVA_HOME="${javac_path%/bin/javac}"
fi
cmake -S "$root" -B "$build" -DCMAKE_BUILD_TYPE="${QM_BUILD_TYPE:-RelWithDebInfo}" \
    "${sanitize[@]}" "$@" >/dev/null
cmake --build "$build" -j "${QM_JOBS:-$(nproc)}"

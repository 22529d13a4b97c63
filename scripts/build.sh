#!/usr/bin/env bash
# Configures and builds into build/ (or $QM_BUILD_DIR); arguments are passed to CMake's configure.
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
"$root/scripts/deps.sh"
build="${QM_BUILD_DIR:-$root/build}"
if [ -z "${JAVA_HOME:-}" ]; then
    javac_path="$(readlink -f "$(command -v javac)")"
    export JAVA_HOME="${javac_path%/bin/javac}"
fi
cmake -S "$root" -B "$build" -DCMAKE_BUILD_TYPE="${QM_BUILD_TYPE:-RelWithDebInfo}" "$@" >/dev/null
cmake --build "$build" -j "$(nproc)"

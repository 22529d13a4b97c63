#!/usr/bin/env bash
# Builds everything and starts the game: in a window when there is a display, headless otherwise.
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
"$root/scripts/build.sh"
build="${QM_BUILD_DIR:-$root/build}"
if [ ! -x "$build/app/quillmarr" ]; then
    echo "the game host is not built yet; everything else built"
    exit 0
fi
if [ -n "${DISPLAY:-}${WAYLAND_DISPLAY:-}" ]; then
    exec "$build/app/quillmarr" "$@"
fi
exec "$build/app/quillmarr" --headless --autoplay "$@"

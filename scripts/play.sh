#!/usr/bin/env bash
# Builds everything and starts the game: in a window when there is a display, headless otherwise
# (the program itself chooses: without DISPLAY and WAYLAND_DISPLAY it runs headless). Arguments are
# passed to the game. Without a display and without arguments nothing would ever be seen, so the
# game plays itself and leaves its pictures in $QM_SHOTS_DIR (default /tmp/quillmarr-shots); the
# demo keeps its photos and settings in a scratch folder and names every folder at its end.
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
"$root/scripts/build.sh"
build="${QM_BUILD_DIR:-$root/build}"
if [ $# -eq 0 ] && [ -z "${DISPLAY:-}${WAYLAND_DISPLAY:-}" ]; then
    shots="${QM_SHOTS_DIR:-/tmp/quillmarr-shots}"
    echo "no display: the game plays itself headless (the demo); its shots go to $shots"
    exec "$build/app/quillmarr" --autoplay --shots "$shots"
fi
exec "$build/app/quillmarr" "$@"

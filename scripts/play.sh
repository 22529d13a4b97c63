#!/usr/bin/env bash
# Builds everything and starts the game: in a window when there is a display, headless otherwise
# (the program itself chooses: without DISPLAY and WAYLAND_DISPLAY it runs headless). Arguments are
# passed to the game, so `./scripts/play.sh --autoplay --shots DIR` plays the demo either way.
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
"$root/scripts/build.sh"
build="${QM_BUILD_DIR:-$root/build}"
exec "$build/app/quillmarr" "$@"

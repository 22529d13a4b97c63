#!/usr/bin/env bash
# Builds the Debian package into build-package/ (or $QM_PACKAGE_DIR), checks it with lintian and
# the desktop-entry and AppStream validators, then unpacks it into a scratch root and plays the
# demo headless from there. Prints the package's path at the end.
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
build="${QM_PACKAGE_DIR:-$root/build-package}"

QM_PACKAGE=1 "$root/scripts/deps.sh"
# Debian's layout for a game: the program in /usr/games, its data in /usr/share/games.
QM_BUILD_DIR="$build" QM_BUILD_TYPE=Release "$root/scripts/build.sh" \
    -DQM_BUILD_TESTS=OFF -DQM_BUILD_BENCH=OFF -DCMAKE_INSTALL_PREFIX=/usr \
    -DCMAKE_INSTALL_BINDIR=games -DQM_DATA_INSTALL_DIR=share/games/quillmarr
cmake --build "$build" --target qm_screenshot
rm -f "$build"/quillmarr_*.deb
(cd "$build" && cpack -G DEB >/dev/null)
deb="$(ls "$build"/quillmarr_*.deb)"

scratch="$(mktemp -d)"
trap 'rm -rf "$scratch"' EXIT
dpkg-deb -x "$deb" "$scratch/root"
desktop-file-validate "$scratch"/root/usr/share/applications/*.desktop
# --no-net: the screenshot's address is where the picture is published, not reachable from here.
appstreamcli validate --no-net --explain "$scratch"/root/usr/share/metainfo/*.metainfo.xml
lintian --fail-on error --tag-display-limit 0 "$deb"

# The unpacked copy finds its assets and the jar from its own folder, and libjvm by itself.
if ! "$scratch/root/usr/games/quillmarr" --headless --autoplay --seed 1 \
    --data-dir "$scratch/data" --gallery "$scratch/gallery" --shots "$scratch/shots" \
    --events "$scratch/events.jsonl" >"$scratch/run.log" 2>&1; then
    echo "the unpacked package's demo failed:" >&2
    tail -20 "$scratch/run.log" >&2
    exit 1
fi
if grep -q '"ev":"missing"' "$scratch/events.jsonl"; then
    echo "the unpacked package misses assets:" >&2
    grep '"ev":"missing"' "$scratch/events.jsonl" | head >&2
    exit 1
fi
test -s "$scratch/shots/contact-sheet.png"
echo "$deb"

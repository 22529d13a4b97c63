#!/usr/bin/env bash
# Builds the Debian package into build-package/ (or $QM_PACKAGE_DIR), checks it with lintian and
# the desktop-entry and AppStream validators, then unpacks it into a scratch root and plays the
# demo headless from there. Prints the package's path at the end.
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
build="${QM_PACKAGE_DIR:-$root/build-package}"

QM_PACKAGE=1 "$root/scripts/deps.sh"
# Debian's hardening, as a package built by debhelper gets it: stack protector, fortified
# functions, read-only relocations bound at load time. CMake takes no CPPFLAGS, so they join the
# compiler flags.
flags() { DEB_BUILD_MAINT_OPTIONS="hardening=+all" dpkg-buildflags --get "$1"; }
cppflags="$(flags CPPFLAGS)"
ldflags="$(flags LDFLAGS)"
# Debian's layout for a game: the program in /usr/games, its data in /usr/share/games.
QM_BUILD_DIR="$build" QM_BUILD_TYPE=Release "$root/scripts/build.sh" \
    -DQM_BUILD_TESTS=OFF -DQM_BUILD_BENCH=OFF -DCMAKE_INSTALL_PREFIX=/usr \
    -DCMAKE_INSTALL_BINDIR=games -DQM_DATA_INSTALL_DIR=share/games/quillmarr \
    "-DCMAKE_C_FLAGS=$(flags CFLAGS) $cppflags" "-DCMAKE_CXX_FLAGS=$(flags CXXFLAGS) $cppflags" \
    "-DCMAKE_EXE_LINKER_FLAGS=$ldflags" "-DCMAKE_SHARED_LINKER_FLAGS=$ldflags"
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
# Pedantic and informational tags are shown too; a hardening tag fails the package.
lintian --pedantic -I --fail-on error --tag-display-limit 0 "$deb" | tee "$scratch/lintian.txt"
if grep -E '^[EWIP]: .* hardening-' "$scratch/lintian.txt" >&2; then
    echo "the package is not built with Debian's hardening" >&2
    exit 1
fi

# The man page has the sections a user looks for, and the manual it points at is shipped.
man_page="$scratch/root/usr/share/man/man6/quillmarr.6.gz"
for section in NAME SYNOPSIS OPTIONS '"EXIT STATUS"' FILES '"SEE ALSO"'; do
    zcat "$man_page" | grep -qx ".SH $section" || { echo "the man page has no $section" >&2; exit 1; }
done
test -s "$scratch/root/usr/share/doc/quillmarr/README.md.gz"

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

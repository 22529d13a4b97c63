#!/usr/bin/env bash
# Installs the Debian 12 packages the build needs, only those that are missing.
set -euo pipefail

packages=(
    build-essential cmake pkg-config git
    libgtest-dev libgmock-dev libbenchmark-dev
    libjansson-dev libpng-dev libdeflate-dev libcurl4-openssl-dev libfreetype-dev fonts-dejavu-core
    librsvg2-dev fonts-comfortaa
    libegl-dev libgles-dev libegl-mesa0 libgl1-mesa-dri
    libsdl2-dev libsdl2-mixer-dev libmp3lame-dev
    libfluidsynth-dev fluid-soundfont-gm abcmidi sox libsox-fmt-base espeak-ng
    sound-theme-freedesktop libebur128-dev
    openjdk-17-jdk-headless
    xvfb xauth x11-utils libcpp-httplib-dev python3 help2man clang-format
)

# The libFuzzer targets (fuzz/) need a clang that builds the tree's C++20; only when asked.
if [ "${QM_FUZZ:-0}" = 1 ]; then
    packages+=(clang-16 libclang-rt-16-dev)
fi

# What scripts/bench.sh measures with (/usr/bin/time for peak memory; Xvfb is needed anyway).
if [ "${QM_BENCH:-0}" = 1 ]; then
    packages+=(time)
fi

# The Debian package's tools and its checkers (scripts/package.sh); only when asked.
if [ "${QM_PACKAGE:-0}" = 1 ]; then
    packages+=(dpkg-dev file lintian desktop-file-utils appstream)
fi

# The web build (scripts/web.sh): emcc, the browser its test drives, apt-get source's tools; only
# when asked.
if [ "${QM_WEB:-0}" = 1 ]; then
    packages+=(emscripten chromium dpkg-dev)
    command -v npm >/dev/null || packages+=(npm)
fi

missing=()
for p in "${packages[@]}"; do
    dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
done
[ ${#missing[@]} -eq 0 ] && exit 0

echo "installing: ${missing[*]}"
sudo=""
if [ "$(id -u)" -ne 0 ]; then
    # A Debian installed with a root password has no sudo: say what to run instead of failing on
    # a missing command.
    if ! command -v sudo >/dev/null; then
        echo "$0: these packages are missing and sudo is not installed; as root, run:" >&2
        echo "  apt-get update && apt-get install --no-install-recommends ${missing[*]}" >&2
        exit 1
    fi
    sudo="sudo"
fi
$sudo apt-get update -qq
DEBIAN_FRONTEND=noninteractive $sudo apt-get install -y -qq --no-install-recommends "${missing[@]}"

#!/usr/bin/env bash
# Builds the libraries the web build links, with emcc, from Debian's source packages: jansson,
# zlib and libpng, installed as static libraries into $1 (include/, lib/). A library already
# installed there is not built again. The versions are those of Debian 12; a version the archive
# no longer serves gives way to the one it serves now.
set -euo pipefail
prefix="$(mkdir -p "$1" && cd "$1" && pwd)"
work="$prefix/src"
mkdir -p "$work"

sources=(jansson=2.14-2 zlib=1:1.2.13.dfsg-1 libpng1.6=1.6.39-2+deb12u5)

# apt-get source needs deb-src entries: the same archives as the system's binary entries, in an
# apt configuration of this build's own (sources, lists and cache under $prefix/apt), so that the
# system's sources and package lists stay as they are. Entries of other releases than the
# system's (a vendor's archive, say) are left out: they may have no sources to give.
apt_dir="$prefix/apt"
apt_options=(-o "Dir::Etc::sourcelist=$apt_dir/sources.list" -o "Dir::Etc::sourceparts=$apt_dir/sources.list.d"
    -o "Dir::State::Lists=$apt_dir/lists" -o "Dir::Cache=$apt_dir/cache")
# apt hands its downloads to the _apt user when it runs as root; that user cannot write here.
[ "$(id -u)" -eq 0 ] && apt_options+=(-o "APT::Sandbox::User=root")

write_deb_src() {
    local release
    release="$(. /etc/os-release && echo "${VERSION_CODENAME:-}")"
    mkdir -p "$apt_dir/sources.list.d" "$apt_dir/lists/partial" "$apt_dir/cache/archives/partial"
    : >"$apt_dir/sources.list"
    local file
    for file in /etc/apt/sources.list /etc/apt/sources.list.d/*.list; do
        [ -f "$file" ] || continue
        grep -E "^deb [^#]* $release(-[a-z]+)?([ /]|\$)" "$file" | sed -e 's/^deb /deb-src /' \
            >>"$apt_dir/sources.list" || true
    done
    for file in /etc/apt/sources.list.d/*.sources; do
        [ -f "$file" ] || continue
        # One deb822 paragraph a record: those of this release, turned to source entries.
        awk -v release="$release" 'BEGIN { RS = ""; ORS = "\n\n" }
            $0 ~ "\nSuites:[^\n]*[ ]" release "([-][a-z]+)?([ ]|\n|$)" && $0 !~ /\nEnabled: *no/ {
                sub(/(^|\n)Types:[^\n]*/, "\nTypes: deb-src"); sub(/^\n/, ""); print }' "$file" \
            >"$apt_dir/sources.list.d/$(basename "$file")"
    done
}

apt_source() {
    apt-get "${apt_options[@]}" source "$@"
}

ensure_deb_src() {
    apt_source --download-only --print-uris jansson >/dev/null 2>&1 && return 0
    write_deb_src
    apt-get "${apt_options[@]}" update -qq || true
    apt_source --download-only --print-uris jansson >/dev/null 2>&1 && return 0
    echo "web deps: the archives in $apt_dir give no source packages" >&2
    return 1
}

fetch() {
    local pinned="$1" name="${1%%=*}"
    local dir
    dir="$(find "$work" -maxdepth 1 -type d -name "${name}-*" | head -1)"
    if [ -n "$dir" ]; then
        echo "$dir"
        return
    fi
    (cd "$work" && { apt_source -qq "$pinned" >/dev/null 2>&1 || apt_source -qq "$name" >/dev/null; })
    find "$work" -maxdepth 1 -type d -name "${name}-*" | head -1
}

need=0
for lib in libjansson.a libz.a libpng.a; do
    [ -f "$prefix/lib/$lib" ] || need=1
done
[ "$need" = 0 ] && exit 0

command -v dpkg-source >/dev/null || { echo "web deps: dpkg-dev is needed for apt-get source" >&2; exit 1; }
ensure_deb_src

jobs="${QM_WEB_JOBS:-${QM_JOBS:-4}}"
configure() {
    local src="$1" build="$2"
    shift 2
    emcmake cmake -S "$src" -B "$build" -DCMAKE_BUILD_TYPE=Release -DCMAKE_INSTALL_PREFIX="$prefix" \
        -DCMAKE_PREFIX_PATH="$prefix" -DCMAKE_POSITION_INDEPENDENT_CODE=OFF "$@" >/dev/null
    cmake --build "$build" -j "$jobs" >/dev/null
    cmake --install "$build" >/dev/null
}

if [ ! -f "$prefix/lib/libjansson.a" ]; then
    src="$(fetch "${sources[0]}")"
    configure "$src" "$work/build-jansson" -DJANSSON_BUILD_DOCS=OFF -DJANSSON_WITHOUT_TESTS=ON \
        -DJANSSON_EXAMPLES=OFF -DJANSSON_BUILD_SHARED_LIBS=OFF
fi
if [ ! -f "$prefix/lib/libz.a" ]; then
    # Debian's repacked zlib source has no complete CMake build; its library is these files.
    src="$(fetch "${sources[1]}")"
    mkdir -p "$work/build-zlib"
    cp "$src/zconf.h.in" "$work/build-zlib/zconf.h"
    objects=()
    for c in adler32 compress crc32 deflate gzclose gzlib gzread gzwrite infback inffast inflate \
        inftrees trees uncompr zutil; do
        emcc -O2 -DHAVE_UNISTD_H -DHAVE_STDARG_H -I"$work/build-zlib" -c "$src/$c.c" -o "$work/build-zlib/$c.o"
        objects+=("$work/build-zlib/$c.o")
    done
    emar rcs "$prefix/lib/libz.a" "${objects[@]}"
    cp "$src/zlib.h" "$work/build-zlib/zconf.h" "$prefix/include/"
fi
if [ ! -f "$prefix/lib/libpng.a" ]; then
    src="$(fetch "${sources[2]}")"
    configure "$src" "$work/build-libpng" -DPNG_SHARED=OFF -DPNG_STATIC=ON -DPNG_TESTS=OFF \
        -DPNG_EXECUTABLES=OFF -DZLIB_INCLUDE_DIR="$prefix/include" \
        -DZLIB_LIBRARY="$prefix/lib/libz.a" -DM_LIBRARY=""
    [ -f "$prefix/lib/libpng.a" ] || cp "$prefix/lib/libpng16.a" "$prefix/lib/libpng.a"
fi

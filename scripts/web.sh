#!/usr/bin/env bash
# The game as a web page. Installs with apt-get what it is missing (emscripten, chromium, the
# source-package tools), builds the desktop program (its asset tree and the test's reference),
# builds jansson, zlib and libpng from Debian's sources with emcc, then the page into build-web/.
#   ./scripts/web.sh [PORT]   build, then serve build-web/page on 127.0.0.1 (default port 8080)
#                             with web/serve.py
#   ./scripts/web.sh build    build only
#   ./scripts/web.sh test     build, then play the page in headless Chromium against the desktop
#                             program (web/test/web_test.mjs); extra arguments go to the test
#   ./scripts/web.sh bench    the test on two cores (taskset -c 0,1, or QM_WEB_BENCH_CORES) with
#                             the demo drawing every frame too (twice; --runs N), the desktop's
#                             frame times beside it, and the figures written to BENCHMARKS-web.md
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
build="${QM_WEB_BUILD_DIR:-$root/build-web}"
desktop="${QM_BUILD_DIR:-$root/build}"
jobs="${QM_WEB_JOBS:-${QM_JOBS:-$(nproc)}}"
what="${1:-serve}"

QM_WEB=1 "$root/scripts/deps.sh"

# Debian's emcc finds its JavaScript helpers through the system's node modules for optimised
# links; the HTML is written unminified, since htmlmin is not packaged.
export NODE_PATH="${NODE_PATH:+$NODE_PATH:}/usr/share/nodejs:/usr/lib/nodejs"

"$root/scripts/build.sh"
"$root/web/deps.sh" "$build/deps"
emcmake cmake -S "$root" -B "$build" -DCMAKE_BUILD_TYPE=Release -DQM_WEB_DEPS="$build/deps" \
    -DQM_WEB_ASSETS="$desktop/assets" -DQM_WEB_ICONS="$desktop/packaging/icons/hicolor" >/dev/null
cmake --build "$build" -j "$jobs"

case "$what" in
    build)
        ;;
    test | bench)
        shift
        env_dir="$build/test-env"
        mkdir -p "$env_dir"
        cp "$root/web/test/package.json" "$root/web/test/package-lock.json" "$env_dir/"
        (cd "$env_dir" && npm ci --no-audit --no-fund --loglevel=error >/dev/null)
        cp "$root/web/test/web_test.mjs" "$env_dir/"
        test=(node "$env_dir/web_test.mjs" --page "$build/page" --desktop "$desktop/app/quillmarr"
            --promo-sample "$root/tools/promo_server/sample" --serve "$root/web/serve.py"
            --traces "$root/tests/traces")
        if [ "$what" = test ]; then
            exec "${test[@]}" "$@"
        fi
        figures="$build/figures.json"
        taskset -c "${QM_WEB_BENCH_CORES:-0,1}" "${test[@]}" --figures "$figures" "$@"
        python3 "$root/web/bench_report.py" "$figures" "$root" > "$root/BENCHMARKS-web.md"
        echo "web bench: wrote $root/BENCHMARKS-web.md"
        ;;
    *)
        port="${what/serve/8080}"
        exec python3 "$root/web/serve.py" "$build/page" "$port"
        ;;
esac

#!/usr/bin/env bash
# Plays the whole demo in a window under Xvfb several times in a row, game and server on the
# same two cores, and prints each run's frame-time distribution as a Markdown table: the check
# that no window frame goes over a frame's budget on a two-core machine. Run it on a quiet
# machine; it builds nothing (run ./scripts/build.sh first).
#   QM_WINDOW_RUNS   how many runs (default 3)
#   QM_WINDOW_CORES  the two cores, e.g. 0,1 (default the two idlest over a second)
#   QM_BENCH_OUT     where the raw results go (default a new folder under /tmp)
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
game="${QM_BUILD_DIR:-$root/build}/app/quillmarr"
runs="${QM_WINDOW_RUNS:-3}"
out="${QM_BENCH_OUT:-$(mktemp -d /tmp/qm-window.XXXXXX)}"
mkdir -p "$out"

cores="${QM_WINDOW_CORES:-$(python3 "$root/scripts/idlest_cores.py" | paste -sd, | cut -d, -f1-2)}"
echo "window-frames: $runs runs on cores $cores, raw results in $out" >&2

for ((run = 1; run <= runs; run++)); do
    name="window-$run"
    fifo="$out/$name.display"
    rm -f "$fifo"
    mkfifo "$fifo"
    taskset -c "$cores" Xvfb -displayfd 3 -screen 0 1280x800x24 -nolisten tcp 3> "$fifo" \
        2> "$out/$name.xvfb" &
    server=$!
    read -r display < "$fifo"
    rm -f "$fifo"
    data="$(mktemp -d)"
    cut -d' ' -f1-3 /proc/loadavg > "$out/$name.load"
    DISPLAY=":$display" LP_NUM_THREADS=2 taskset -c "$cores" \
        /usr/bin/time -f '%e %U %S %M' -o "$out/$name.time" \
        "$game" --autoplay --data-dir "$data/data" --gallery "$data/gallery" --seed 1 \
        --frame-times "$out/$name.frames" > "$out/$name.stdout" 2> "$out/$name.stderr" ||
        echo "window-frames: run $run failed (see $out/$name.stderr)" >&2
    cut -d' ' -f1-3 /proc/loadavg >> "$out/$name.load"
    rm -rf "$data"
    kill "$server"
    wait "$server" 2> /dev/null || true
done

echo "Command of each run: \`(under taskset -c $cores Xvfb -displayfd 3 -screen 0 1280x800x24)" \
    "LP_NUM_THREADS=2 taskset -c $cores build/app/quillmarr --autoplay --data-dir D --gallery G" \
    "--seed 1 --frame-times F\`, $runs runs one after another."
echo
python3 - "$out" "$runs" <<'EOF'
import os
import statistics
import sys

out, runs = sys.argv[1], int(sys.argv[2])
budget = 1000.0 / 30
print("| run | frames | median ms | 99th percentile ms | longest ms (frame) | frames over 33 ms |"
      " peak memory MB | load average before / after |")
print("|---|---|---|---|---|---|---|---|")
for run in range(1, runs + 1):
    name = os.path.join(out, f"window-{run}")
    with open(name + ".frames") as f:
        header = f.readline().rstrip("\n").split("\t")
        rows = [dict(zip(header, line.rstrip("\n").split("\t"))) for line in f if line.strip()]
    walls = sorted(float(row["wall_ms"]) for row in rows)
    longest = max(rows, key=lambda row: float(row["wall_ms"]))
    p99 = walls[min(len(walls) - 1, int(0.99 * len(walls)))]
    over = sum(1 for wall in walls if wall > budget)
    with open(name + ".time") as f:
        peak_mb = int(f.read().split()[-1]) * 1024 / 1e6
    with open(name + ".load") as f:
        load = " / ".join(line.strip() for line in f)
    print(f"| {run} | {len(walls)} | {statistics.median(walls):.1f} | {p99:.1f} | "
          f"{float(longest['wall_ms']):.1f} ({longest['frame']}) | {over} | {peak_mb:.1f} | {load} |")
EOF

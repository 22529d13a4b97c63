#!/usr/bin/env python3
"""Writes BENCHMARKS-web.md (to standard output) from the figures web/test/web_test.mjs wrote."""

import json
import os
import statistics
import subprocess
import sys
from datetime import datetime, timezone

FRAME_GOAL_MS = 33.0
# The goals of the page's own: less to transfer than the files' size, and the game on the
# screen of a phone on a 4 Mbit/s link within 10 s.
FIRST_FRAME_GOAL_MS = 10000.0
BUCKETS = ((0, 16.7), (16.7, 25), (25, 33), (33, 50), (50, 100), (100, float("inf")))


def output(*command):
    try:
        return subprocess.run(command, capture_output=True, text=True, check=True).stdout.strip()
    except (OSError, subprocess.CalledProcessError):
        return "?"


def percentile(values, share):
    ordered = sorted(values)
    return ordered[min(len(ordered) - 1, int(share * (len(ordered) - 1)))]


def distribution(times):
    return {"median": percentile(times, 0.5), "p90": percentile(times, 0.9), "p95": percentile(times, 0.95),
            "p99": percentile(times, 0.99), "longest": max(times),
            "over": sum(1 for t in times if t >= FRAME_GOAL_MS), "count": len(times)}


def verdict(met, short=""):
    return "met" if met else f"**short** {short}".strip()


def load(values):
    return " ".join(f"{v:.1f}" for v in values)


def main():
    figures = json.load(open(sys.argv[1]))
    root = sys.argv[2]
    cpu = "?"
    with open("/proc/cpuinfo") as info:
        for line in info:
            if line.startswith("model name"):
                cpu = line.split(":", 1)[1].strip()
                break
    chromium = output("chromium", "--version").splitlines()[0]
    emcc = output("emcc", "--version").splitlines()[0]
    commit = output("git", "-C", root, "rev-parse", "--short", "HEAD")
    when = datetime.now(timezone.utc).strftime("%Y-%m-%d %H:%M UTC")
    mib = figures["downloadBytes"] / 1048576
    transfer = figures["transferBytes"] / 1048576
    runs = figures["runs"]
    pages = [distribution(run["frameTimesMs"]) for run in runs]
    desktop = distribution(figures["desktopFrameTimesMs"])
    p95 = [d["p95"] for d in pages]
    best, middle = min(p95), statistics.median(p95)
    first_frame = figures["throttledFirstFrameMs"]
    over = sum(1 for v in p95 if v >= FRAME_GOAL_MS)
    frame_verdict = verdict(middle < FRAME_GOAL_MS, f"by {middle - FRAME_GOAL_MS:.1f} ms")
    if middle < FRAME_GOAL_MS and over:
        frame_verdict += f" on the median; {over} of {len(runs)} runs over"

    print(f"""# Web build figures

Written by `./scripts/web.sh bench` on {when} at commit {commit}: the page in Debian's headless
Chromium with its software WebGL (SwiftShader, `--enable-unsafe-swiftshader`), the test, the
browser and the desktop program pinned to two cores (`taskset -c $QM_WEB_BENCH_CORES`, 0,1 unless
set) of a {os.cpu_count()}-core machine ({cpu}) that other people were using too (load averages
below). {chromium}; {emcc}.

## Goals

| goal | measured | verdict |
|---|---|---|
| each frame of the demo drawing every frame under 33 ms, 95th percentile, 2 cores | {", ".join(f"{v:.1f} ms" for v in p95)} over {len(runs)} runs (best {best:.1f}, median {middle:.1f}) | {frame_verdict} |
| less to transfer than the page's files | {transfer:.2f} MiB transferred of {mib:.2f} MiB | {verdict(transfer < mib)} |
| first frame on a 4 Mbit/s link within 10 s | {first_frame / 1000:.1f} s | {verdict(first_frame <= FIRST_FRAME_GOAL_MS, f"by {(first_frame - FIRST_FRAME_GOAL_MS) / 1000:.1f} s")} |

## Frame times, the demo drawing every frame

A page frame's time runs from its start to the next one's: the game's step and drawing, then the
browser's next frame (`requestAnimationFrame`), which comes once the browser can show another,
so the GPU's work (SwiftShader's, on the same two cores) is in it; the browser's frames come at
most 60 times a second. The page: `quillmarr.html?autoplay&headless&draw-every-frame&seed=1`.
The desktop: `quillmarr --headless --autoplay --draw-every-frame --seed 1 --frame-times FILE`
(Mesa's llvmpipe through EGL, each frame finished with `glFinish`), its `wall_ms`.

| run | frames | median ms | 90 % | 95 % | 99 % | longest | frames ≥ 33 ms | wall time | load average at start / end |
|---|---|---|---|---|---|---|---|---|---|""")
    for index, (run, d) in enumerate(zip(runs, pages), 1):
        print(f"| page, run {index} | {d['count']} | {d['median']:.1f} | {d['p90']:.1f} | {d['p95']:.1f} | "
              f"{d['p99']:.1f} | {d['longest']:.1f} | {d['over']} ({100 * d['over'] / d['count']:.1f} %) | "
              f"{run['seconds']:.0f} s ({run['framesPerSecond']:.1f} frames/s) | "
              f"{load(run['loadAtStart'])} / {load(run['loadAtEnd'])} |")
    d = desktop
    print(f"| desktop, headless | {d['count']} | {d['median']:.1f} | {d['p90']:.1f} | {d['p95']:.1f} | "
          f"{d['p99']:.1f} | {d['longest']:.1f} | {d['over']} ({100 * d['over'] / d['count']:.1f} %) | | |")
    print("""
How the frames spread (share of frames in each band of frame time):

| run | """ + " | ".join(f"{lo:g}–{hi:g} ms" if hi != float("inf") else f"≥ {lo:g} ms" for lo, hi in BUCKETS) + " |")
    print("|---|" + "---|" * len(BUCKETS))
    series = [(f"page, run {i}", run["frameTimesMs"]) for i, run in enumerate(runs, 1)]
    series.append(("desktop, headless", figures["desktopFrameTimesMs"]))
    for name, times in series:
        shares = [sum(1 for t in times if lo <= t < hi) / len(times) for lo, hi in BUCKETS]
        print(f"| {name} | " + " | ".join(f"{100 * share:.1f} %" for share in shares) + " |")
    print(f"""
## Loading

| figure | value | how it is measured |
|---|---|---|
| download size | {mib:.2f} MiB | `quillmarr.html`, `.js`, `.wasm` and `.data` (the asset tree) in `build-web/page/`, uncompressed |
| transferred | {transfer:.2f} MiB | the same page from `web/serve.py`, which sends gzip copies (`build-web/page/*.gz`): the bytes on the wire (DevTools' `encodedDataLength`) up to the first frame, icons and manifest included |
| first frame on 4 Mbit/s | {first_frame:.0f} ms | from the navigation to the end of the game's first frame, with DevTools' network emulation at 4 Mbit/s down, 1 Mbit/s up, 40 ms latency, the browser's cache off |
| page load to first frame | {figures["firstFrameMs"]:.0f} ms | from the page's first script to the end of the game's first frame, on the loopback without throttling |
| the demo in a headless page | {figures["headlessAutoplaySeconds"]:.1f} s | `?autoplay&headless&seed=1&shots=/shots`, drawing only its shots' frames (the run the test compares with the desktop's) |
""")


if __name__ == "__main__":
    main()

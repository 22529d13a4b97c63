#!/usr/bin/env python3
"""Writes BENCHMARKS-web.md (to standard output) from the figures web/test/web_test.mjs wrote."""

import json
import os
import subprocess
import sys
from datetime import datetime, timezone


def output(*command):
    try:
        return subprocess.run(command, capture_output=True, text=True, check=True).stdout.strip()
    except (OSError, subprocess.CalledProcessError):
        return "?"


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
    print(f"""# Web build figures

Written by `./scripts/web.sh bench` on {when} at commit {commit}: the page in Debian's headless
Chromium with its software WebGL (SwiftShader, `--enable-unsafe-swiftshader`), the test and the
browser pinned to two cores (`taskset -c 0,1`) of a {os.cpu_count()}-core machine ({cpu}), with
whatever else the machine was running. {chromium}; {emcc}.

| figure | value | how it is measured |
|---|---|---|
| frames per second, the demo drawing every frame | {figures["framesPerSecond"]:.1f} | `quillmarr.html?autoplay&headless&draw-every-frame&seed=1`: its {figures["autoplayFrames"]} frames over {figures["drawingAutoplaySeconds"]:.1f} s of wall time, from the first frame to the end |
| page load to first frame | {figures["firstFrameMs"]:.0f} ms | from the page's first script to the end of the game's first frame (the asset tree loaded, the game launched, the frame drawn) |
| download size | {mib:.2f} MiB | `quillmarr.html`, `.js`, `.wasm` and `.data` (the asset tree) in `build-web/web/`, uncompressed |
| the demo in a headless page | {figures["headlessAutoplaySeconds"]:.1f} s | `?autoplay&headless&seed=1&shots=/shots`, drawing only its shots' frames (the run the test compares with the desktop's) |
""")


if __name__ == "__main__":
    main()

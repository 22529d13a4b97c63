#!/usr/bin/env python3
"""Writes BENCHMARKS.md (to standard output) from the raw results scripts/bench.sh gathered."""

import glob
import json
import os
import statistics
import sys

OUT = sys.argv[1]
MB = 1024.0  # /usr/bin/time reports kilobytes
FRAME_MS = 1000.0 / 30
# Screens that come with another screen (the main menu's promotion layer, every screen's exit
# dialog) are not screens of their own here.
COMPANIONS = {"mainAd", "exitMenu"}
# The soak: how many plays of the game each run makes, and how far its peak may rise.
SOAK_PLAYS = (1, 2, 6, 12, 24)
SOAK_SLACK_MB = 5.0


def path(name):
    return os.path.join(OUT, name)


def read(name, default=""):
    try:
        with open(path(name)) as f:
            return f.read().strip()
    except OSError:
        return default


def machine():
    info = {}
    for line in read("machine.txt").splitlines():
        key, _, value = line.partition("=")
        info[key] = value
    return info


def command(name):
    root = machine().get("root", "")
    text = read(name + ".cmd").replace(OUT, "$OUT")
    return text.replace(root + "/", "") if root else text


class Run:
    """One run of the game: its times, peak memory, event log and frame times."""

    def __init__(self, name):
        self.name = name
        self.ok = os.path.exists(path(name + ".time")) and os.path.exists(path(name + ".frames"))
        if not self.ok:
            return
        fields = read(name + ".time").split()[-4:]
        if len(fields) < 4:  # the run did not finish
            self.ok = False
            return
        self.wall, self.user, self.system = (float(v) for v in fields[:3])
        self.peak_mb = float(fields[3]) / MB
        self.launch = float(read(name + ".launch", "0"))
        self.simulated = 0.0
        self.screens = []  # (frame, name) of every screen of its own
        with open(path(name + ".events")) as f:
            for line in f:
                event = json.loads(line)
                self.simulated = max(self.simulated, event["t"])
                if event["ev"] == "screen" and event["name"] not in COMPANIONS:
                    self.screens.append((event["f"], event["name"]))
        self.frames = {}
        with open(path(name + ".frames")) as f:
            header = f.readline().split()
            for line in f:
                values = dict(zip(header, line.split()))
                self.frames[int(values["frame"])] = {k: float(v) for k, v in values.items()}

    @property
    def realtime(self):
        return self.simulated / self.wall if self.wall > 0 else 0.0

    def first_drawn_ms(self):
        for frame in sorted(self.frames):
            if self.frames[frame]["drawn"] == 1:
                return (self.frames[frame]["end_s"] - self.launch) * 1000
        return None

    def screen_of(self, frame):
        name = "(launch)"
        for built, screen in self.screens:
            if built <= frame:
                name = screen
        return name

    def longest(self, count=1, key="wall_ms"):
        order = sorted(self.frames.values(), key=lambda row: -row[key])
        return order[:count]


def runs(prefix):
    found = [Run(p[len(OUT) + 1:-len(".time")]) for p in glob.glob(path(prefix + "-[0-9]*.time"))]
    return [r for r in found if r.ok]


def per_frame_minimum(group):
    """Each frame's smallest cost over runs of the same seeded script: what the frame costs
    when the machine's other load does not get in the way."""
    frames = {}
    for run in group:
        for frame, row in run.frames.items():
            best = frames.setdefault(frame, dict(row))
            for key in ("wall_ms", "cpu_ms", "proc_cpu_ms"):
                best[key] = min(best[key], row[key])
    return frames


def benchmarks(program):
    """Smallest real time of each benchmark over its repetitions, with its counters."""
    try:
        with open(path(program + ".json")) as f:
            data = json.load(f)
    except (OSError, ValueError):
        return {}
    best = {}
    for entry in data.get("benchmarks", []):
        if entry.get("run_type") != "iteration":
            continue
        name = entry["run_name"]
        if name not in best or entry["real_time"] < best[name]["real_time"]:
            best[name] = entry
    return best


def to_us(entry):
    scale = {"ns": 1e-3, "us": 1.0, "ms": 1e3, "s": 1e6}[entry["time_unit"]]
    return entry["real_time"] * scale


def fmt(value, digits=1):
    return "—" if value is None else f"{value:,.{digits}f}"


def verdict(ok, short=""):
    return "met" if ok else ("**short** " + short).strip()


def table(head, rows):
    lines = ["| " + " | ".join(head) + " |", "|" + "---|" * len(head)]
    lines += ["| " + " | ".join(str(c) for c in row) + " |" for row in rows]
    return "\n".join(lines)


def main():
    info = machine()
    nodraw = runs("nodraw")
    nodraw_nojava = runs("nodraw-nojava")
    serial = runs("serial")
    single = {n: Run(n) for n in ("draw", "draw-nojava", "draw-unseen", "window", "window-nojava")}
    single = {n: r for n, r in single.items() if r.ok}
    out = []
    say = out.append

    say("# Benchmarks\n")
    say(
        "Written by `scripts/bench.sh` (it builds, runs everything and writes this page). "
        f"Absolute times are **this machine's**: {info.get('nproc', '?')} cores "
        f"(`nproc`), {info.get('cpu', '?')}, Mesa's software rasteriser (llvmpipe), commit "
        f"{info.get('commit', '?')}, {info.get('date_start', '?')} to {info.get('date_end', '?')}, "
        f"load average {info.get('load_start', '?')} at the start and "
        f"{info.get('load_end', '?')} at the end (the machine is shared, so wall times carry "
        "other people's load). Every measure runs on two cores of its own (`taskset -c`, "
        "`LP_NUM_THREADS=2`); the long runs go side by side on different pairs. Short measures "
        f"are repeated {info.get('repeat', '?')} times and the minimum is given; ratios are "
        "taken within one run. Demo runs are seeded (`--seed 1`), so every repetition plays "
        "the same frames and a frame's cost can be taken as its minimum over the repetitions, "
        "which load hardly touches. `$OUT` is the folder of raw results.\n"
    )

    # --- goals ---------------------------------------------------------------------------------
    say("## Goals\n")
    rows = []
    memory = []
    for label, run in (
        ("demo without drawing", min(nodraw, key=lambda r: r.wall, default=None)),
        ("demo without drawing, `--no-java`", min(nodraw_nojava, key=lambda r: r.wall, default=None)),
        ("demo drawing every frame", single.get("draw")),
        ("demo drawing every frame, `--no-java`", single.get("draw-nojava")),
        ("window (Xvfb)", single.get("window")),
        ("window (Xvfb), `--no-java`", single.get("window-nojava")),
    ):
        if run is None:
            continue
        peak = max(r.peak_mb for r in nodraw) if run in nodraw else (
            max(r.peak_mb for r in nodraw_nojava) if run in nodraw_nojava else run.peak_mb)
        memory.append((label, peak, command(run.name)))
    worst = max(memory, key=lambda m: m[1]) if memory else None
    if worst:
        rows.append(("memory < 200 MB in every mode", f"highest {worst[1]:.0f} MB ({worst[0]})",
                     verdict(worst[1] < 200, f"by {worst[1] - 200:.0f} MB")))
    best = min(nodraw, key=lambda r: r.wall, default=None)
    if best:
        rows.append(("whole-game demo without drawing ≥ 300 × real time",
                     f"{best.realtime:.0f} ×", verdict(best.realtime >= 300,
                                                        f"by {300 - best.realtime:.0f} ×")))
    window = single.get("window")
    if window:
        top = window.longest()[0]
        over = sum(1 for row in window.frames.values() if row["wall_ms"] > FRAME_MS)
        floor = max(max(row["cpu_ms"], row["proc_cpu_ms"] / 2) for row in window.frames.values())
        rows.append(("no frame of a window run on 2 cores longer than 33 ms",
                     f"longest {top['wall_ms']:.1f} ms (frame {int(top['frame'])}, "
                     f"{window.screen_of(top['frame'])}); {over} of {len(window.frames)} "
                     f"frames over 33 ms; highest load-free floor {floor:.1f} ms",
                     verdict(top["wall_ms"] <= FRAME_MS, f"by {top['wall_ms'] - FRAME_MS:.1f} ms")))
    draw = single.get("draw-nojava")
    unseen = read("unseen.result", "not run")
    if draw:
        skipped = sum(row["skipped"] for row in draw.frames.values())
        rows.append(("nothing drawn that shows nothing: skippedQuads > 0, byte-equal shots",
                     f"{skipped:,.0f} quads left out over the demo; shots test: {unseen}",
                     verdict(skipped > 0 and unseen == "pass")))
    say(table(("goal", "measured", "verdict"), rows) + "\n")

    # --- renderer -----------------------------------------------------------------------------
    say("## Renderer vs raw OpenGL ES 2\n")
    say("One frame of N sprites from 8 textures at 960 × 640 with glFinish, renderer vs one draw "
        f"call a texture in raw GL. Goal: within 10 % of raw GL. Command: `{command('render_bench')}`.\n")
    render = benchmarks("render_bench")
    rows = []
    for n in (100, 1000, 5000):
        ours, raw = render.get(f"rendererFrame/{n}"), render.get(f"rawGlesFrame/{n}")
        if ours and raw:
            ratio = to_us(ours) / to_us(raw)
            rows.append((f"{n:,}", fmt(to_us(ours)), fmt(to_us(raw)), f"{ratio:.3f} ×",
                         verdict(ratio <= 1.10)))
    say(table(("sprites", "renderer µs", "raw GL µs", "ratio", "verdict"), rows) + "\n")
    say("### Game frames vs the same batches in raw GL\n")
    say("Each screen's main layout as the asset tree builds it, drawn by the renderer, and the "
        "batches the renderer sent for it (`Renderer::recordBatches`) sent again with raw GL "
        "from one prepared vertex buffer; the baseline must give the same picture. Goal: within "
        f"10 % of raw GL. Command: `{command('game_frame_bench')}`.\n")
    frames = benchmarks("game_frame_bench")
    rows = []
    for name, ours in sorted(frames.items(), key=lambda kv: int(kv[0].split("/")[1])):
        if not name.startswith("rendererGameFrame/"):
            continue
        raw = frames.get(name.replace("rendererGameFrame", "rawGlesGameFrame"))
        if raw is None:
            continue
        ratio = to_us(ours) / to_us(raw)
        rows.append((ours.get("label", name), int(ours.get("quads", 0)),
                     int(ours.get("drawCalls", 0)), fmt(to_us(ours)), fmt(to_us(raw)),
                     f"{ratio:.3f} ×", verdict(ratio <= 1.10)))
    say(table(("layout", "quads", "draw calls", "renderer µs", "raw GL µs", "ratio", "verdict"),
              rows) + "\n")

    # --- the demo -----------------------------------------------------------------------------
    say("## The whole-game demo × real time\n")
    rows = []
    for label, group, goal in (
        ("without drawing", nodraw, 300),
        ("without drawing, `--no-java`", nodraw_nojava, 300),
        ("without drawing, `--no-java`, pictures decoded one by one (`demo_bench --no-preload`)",
         serial, None),
    ):
        if group:
            run = min(group, key=lambda r: r.wall)
            rows.append((label, f"{run.simulated:.0f} s", f"{run.wall:.2f} s",
                         f"{run.user + run.system:.2f} s", f"{run.realtime:.0f} ×",
                         "≥ 300 ×" if goal else "—",
                         verdict(run.realtime >= goal) if goal else "—", f"`{command(run.name)}`"))
    for label, name in (("drawing every frame", "draw"),
                        ("drawing every frame, `--no-java`", "draw-nojava"),
                        ("drawing every frame, `--no-java`, unseen quads drawn "
                         "(`demo_bench --draw-unseen`)", "draw-unseen")):
        run = single.get(name)
        if run:
            rows.append((label, f"{run.simulated:.0f} s", f"{run.wall:.1f} s",
                         f"{run.user + run.system:.1f} s", f"{run.realtime:.1f} ×", "—", "—",
                         f"`{command(name)}`"))
    say(table(("run", "game time", "wall (min)", "CPU user+sys", "× real time", "goal",
               "verdict", "command"), rows) + "\n")

    # --- longest frames ------------------------------------------------------------------------
    say("## The longest frame\n")
    say("A frame's wall time covers the window's events, the director's step (input, network, "
        "actions, drawing) and the present. CPU is the engine thread's; process CPU adds the "
        "rasteriser threads and the picture decoders.\n")
    rows = []
    if nodraw_nojava:
        frames = per_frame_minimum(nodraw_nojava)
        top = max(frames.values(), key=lambda row: row["wall_ms"])
        rows.append(("headless, no drawing (`--no-java`), per-frame minimum of "
                     f"{len(nodraw_nojava)} runs", fmt(top["wall_ms"]), fmt(top["cpu_ms"]),
                     fmt(top["proc_cpu_ms"]), nodraw_nojava[0].screen_of(top["frame"]),
                     "≤ 33 ms", verdict(top["wall_ms"] <= FRAME_MS)))
    for label, name in (("headless, drawing every frame", "draw"),
                        ("headless, drawing every frame, `--no-java`", "draw-nojava"),
                        ("window (Xvfb)", "window"), ("window (Xvfb), `--no-java`", "window-nojava")):
        run = single.get(name)
        if run:
            top = run.longest()[0]
            rows.append((label, fmt(top["wall_ms"]), fmt(top["cpu_ms"]), fmt(top["proc_cpu_ms"]),
                         run.screen_of(top["frame"]), "≤ 33 ms", verdict(top["wall_ms"] <= FRAME_MS)))
    say(table(("run", "longest wall ms", "its CPU ms", "its process CPU ms", "screen", "goal",
               "verdict"), rows) + "\n")
    if window:
        say(f"The window run's ten longest frames (`{command('window')}`):\n")
        rows = [(int(row["frame"]), window.screen_of(row["frame"]), fmt(row["wall_ms"]),
                 fmt(row["cpu_ms"]), fmt(row["proc_cpu_ms"]), int(row["quads"]))
                for row in window.longest(10)]
        say(table(("frame", "screen", "wall ms", "CPU ms", "process CPU ms", "quads"), rows) + "\n")
        walls = sorted(row["wall_ms"] for row in window.frames.values())
        say(f"Window frames: median {statistics.median(walls):.1f} ms, 99th percentile "
            f"{walls[int(len(walls) * 0.99)]:.1f} ms, over 33 ms: "
            f"{sum(1 for w in walls if w > FRAME_MS)} of {len(walls)}.\n")
        # What two free cores would need at least: the engine thread's own CPU, and the whole
        # process's spread over both cores. Load cannot raise these.
        floor = {f: max(row["cpu_ms"], row["proc_cpu_ms"] / 2) for f, row in window.frames.items()}
        worst = max(floor, key=floor.get)
        say("Load-free floor of a window frame on two cores, max(engine-thread CPU, process CPU "
            f"/ 2): highest {floor[worst]:.1f} ms (frame {int(worst)}, {window.screen_of(worst)}); "
            f"frames whose floor is over 33 ms: {sum(1 for v in floor.values() if v > FRAME_MS)}"
            f"; over 25 ms: {sum(1 for v in floor.values() if v > 25)}. The Xvfb server's share "
            "of a present is not in it.\n")

    # --- per screen ----------------------------------------------------------------------------
    if nodraw_nojava:
        say("## Update per frame per screen\n")
        say("The director's step without drawing on each screen of the demo (`--no-java`), the "
            "frame that builds the screen left out; per-frame minimum of "
            f"{len(nodraw_nojava)} runs. Goal: a tenth of a frame (3.3 ms). Command: "
            f"`{command(nodraw_nojava[0].name)}`.\n")
        frames = per_frame_minimum(nodraw_nojava)
        screens = nodraw_nojava[0].screens
        rows = []
        for i, (built, name) in enumerate(screens):
            end = screens[i + 1][0] if i + 1 < len(screens) else max(frames) + 1
            costs = [frames[f]["wall_ms"] for f in range(built + 1, end) if f in frames]
            if not costs:
                continue
            med, top = statistics.median(costs), max(costs)
            rows.append((name, len(costs), fmt(med, 3), fmt(top, 2), verdict(med <= 3.3)))
        say(table(("screen", "frames", "median wall ms", "longest ms", "verdict"), rows) + "\n")

    if nodraw_nojava and serial:
        say("## Picture decoding per screen\n")
        say("The frame that builds each screen, where its pictures are decoded (cold: the "
            "pictures of a screen are not cached yet when it is built), decoded one by one as "
            "the nodes ask (`demo_bench --no-preload`) and together on worker threads "
            "(`TextureCache::preload`, the default); per-frame minimum of the runs, on 2 cores.\n")
        fast, slow = per_frame_minimum(nodraw_nojava), per_frame_minimum(serial)
        rows = []
        for built, name in nodraw_nojava[0].screens:
            if built in fast and built in slow:
                a, b = slow[built], fast[built]
                rows.append((name, built, fmt(a["wall_ms"]), fmt(a["proc_cpu_ms"]),
                             fmt(b["wall_ms"]), fmt(b["cpu_ms"]), fmt(b["proc_cpu_ms"]),
                             f"{b['wall_ms'] / a['wall_ms']:.2f} ×" if a["wall_ms"] else "—"))
        say(table(("screen", "frame", "one by one: wall ms", "CPU ms", "preload: wall ms",
                   "engine CPU ms", "process CPU ms", "preload / one by one"), rows) + "\n")

    # --- skipped quads -------------------------------------------------------------------------
    on, off = single.get("draw-nojava"), single.get("draw-unseen")
    if on and off:
        say("## Nothing drawn that shows nothing\n")
        drawn_on = [row for row in on.frames.values() if row["drawn"] == 1]
        drawn_off = [row for row in off.frames.values() if row["drawn"] == 1]
        rows = []
        for label, run, rows_ in (("skipping (default)", on, drawn_on),
                                  ("unseen quads drawn (`--draw-unseen`)", off, drawn_off)):
            rows.append((label, len(rows_), fmt(statistics.mean(r["quads"] for r in rows_)),
                         fmt(statistics.mean(r["skipped"] for r in rows_)),
                         fmt(statistics.mean(r["proc_cpu_ms"] for r in rows_), 2),
                         fmt(statistics.median(r["wall_ms"] for r in rows_), 2),
                         f"{run.user + run.system:.1f} s"))
        say(table(("run", "frames drawn", "quads drawn a frame", "quads left out a frame",
                   "process CPU ms a frame", "median wall ms", "CPU of the run"), rows) + "\n")
        say(f"Commands: `{command('draw-nojava')}` and `{command('draw-unseen')}`. The shots of "
            f"the demo with and without the unseen quads are byte-equal: `{command('unseen')}` "
            f"— {unseen}.\n")

    # --- engine benchmarks ---------------------------------------------------------------------
    say("## Engine benchmarks\n")
    rows = []
    for program, name, label, goal_us in (
        ("scheduler_bench", "BM_SchedulerFrameWith10000Actions", "a scheduler frame, 10,000 actions",
         2000),
        ("touch_dispatch_bench", "BM_TouchThrough1000Listeners",
         "a touch through 1,000 listeners (scene-graph priority)", 50),
        ("touch_dispatch_bench", "BM_TouchThrough1000FixedListeners",
         "a touch through 1,000 listeners (fixed priority)", 50),
        ("layout_bench", "BM_LoadLayout500Cold", "layout of 501 nodes, cold (parsed)", FRAME_MS * 1000),
        ("layout_bench", "BM_LoadLayout500Warm", "layout of 501 nodes, warm", FRAME_MS * 1000),
        ("settings_store_bench", "BM_ChangedWrite",
         "settings write that changes the store (the engine thread's part)", None),
        ("settings_store_bench", "BM_ChangedWriteToDisk",
         "settings write that changes the store, with its way to disk", None),
        ("settings_store_bench", "BM_UnchangedWrite", "settings write of the same value", None),
        ("settings_store_bench", "BM_Read", "settings read", None),
        ("bridge_bench", "BM_EncodeMessage", "bridge: encode a message", None),
        ("bridge_bench", "BM_SendThroughTheJvm", "bridge: send through the JVM", None),
        ("bridge_bench", "BM_ReceiveAndDispatch", "bridge: receive and dispatch", None),
    ):
        entry = benchmarks(program).get(name)
        if entry is None:
            continue
        us = to_us(entry)
        rows.append((label, fmt(us, 2), "—" if goal_us is None else f"< {goal_us:,.0f} µs",
                     "—" if goal_us is None else verdict(us < goal_us), f"`{command(program)}`"))
    say(table(("measure", "µs (min)", "goal", "verdict", "command"), rows) + "\n")

    # --- memory --------------------------------------------------------------------------------
    say("## Peak memory per mode\n")
    say("Largest resident set (`/usr/bin/time`, maximum over the runs of a mode); the Xvfb "
        "server is a process of its own and not counted. Goal: < 200 MB.\n")
    say(table(("mode", "peak MB", "verdict", "command"),
              [(label, f"{peak:.0f}", verdict(peak < 200, f"by {peak - 200:.0f} MB"), f"`{cmd}`")
               for label, peak, cmd in memory]) + "\n")

    # --- soak ----------------------------------------------------------------------------------
    soak = [(plays, Run(f"soak-{plays}")) for plays in SOAK_PLAYS]
    soak = [(plays, run) for plays, run in soak if run.ok]
    if soak:
        say("## Peak memory over plays in one process\n")
        say("One headless process plays the whole game N times over (`--autoplay --plays N`); "
            "its largest resident set must not grow with N. Goal: from 2 plays on, within "
            f"{SOAK_SLACK_MB:.0f} MB of the peak at 2 plays.\n")
        base = dict(soak).get(2)
        rows = []
        for plays, run in soak:
            growth = "—" if base is None or plays < 2 else f"{run.peak_mb - base.peak_mb:+.1f}"
            ok = base is None or plays < 2 or run.peak_mb - base.peak_mb <= SOAK_SLACK_MB
            rows.append((str(plays), f"{run.peak_mb:.1f}", growth, verdict(ok), fmt(run.wall),
                         f"`{command(run.name)}`"))
        say(table(("plays", "peak MB", "MB over 2 plays", "verdict", "wall s", "command"), rows)
            + "\n")

    # --- first frame ---------------------------------------------------------------------------
    say("## Time to first frame\n")
    say("From the launch (noted just before the program starts) to the end of the first drawn "
        "frame.\n")
    rows = []
    for label, name in (("headless, drawing every frame", "draw"),
                        ("headless, drawing every frame, `--no-java`", "draw-nojava"),
                        ("window (Xvfb)", "window"), ("window (Xvfb), `--no-java`", "window-nojava")):
        run = single.get(name)
        if run:
            rows.append((label, fmt(run.first_drawn_ms()), f"`{command(name)}`"))
    say(table(("run", "ms", "command"), rows) + "\n")
    notes = os.path.join(os.path.dirname(os.path.abspath(__file__)), "bench_notes.md")
    if os.path.exists(notes):
        with open(notes) as f:
            say(f.read().strip() + "\n")
    # The web build's figures come from `./scripts/web.sh bench`, which needs emscripten and
    # chromium; its last report is carried over as a section of its own.
    web = os.path.join(os.path.dirname(os.path.dirname(os.path.abspath(__file__))),
                       "BENCHMARKS-web.md")
    if os.path.exists(web):
        with open(web) as f:
            say("\n".join("#" + line if line.startswith("#") else line
                          for line in f.read().strip().splitlines()) + "\n")
    sys.stdout.write("\n".join(out))


main()

// The web build played in Debian's headless Chromium, checked against the desktop program:
//   1. the autoplay plays the whole game in the page; its event log is the desktop headless run's
//      with the same seed (same events, same frames), and the page's shots at the demo's steps
//      match the desktop's within a small tolerance; the photo is offered as a download;
//   2. a real click and a real tap on the canvas reach the game (the main menu's play button),
//      and Esc reaches it as the back key;
//   3. the launch against a promotion server on the page's own origin (the sample of
//      tools/promo_server/, served here) fetches and downloads what the desktop's does, in the
//      same frames;
//   4. the figures: page load to first frame, download size and, with --figures FILE (written as
//      JSON there), frames per second of the demo drawing every frame;
//   5. with --traces DIR (tests/traces), the golden traces replayed in the page: each script's
//      log is its trace, line for line (--trace-names A,B for some of them).
// Usage: node web_test.mjs --page build-web/web --desktop build/app/quillmarr
//            --promo-sample tools/promo_server/sample [--figures FILE] [--traces DIR]
// Chromium is the one on the PATH (or $CHROMIUM); nothing is downloaded.

import {execFile, execFileSync, spawnSync} from "node:child_process";
import fs from "node:fs";
import http from "node:http";
import os from "node:os";
import path from "node:path";
import {promisify} from "node:util";
import {chromium} from "playwright-core";

const SEED = 1;
// The demo takes about 12 minutes in a page on two cores; the deadline is for a hung page.
const AUTOPLAY_DEADLINE_MS = 40 * 60 * 1000;
const CLICK_DEADLINE_MS = 120 * 1000;
// Shots: WebGL in SwiftShader and Mesa's rasteriser round a few edges differently.
const MAX_MEAN_DIFFERENCE = 2.0;      // per channel, 0..255, over the whole picture
const MAX_DIFFERENT_PIXELS = 0.02;    // share of pixels off by more than 48 in some channel

let failures = 0;
let passes = 0;
function check(ok, what, detail = "") {
    if (ok) {
        passes++;
        console.log(`ok: ${what}`);
    } else {
        failures++;
        console.log(`FAILED: ${what}${detail ? "\n  " + detail : ""}`);
    }
}

function option(name, fallback) {
    const at = process.argv.indexOf(name);
    return at >= 0 ? process.argv[at + 1] : fallback;
}

const pageDir = path.resolve(option("--page", "build-web/web"));
const desktop = path.resolve(option("--desktop", "build/app/quillmarr"));
const promoSample = path.resolve(option("--promo-sample", "tools/promo_server/sample"));
const figuresFile = option("--figures", "");
const scratch = fs.mkdtempSync(path.join(os.tmpdir(), "quillmarr-web-"));

function chromiumPath() {
    if (process.env.CHROMIUM) return process.env.CHROMIUM;
    for (const name of ["chromium", "chromium-browser"]) {
        const found = spawnSync("sh", ["-c", `command -v ${name}`], {encoding: "utf8"});
        if (found.status === 0) return found.stdout.trim();
    }
    throw new Error("no chromium on the PATH");
}

// --- the page's server: the build folder, on 127.0.0.1 only --------------------------------

const TYPES = {".html": "text/html", ".js": "text/javascript", ".wasm": "application/wasm",
               ".data": "application/octet-stream", ".txt": "text/plain"};

// The promotion server's files live under /tavvik_extra/ beside the page, as the sample server
// gives them: "{server}" in the rules becomes this server's address.
function serve(folder) {
    const server = http.createServer((request, answer) => {
        const name = decodeURIComponent(new URL(request.url, "http://x").pathname);
        const promotion = name.startsWith("/tavvik_extra/");
        const root = promotion ? promoSample : folder;
        const file = path.join(root, path.normalize(name).replace(/^(\.\.[/\\])+/, ""));
        if (promotion && file.startsWith(root) && /\.(xml|txt)$/.test(file) && fs.existsSync(file)) {
            const address = `127.0.0.1:${server.address().port}`;
            answer.writeHead(200, {"Content-Type": "text/plain", "Cache-Control": "no-store"});
            answer.end(fs.readFileSync(file, "utf8").split("{server}").join(address));
            return;
        }
        if (!file.startsWith(root) || !fs.existsSync(file) || fs.statSync(file).isDirectory()) {
            answer.writeHead(404);
            answer.end();
            return;
        }
        answer.writeHead(200, {"Content-Type": TYPES[path.extname(file)] || "application/octet-stream",
                               "Cache-Control": "no-store"});
        fs.createReadStream(file).pipe(answer);
    });
    return new Promise(resolve => server.listen(0, "127.0.0.1", () => resolve(server)));
}

// --- the desktop reference ------------------------------------------------------------------

// The demo with its shots is compared with the placeholder ads on both sides, so that the
// banner's squeeze runs through both; `noFillAutoplayTest` compares the default, an ad network
// with nothing to show, without shots.
function desktopAutoplay(name = "desktop", extra = ["--placeholder-ads", "--shots"]) {
    const out = path.join(scratch, name);
    fs.mkdirSync(out, {recursive: true});
    const shots = extra.includes("--shots") ? [path.join(out, "shots")] : [];
    execFileSync(desktop, ["--headless", "--autoplay", "--seed", String(SEED),
                           "--data-dir", path.join(out, "data"), "--gallery", path.join(out, "gallery"),
                           "--events", path.join(out, "events.jsonl"), ...extra, ...shots],
                 {stdio: ["ignore", "ignore", "pipe"]});
    return {events: fs.readFileSync(path.join(out, "events.jsonl"), "utf8").trim().split("\n"),
            shots: path.join(out, "shots"), dataDir: path.join(out, "data")};
}

// Runs while this process serves the page's folder, which the desktop program may fetch from.
async function desktopScript(name, script, extra) {
    const out = path.join(scratch, name);
    fs.mkdirSync(out, {recursive: true});
    fs.writeFileSync(path.join(out, "run.txt"), script);
    await promisify(execFile)(desktop, ["--headless", "--script", path.join(out, "run.txt"),
                                        "--seed", String(SEED), "--data-dir", path.join(out, "data"),
                                        "--events", path.join(out, "events.jsonl"), ...extra]);
    return {events: fs.readFileSync(path.join(out, "events.jsonl"), "utf8").trim().split("\n"),
            dataDir: path.join(out, "data")};
}

// The first line where two logs differ, described; "" when they are the same.
function difference(expected, got) {
    for (let i = 0; i < Math.max(expected.length, got.length); i++) {
        if (expected[i] !== got[i])
            return `line ${i + 1}:\n  desktop: ${expected[i]}\n  page:    ${got[i]}`;
    }
    return "";
}

// The runs differ in their folders only: the page's writable folder is /data, its shots /shots.
function normalise(line, dataDir, shotsDir) {
    return line.split(dataDir).join("<data>").split(shotsDir).join("<shots>");
}

// --- the browser ----------------------------------------------------------------------------

async function launch() {
    const root = typeof process.getuid === "function" && process.getuid() === 0;
    return chromium.launch({
        executablePath: chromiumPath(),
        headless: true,
        // Chromium's sandbox cannot start as root; anyone else keeps it.
        chromiumSandbox: !root,
        args: ["--enable-unsafe-swiftshader", "--disable-background-networking",
               "--disable-component-update", "--disable-sync", "--no-first-run",
               "--autoplay-policy=no-user-gesture-required",
               "--disable-background-timer-throttling", "--disable-renderer-backgrounding"],
    });
}

async function openPage(browser, url, options = {}) {
    const context = await browser.newContext({viewport: {width: 960, height: 640},
                                              acceptDownloads: true, ...options});
    const page = await context.newPage();
    page.on("pageerror", error => console.log("page error: " + error.message));
    await page.goto(url);
    return page;
}

async function waitFor(page, expression, deadlineMs) {
    await page.waitForFunction(expression, null, {timeout: deadlineMs, polling: 250});
}

// Compares two PNG pictures in the page (which can decode them): mean difference per channel and
// the share of pixels that differ visibly.
async function comparePictures(page, first, second) {
    return page.evaluate(async ([a, b]) => {
        async function pixels(base64) {
            const image = await createImageBitmap(
                new Blob([Uint8Array.from(atob(base64), c => c.charCodeAt(0))], {type: "image/png"}));
            const canvas = new OffscreenCanvas(image.width, image.height);
            const context = canvas.getContext("2d");
            context.drawImage(image, 0, 0);
            return {width: image.width, height: image.height,
                    data: context.getImageData(0, 0, image.width, image.height).data};
        }
        const [p, q] = [await pixels(a), await pixels(b)];
        if (p.width !== q.width || p.height !== q.height)
            return {sameSize: false, mean: 255, different: 1};
        let sum = 0, different = 0;
        for (let i = 0; i < p.data.length; i += 4) {
            let worst = 0;
            for (let c = 0; c < 3; c++) {
                const d = Math.abs(p.data[i + c] - q.data[i + c]);
                sum += d;
                worst = Math.max(worst, d);
            }
            if (worst > 48) different++;
        }
        const count = p.data.length / 4;
        return {sameSize: true, mean: sum / (count * 3), different: different / count};
    }, [first, second]);
}

function downloadSize() {
    let bytes = 0;
    for (const name of fs.readdirSync(pageDir)) {
        if (/\.(html|js|wasm|data)$/.test(name)) bytes += fs.statSync(path.join(pageDir, name)).size;
    }
    return bytes;
}

// The demo in a headless page, as fast as it can, drawing only the shots' frames.
async function autoplayTest(browser, base, reference, figures) {
    const page = await openPage(browser,
                                `${base}/quillmarr.html?autoplay&headless&placeholder-ads&seed=${SEED}` +
                                `&shots=/shots`);
    const downloads = [];
    page.on("download", download => downloads.push(download));
    await waitFor(page, "window.quillmarr && window.quillmarr.firstFrameMs !== null", 120000);
    const firstFrameMs = await page.evaluate("window.quillmarr.firstFrameMs");
    const playStarted = Date.now();
    await waitFor(page, "window.quillmarr.exitStatus !== null", AUTOPLAY_DEADLINE_MS);
    const playMs = Date.now() - playStarted;
    const status = await page.evaluate("window.quillmarr.exitStatus");
    const events = await page.evaluate("window.quillmarr.events");
    check(status === 0, "the page's autoplay ends with status 0", `status ${status}`);

    const expected = reference.events.map(line => normalise(line, reference.dataDir, reference.shots));
    const got = events.map(line => normalise(line, "/data", "/shots"));
    const differs = difference(expected, got);
    check(differs === "", `the page's event log is the desktop's (${expected.length} lines)`, differs);

    const shots = fs.readdirSync(reference.shots).filter(name => /^\d\d-.*\.png$/.test(name)).sort();
    const pageShots = await page.evaluate("window.quillmarr.listFiles('/shots')");
    check(shots.length > 0 && shots.every(name => pageShots.includes(name)),
          `the page took the desktop's ${shots.length} shots`,
          `missing: ${shots.filter(name => !pageShots.includes(name)).join(", ")}`);
    let worst = {name: "", mean: 0, different: 0};
    const off = [];
    for (const name of shots.filter(name => pageShots.includes(name))) {
        const mine = await page.evaluate(file => window.quillmarr.readFile(file), `/shots/${name}`);
        const theirs = fs.readFileSync(path.join(reference.shots, name)).toString("base64");
        const result = await comparePictures(page, mine, theirs);
        if (!result.sameSize || result.mean > MAX_MEAN_DIFFERENCE || result.different > MAX_DIFFERENT_PIXELS) {
            off.push(`${name}: mean ${result.mean.toFixed(2)}, ${(100 * result.different).toFixed(2)}% pixels`);
            fs.writeFileSync(path.join(scratch, "page-" + name), Buffer.from(mine, "base64"));
        }
        if (result.mean > worst.mean) worst = {name, ...result};
    }
    check(off.length === 0, "the page's shots match the desktop's", off.join("\n  "));
    console.log(`  closest to the limit: ${worst.name} (mean ${worst.mean.toFixed(2)}, ` +
                `${(100 * worst.different).toFixed(2)}% pixels)`);

    // The sounds were decoded by the browser and played through Web Audio.
    const sounds = await page.evaluate(`(() => {
        const buffers = [...Module.quillmarrAudio.buffers.values()];
        return {decoded: buffers.filter(b => b instanceof AudioBuffer).length,
                failed: buffers.filter(b => typeof b === "string").length};
    })()`);
    check(sounds.decoded > 10 && sounds.failed === 0,
          `the game's sounds play through Web Audio (${sounds.decoded} decoded)`,
          `${sounds.failed} could not be read or decoded`);

    // The writable folder reached IndexedDB: the settings store there is the one in memory.
    const stored = await page.waitForFunction(`new Promise(resolve => {
        const inMemory = new TextDecoder().decode(FS.readFile("/data/settings.json"));
        const opening = indexedDB.open("/data");
        opening.onerror = () => resolve(false);
        opening.onsuccess = () => {
            const read = opening.result.transaction("FILE_DATA").objectStore("FILE_DATA")
                .get("/data/settings.json");
            read.onerror = () => resolve(false);
            read.onsuccess = () => resolve(!!read.result &&
                new TextDecoder().decode(read.result.contents) === inMemory);
        };
    })`, null, {timeout: 30000, polling: 500}).then(() => true, () => false);
    check(stored, "the settings store is kept in IndexedDB as the game last wrote it");

    // Every "savePhoto" (the make-up's, the tailor shop's, the photo screen's) offers one.
    const saves = got.filter(line => line.includes('"ev":"bridge"') && line.includes('"dir":"out"') &&
                                     line.includes('savePhoto')).length;
    const names = downloads.map(d => d.suggestedFilename());
    check(saves > 0 && downloads.length === saves && new Set(names).size === saves &&
          names.every(name => /^Quillmarr_\d{4}\.png$/.test(name)),
          `each of the ${saves} "savePhoto" offers its photo as a download of its own`, names.join(", "));
    if (downloads.length > 0) {
        const last = downloads[downloads.length - 1];
        const saved = path.join(scratch, last.suggestedFilename());
        await last.saveAs(saved);
        const png = fs.readFileSync(saved);
        check(png.subarray(1, 4).toString() === "PNG" && png.length > 1000, "the downloaded photo is a PNG");
    }

    figures.firstFrameMs = firstFrameMs;
    figures.headlessAutoplaySeconds = playMs / 1000;
    await page.context().close();
}

// The demo with the default ad network, which has nothing to show: a banner of 0 pixels and no
// card, yet every answer of the page's Java side comes in the desktop's frame.
async function noFillAutoplayTest(browser, base) {
    const reference = desktopAutoplay("desktop-no-fill", []);
    const page = await openPage(browser, `${base}/quillmarr.html?autoplay&headless&seed=${SEED}`);
    await waitFor(page, "window.quillmarr && window.quillmarr.exitStatus !== null",
                  AUTOPLAY_DEADLINE_MS);
    const got = (await page.evaluate("window.quillmarr.events")).map(line => normalise(line, "/data", "/shots"));
    const expected = reference.events.map(line => normalise(line, reference.dataDir, "/shots"));
    check(expected.some(line => line.includes('\\"bundleid\\":\\"0\\"')),
          "by default the desktop's banner reply is 0 pixels high");
    check(difference(expected, got) === "",
          `with nothing to show, the page's event log is the desktop's (${expected.length} lines)`,
          difference(expected, got));
    await page.context().close();
}

// The figure of the demo drawing every frame: its frames per second over the whole run.
async function drawingAutoplay(browser, base, figures) {
    const page = await openPage(browser,
                                `${base}/quillmarr.html?autoplay&headless&draw-every-frame&seed=${SEED}`);
    await waitFor(page, "window.quillmarr && window.quillmarr.firstFrameMs !== null", 120000);
    const started = Date.now();
    await waitFor(page, "window.quillmarr.exitStatus !== null", AUTOPLAY_DEADLINE_MS);
    const seconds = (Date.now() - started) / 1000;
    const events = await page.evaluate("window.quillmarr.events");
    const frames = JSON.parse(events[events.length - 1]).f;
    check(await page.evaluate("window.quillmarr.exitStatus") === 0,
          "the demo drawing every frame ends with status 0");
    figures.autoplayFrames = frames;
    figures.drawingAutoplaySeconds = seconds;
    figures.framesPerSecond = frames / seconds;
    await page.context().close();
}

// The launch with the promotion server at the page's origin: the rules and pictures come over
// fetch, the frames wait for them, and the main menu shows what they promote.
async function promotionTest(browser, base, port) {
    const script = "wait 8\nquit\n";
    const server = `127.0.0.1:${port}`;
    const reference = await desktopScript("promotion", script, ["--promo-server", server]);
    fs.writeFileSync(path.join(pageDir, "promotion-test.txt"), script);
    const page = await openPage(browser, `${base}/quillmarr.html?script=promotion-test.txt&headless` +
                                         `&seed=${SEED}&promo-server=${server}`);
    await waitFor(page, "window.quillmarr && window.quillmarr.exitStatus !== null", CLICK_DEADLINE_MS);
    const got = (await page.evaluate("window.quillmarr.events")).map(line => normalise(line, "/data", "/shots"));
    const expected = reference.events.map(line => normalise(line, reference.dataDir, "/shots"));
    const fetched = expected.filter(line => /"ev":"(http|download)"/.test(line) && /"(status|ok)":(200|true)/.test(line));
    check(fetched.length >= 3, `the desktop's launch fetched the promotion (${fetched.length} transfers)`);
    check(difference(expected, got) === "",
          `the page's launch against the promotion server logs the desktop's (${expected.length} lines)`,
          difference(expected, got));
    await page.context().close();
}

// `how` is "click" (the mouse), "tap" (a touch screen) or "key" (Esc).
async function clickTest(browser, base, how) {
    // The launch to the main menu, its node tree for the play button's place, then frames enough
    // for a person's click to arrive.
    fs.writeFileSync(path.join(pageDir, "click-test.txt"), "wait 8\ntree /menu.json\nframes 100000\n");
    const page = await openPage(browser, `${base}/quillmarr.html?script=click-test.txt`,
                                how === "tap" ? {hasTouch: true} : {});
    await waitFor(page, "(() => { try { return FS.stat('/menu.json') && true; } catch (e) { return false; } })()",
                  CLICK_DEADLINE_MS);
    const tree = JSON.parse(await page.evaluate("new TextDecoder().decode(FS.readFile('/menu.json'))"));
    let play = null;
    (function find(node) {
        if (play) return;
        if (node.name === "Play" && node.visible) play = node;
        (node.children || []).forEach(find);
    })(tree);
    check(play !== null, "the main menu has its play button");
    if (play === null) return;
    if (how === "key") {
        // Esc is the device's back key: on the main menu it closes the privacy popup.
        await page.keyboard.press("Escape");
        const closed = 'window.quillmarr.events.some(line => line.includes(\'"name":"policyOutGoing"\'))';
        await waitFor(page, closed, CLICK_DEADLINE_MS).catch(() => {});
        check(await page.evaluate(closed), "a real Esc reaches the game as the back key");
        await page.context().close();
        return;
    }
    const box = await page.locator("#canvas").boundingBox();
    const [x, y, w, h] = play.box;
    const cssX = box.x + (x + w / 2) / 960 * box.width;
    const cssY = box.y + (1 - (y + h / 2) / 640) * box.height;
    if (how === "tap")
        await page.touchscreen.tap(cssX, cssY);
    else
        await page.mouse.click(cssX, cssY);
    await waitFor(page, `window.quillmarr.events.some(line => line.includes('"ev":"screen"') &&
                                                           line.includes('GamePlaySceneSelection'))`,
                  CLICK_DEADLINE_MS).catch(() => {});
    const events = await page.evaluate("window.quillmarr.events");
    check(events.some(line => line.includes('"ev":"screen"') && line.includes("GamePlaySceneSelection")),
          `a real ${how} on the canvas's play button leads to scene selection`);
    await page.context().close();
}

// --- the golden traces, replayed in the page ---------------------------------------------------

const tracesDir = option("--traces", "");
const traceNames = option("--trace-names", "");
const TRACE_DEADLINE_MS = 20 * 60 * 1000;

// The options of a trace run as the desktop's trace test gives them: pinned-options.txt, then
// the script's "# trace:" lines replacing them by name or added after them.
function traceOptions(script) {
    const options = new Map();
    const take = words => {
        for (let i = 0; i < words.length; i++) {
            const name = words[i];
            options.set(name, i + 1 < words.length && !words[i + 1].startsWith("--") ? words[++i] : "");
        }
    };
    const words = (text, keep) => text.split("\n").filter(keep).join(" ").split(/\s+/).filter(Boolean);
    take(words(fs.readFileSync(path.join(tracesDir, "pinned-options.txt"), "utf8"),
               line => !line.startsWith("#")));
    take(words(script, line => line.startsWith("# trace:")).filter(word => word !== "#" && word !== "trace:"));
    return options;
}

// Each trace whose run the page can make: not the demo (compared above with the desktop's run)
// nor one with a misbehaving promotion server (this test's server behaves).
async function traceReplays(browser, base, port) {
    const wanted = traceNames ? traceNames.split(",") : null;
    for (const file of fs.readdirSync(tracesDir).filter(name => name.endsWith(".script")).sort()) {
        const name = file.slice(0, -".script".length);
        if (wanted && !wanted.includes(name)) continue;
        const script = fs.readFileSync(path.join(tracesDir, file), "utf8");
        const options = traceOptions(script);
        if (options.has("--autoplay") || options.has("--sample-fault")) {
            console.log(`skipped: the trace ${name} (its run needs the desktop)`);
            continue;
        }
        const server = `127.0.0.1:${port}`;
        if (options.get("--promo-server") === "sample") options.set("--promo-server", server);
        fs.writeFileSync(path.join(pageDir, `trace-${name}.script`), script);
        const query = [`script=trace-${name}.script`, "headless"];
        for (const [option, value] of options)
            query.push(option.slice(2) + (value ? "=" + encodeURIComponent(value) : ""));
        const page = await openPage(browser, `${base}/quillmarr.html?${query.join("&")}`);
        await waitFor(page, "window.quillmarr && window.quillmarr.exitStatus !== null", TRACE_DEADLINE_MS);
        // Why a transfer had no answer is said in the network library's own words.
        const reasonless = line => line.replace(/("text":"http: no answer from [^ ]+): [^"]*"/, '$1"');
        const got = (await page.evaluate("window.quillmarr.events"))
            .map(line => reasonless(line.split('"/data/').join('"<data>/').split(server).join("<server>")));
        const expected = fs.readFileSync(path.join(tracesDir, `${name}.trace`), "utf8").trimEnd()
            .split("\n").map(reasonless);
        check(difference(expected, got) === "", `the page replays the trace ${name} (${expected.length} lines)`,
              difference(expected, got).split("desktop:").join("trace:"));
        await page.context().close();
        fs.rmSync(path.join(pageDir, `trace-${name}.script`), {force: true});
    }
}

const server = await serve(pageDir);
const base = `http://127.0.0.1:${server.address().port}`;
const browser = await launch();
const figures = {downloadBytes: downloadSize()};
try {
    const reference = desktopAutoplay();
    await clickTest(browser, base, "click");
    await clickTest(browser, base, "tap");
    await clickTest(browser, base, "key");
    await promotionTest(browser, base, server.address().port);
    await autoplayTest(browser, base, reference, figures);
    await noFillAutoplayTest(browser, base);
    if (figuresFile) await drawingAutoplay(browser, base, figures);
    if (tracesDir) await traceReplays(browser, base, server.address().port);
} catch (error) {
    check(false, "the page runs", String(error && error.stack || error));
} finally {
    await browser.close();
    server.close();
    fs.rmSync(path.join(pageDir, "click-test.txt"), {force: true});
    fs.rmSync(path.join(pageDir, "promotion-test.txt"), {force: true});
}
console.log(`figures: first frame ${figures.firstFrameMs ? figures.firstFrameMs.toFixed(0) : "?"} ms after ` +
            `the page opened, ${(figures.downloadBytes / 1048576).toFixed(2)} MiB to download, the headless ` +
            `demo in ${figures.headlessAutoplaySeconds ? figures.headlessAutoplaySeconds.toFixed(1) : "?"} s` +
            (figures.framesPerSecond ? `, ${figures.framesPerSecond.toFixed(1)} frames/s drawing every frame ` +
                                       `(${figures.autoplayFrames} frames)` : ""));
if (figuresFile) fs.writeFileSync(figuresFile, JSON.stringify(figures, null, 2) + "\n");
console.log(`${passes} passed, ${failures} failed`);
if (failures === 0) fs.rmSync(scratch, {recursive: true, force: true});
else console.log(`pictures and logs kept in ${scratch}`);
process.exit(failures === 0 ? 0 : 1);

// The web build played in Debian's headless Chromium, checked against the desktop program, with
// the browser's own autoplay policy (sound only after a gesture of the player):
//   1. the autoplay plays the whole game in the page; its event log is the desktop headless run's
//      with the same seed (same events, same frames), and the page's shots at the demo's steps
//      match the desktop's within a small tolerance; the photo is offered as a download;
//   2. a real click and a real tap on the canvas reach the game (the main menu's play button),
//      and Esc reaches it as the back key;
//   3. the launch against a promotion server on the page's own origin (the sample of
//      tools/promo_server/, served here) fetches and downloads what the desktop's does, in the
//      same frames;
//   4. with --traces DIR (tests/traces), the golden traces replayed in the page: each script's
//      log is its trace, line for line (--trace-names A,B for some of them);
//   5. the page's server (web/serve.py) gives out the page's own files only, gzipped to a
//      browser that takes it;
//   6. the installed app: no installability errors, the manifest and its icons; the service
//      worker keeps every file, the page reloads and plays a scene with the network and the
//      server gone, and a new build's worker drops the old cache;
//   7. loading: the progress bar on a 4 Mbit/s link, a clear message without WebGL or
//      WebAssembly;
//   8. on a phone (landscape and portrait, touch, 3 pixels a CSS pixel): the canvas fills the
//      screen, upright the page asks to turn the phone and the game is in the background, the
//      page neither scrolls nor zooms nor selects nor opens a menu, a second finger leaves the
//      first one's press alone, and the sound starts with the first tap;
//   9. a hidden page sends the game to the background and holds its sound, shown again it
//      brings it back;
//  10. the figures: page load to first frame, download and transfer size, first frame on the
//      4 Mbit/s link and, with --figures FILE (written as JSON there), each frame's time of the
//      demo drawing every frame, beside the desktop's.
// Usage: node web_test.mjs --page build-web/page --desktop build/app/quillmarr
//            --promo-sample tools/promo_server/sample --serve web/serve.py [--traces DIR]
//            [--figures FILE [--runs N]] [--only PART,...]
// Chromium is the one on the PATH (or $CHROMIUM); nothing is downloaded. Runs on Node.js 18.

import {execFile, execFileSync, spawn, spawnSync} from "node:child_process";
import fs from "node:fs";
import http from "node:http";
import os from "node:os";
import path from "node:path";
import {promisify} from "node:util";
import zlib from "node:zlib";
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

const pageDir = path.resolve(option("--page", "build-web/page"));
const desktop = path.resolve(option("--desktop", "build/app/quillmarr"));
const promoSample = path.resolve(option("--promo-sample", "tools/promo_server/sample"));
const pageServer = path.resolve(option("--serve", "web/serve.py"));
const figuresFile = option("--figures", "");
const scratch = fs.mkdtempSync(path.join(os.tmpdir(), "quillmarr-web-"));
// The scripts the test runs in the page, served beside it under /test/.
const testFiles = path.join(scratch, "test-files");
fs.mkdirSync(testFiles);
function testScript(name, text) {
    fs.writeFileSync(path.join(testFiles, name), text);
    return `test/${name}`;
}

function chromiumPath() {
    if (process.env.CHROMIUM) return process.env.CHROMIUM;
    for (const name of ["chromium", "chromium-browser"]) {
        const found = spawnSync("sh", ["-c", `command -v ${name}`], {encoding: "utf8"});
        if (found.status === 0) return found.stdout.trim();
    }
    throw new Error("no chromium on the PATH");
}

// --- the test's server: the page's folder, on 127.0.0.1 only --------------------------------

const TYPES = {".html": "text/html", ".js": "text/javascript", ".wasm": "application/wasm",
               ".data": "application/octet-stream", ".txt": "text/plain", ".png": "image/png",
               ".webmanifest": "application/manifest+json"};

// The promotion server's files live under /tavvik_extra/ beside the page, as the sample server
// gives them: "{server}" in the rules becomes this server's address. The test's scripts are
// under /test/. A file's gzip copy goes to a browser that takes it, as web/serve.py does.
function serve(folder) {
    const server = http.createServer((request, answer) => {
        let name = decodeURIComponent(new URL(request.url, "http://x").pathname);
        const promotion = name.startsWith("/tavvik_extra/");
        const scripts = name.startsWith("/test/");
        if (scripts) name = name.slice("/test".length);
        const root = promotion ? promoSample : scripts ? testFiles : folder;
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
        const gzipped = /\bgzip\b/.test(request.headers["accept-encoding"] || "") && fs.existsSync(file + ".gz");
        answer.writeHead(200, {"Content-Type": TYPES[path.extname(file)] || "application/octet-stream",
                               "Cache-Control": "no-store", "Vary": "Accept-Encoding",
                               ...(gzipped ? {"Content-Encoding": "gzip"} : {})});
        fs.createReadStream(gzipped ? file + ".gz" : file).pipe(answer);
    });
    return new Promise(resolve => server.listen(0, "127.0.0.1", () => resolve(server)));
}

// web/serve.py on a folder and a port (0: a free one), as `./scripts/web.sh` runs it.
function startPageServer(folder, port) {
    return new Promise((resolve, reject) => {
        const child = spawn("python3", [pageServer, folder, String(port)], {stdio: ["ignore", "pipe", "inherit"]});
        let output = "";
        child.on("error", reject);
        child.on("exit", status => reject(new Error(`web/serve.py ended (${status}): ${output}`)));
        child.stdout.on("data", chunk => {
            output += chunk;
            const found = /http:\/\/127\.0\.0\.1:(\d+)\//.exec(output);
            if (!found) return;
            child.stdout.removeAllListeners("data");
            child.stdout.resume();
            resolve({port: Number(found[1]), origin: `http://127.0.0.1:${found[1]}`,
                     stop: () => new Promise(done => {
                         child.removeAllListeners("exit");
                         if (child.exitCode !== null || child.signalCode !== null) return done();
                         child.on("exit", () => done());
                         child.kill();
                     })});
        });
    });
}

// One request with the path exactly as given (no normalising), its status, headers and body.
function rawGet(port, target, headers = {}, method = "GET") {
    return new Promise((resolve, reject) => {
        const request = http.request({host: "127.0.0.1", port, path: target, method, headers}, answer => {
            const chunks = [];
            answer.on("data", chunk => chunks.push(chunk));
            answer.on("end", () => resolve({status: answer.statusCode, headers: answer.headers,
                                            body: Buffer.concat(chunks)}));
        });
        request.on("error", reject);
        request.end();
    });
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

// The browser as a player has it: sound only after a gesture (the desktop browser's default
// policy, named so that no other default slips in).
const BROWSER = {
    executablePath: chromiumPath(),
    headless: true,
    // Chromium's sandbox cannot start as root; anyone else keeps it.
    chromiumSandbox: !(typeof process.getuid === "function" && process.getuid() === 0),
    args: ["--enable-unsafe-swiftshader", "--disable-background-networking",
           "--disable-component-update", "--disable-sync", "--no-first-run",
           "--autoplay-policy=document-user-activation-required",
           "--disable-background-timer-throttling", "--disable-renderer-backgrounding"],
};

async function launch() {
    return chromium.launch(BROWSER);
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

// The same for an expression whose value is a promise; true when it came true in time.
async function waitForPromise(page, expression, deadlineMs) {
    for (const started = Date.now(); Date.now() - started < deadlineMs; await page.waitForTimeout(250)) {
        if (await page.evaluate(expression)) return true;
    }
    return false;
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
    for (const name of ["quillmarr.html", "quillmarr.js", "quillmarr.wasm", "quillmarr.data"])
        bytes += fs.statSync(path.join(pageDir, name)).size;
    return bytes;
}

const FIRST_FRAME = "window.quillmarr && window.quillmarr.firstFrameMs !== null";
const FIRST_FRAME_DEADLINE_MS = 120000;

// The node tree's play button on the main menu, from a `tree` file the page wrote.
async function playButton(page, treeFile, evaluate = expression => page.evaluate(expression)) {
    const tree = JSON.parse(await evaluate(`new TextDecoder().decode(FS.readFile('${treeFile}'))`));
    let play = null;
    (function find(node) {
        if (play) return;
        if (node.name === "Play" && node.visible) play = node;
        (node.children || []).forEach(find);
    })(tree);
    return play;
}

// A point of the design area (origin bottom left, 960 x 640) in the canvas's CSS pixels.
async function designToPage(page, x, y) {
    const box = await page.locator("#canvas").boundingBox();
    return {x: box.x + x / 960 * box.width, y: box.y + (1 - y / 640) * box.height};
}

const reachedSceneSelection = `window.quillmarr.events.some(line => line.includes('"ev":"screen"') &&
                                                                  line.includes('GamePlaySceneSelection'))`;

// The demo in a headless page, as fast as it can, drawing only the shots' frames.
async function autoplayTest(browser, base, reference, figures) {
    const page = await openPage(browser,
                                `${base}/quillmarr.html?autoplay&headless&placeholder-ads&seed=${SEED}` +
                                `&shots=/shots`);
    const downloads = [];
    page.on("download", download => downloads.push(download));
    await waitFor(page, FIRST_FRAME, FIRST_FRAME_DEADLINE_MS);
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

// The desktop program's frame times over the same demo drawing every frame (headless, on the
// cores this test was given), to set beside the page's.
function desktopDrawing(figures) {
    const out = path.join(scratch, "desktop-drawing");
    fs.mkdirSync(out, {recursive: true});
    const times = path.join(out, "frames.tsv");
    execFileSync(desktop, ["--headless", "--autoplay", "--draw-every-frame", "--seed", String(SEED),
                           "--data-dir", path.join(out, "data"), "--gallery", path.join(out, "gallery"),
                           "--frame-times", times], {stdio: ["ignore", "ignore", "pipe"]});
    const [header, ...rows] = fs.readFileSync(times, "utf8").trim().split("\n");
    const wall = header.split("\t").indexOf("wall_ms");
    figures.desktopFrameTimesMs = rows.map(row => Number(row.split("\t")[wall]));
}

// The figures of the demo drawing every frame, each frame shown by the browser: its frames per
// second over the whole run and each frame's time (from its start to the next one's).
async function drawingAutoplay(browser, base, figures) {
    const page = await openPage(browser,
                                `${base}/quillmarr.html?autoplay&headless&draw-every-frame&seed=${SEED}`);
    await waitFor(page, FIRST_FRAME, FIRST_FRAME_DEADLINE_MS);
    const loadAtStart = os.loadavg();
    const started = Date.now();
    await waitFor(page, "window.quillmarr.exitStatus !== null", AUTOPLAY_DEADLINE_MS);
    const seconds = (Date.now() - started) / 1000;
    const events = await page.evaluate("window.quillmarr.events");
    const frames = JSON.parse(events[events.length - 1]).f;
    check(await page.evaluate("window.quillmarr.exitStatus") === 0,
          "the demo drawing every frame ends with status 0");
    figures.runs = figures.runs || [];
    figures.runs.push({frames, seconds, framesPerSecond: frames / seconds,
                       frameTimesMs: await page.evaluate("window.quillmarr.frameTimes"),
                       loadAtStart, loadAtEnd: os.loadavg()});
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
    const page = await openPage(browser, `${base}/quillmarr.html?script=${testScript("promotion.txt", script)}&headless` +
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
    const page = await openPage(browser, `${base}/quillmarr.html?script=${testScript("menu.txt", MENU_SCRIPT)}`,
                                how === "tap" ? {hasTouch: true} : {});
    await waitFor(page, MENU_TREE_WRITTEN, CLICK_DEADLINE_MS);
    const play = await playButton(page, "/menu.json");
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
    const [x, y, w, h] = play.box;
    const point = await designToPage(page, x + w / 2, y + h / 2);
    if (how === "tap")
        await page.touchscreen.tap(point.x, point.y);
    else
        await page.mouse.click(point.x, point.y);
    await waitFor(page, reachedSceneSelection, CLICK_DEADLINE_MS).catch(() => {});
    check(await page.evaluate(reachedSceneSelection),
          `a real ${how} on the canvas's play button leads to scene selection`);
    await page.context().close();
}

// The launch to the main menu, its node tree for the play button's place, then frames enough
// for a person's input to arrive.
const MENU_SCRIPT = "wait 8\ntree /menu.json\nframes 100000\n";
const MENU_TREE_WRITTEN = "(() => { try { return FS.stat('/menu.json') && true; } catch (e) { return false; } })()";

// --- the page's server ------------------------------------------------------------------------

async function serverTest() {
    const server = await startPageServer(pageDir, 0);
    try {
        const wasm = fs.readFileSync(path.join(pageDir, "quillmarr.wasm"));
        const plain = await rawGet(server.port, "/quillmarr.wasm");
        check(plain.status === 200 && !plain.headers["content-encoding"] && plain.body.equals(wasm) &&
              plain.headers["content-type"] === "application/wasm",
              "web/serve.py gives the code as it is to a browser that takes no gzip");
        const packed = await rawGet(server.port, "/quillmarr.wasm", {"Accept-Encoding": "br, gzip"});
        check(packed.status === 200 && packed.headers["content-encoding"] === "gzip" &&
              zlib.gunzipSync(packed.body).equals(wasm) && packed.body.length < wasm.length * 0.5,
              `web/serve.py gives it gzipped to one that does (${packed.body.length} of ${wasm.length} bytes)`);
        const again = await rawGet(server.port, "/quillmarr.wasm",
                                   {"Accept-Encoding": "gzip", "If-None-Match": packed.headers.etag});
        check(again.status === 304 && again.body.length === 0, "and revalidates it by its ETag");
        const home = await rawGet(server.port, "/");
        check(home.status === 302 && home.headers.location === "/quillmarr.html", "the site's root leads to the page");
        const outside = ["/Makefile", "/CMakeFiles/", "/CMakeCache.txt", "/../CMakeCache.txt",
                         "/%2e%2e/CMakeCache.txt", "/..%2fCMakeCache.txt", "/quillmarr.wasm.gz",
                         "/page/quillmarr.html", "//etc/passwd", "/.", "/favicon.ico"];
        const answered = [];
        for (const target of outside) {
            const answer = await rawGet(server.port, target);
            if (answer.status !== 404) answered.push(`${target}: ${answer.status}`);
        }
        check(answered.length === 0, "web/serve.py gives out nothing but the page's own files", answered.join(", "));
        const head = await rawGet(server.port, "/favicon.png", {}, "HEAD");
        check(head.status === 200 && head.headers["content-type"] === "image/png", "the page has its favicon");
    } finally {
        await server.stop();
    }
}

// --- the installed app and offline play -------------------------------------------------------

// The page's files as its service worker lists them.
function workerFiles(folder) {
    const worker = fs.readFileSync(path.join(folder, "service-worker.js"), "utf8");
    return {version: JSON.parse(/const VERSION = (".*?");/.exec(worker)[1]),
            files: JSON.parse(/const FILES = (\[.*?\]);/.exec(worker)[1])};
}

const CACHED = `(async () => {
    const names = (await caches.keys()).filter(name => name.startsWith("quillmarr-"));
    const files = {};
    for (const name of names)
        files[name] = (await (await caches.open(name)).keys()).map(request => new URL(request.url).pathname.slice(1)).sort();
    return files;
})()`;

async function appTest(reference) {
    // A copy of the page, so that a new build can be made of it.
    const folder = path.join(scratch, "page");
    fs.cpSync(pageDir, folder, {recursive: true});
    let server = await startPageServer(folder, 0);
    const origin = server.origin;
    // Installability is judged for a profile of one's own, not an off-the-record one.
    const context = await chromium.launchPersistentContext(path.join(scratch, "profile"),
                                                           {...BROWSER, viewport: {width: 960, height: 640}});
    try {
        const page = context.pages()[0] || await context.newPage();
        page.on("pageerror", error => console.log("page error: " + error.message));
        await page.goto(`${origin}/quillmarr.html`);
        await waitFor(page, FIRST_FRAME, FIRST_FRAME_DEADLINE_MS);
        const cdp = await context.newCDPSession(page);
        const {installabilityErrors} = await cdp.send("Page.getInstallabilityErrors");
        check(installabilityErrors.length === 0, "Chromium finds the page installable as an app",
              JSON.stringify(installabilityErrors));
        const manifest = await page.evaluate(`(async () => {
            const link = document.querySelector('link[rel="manifest"]');
            const manifest = await (await fetch(link.href)).json();
            for (const icon of manifest.icons) {
                const image = await createImageBitmap(await (await fetch(icon.src)).blob());
                icon.drawn = image.width + "x" + image.height;
            }
            const favicon = await createImageBitmap(await (await fetch(document.querySelector('link[rel="icon"]').href)).blob());
            manifest.favicon = favicon.width + "x" + favicon.height;
            return manifest;
        })()`);
        const icons = manifest.icons.map(icon => `${icon.sizes}=${icon.drawn}`).sort().join(" ");
        check(manifest.name === "Quillmarr" && manifest.short_name === "Quillmarr" &&
              manifest.display === "fullscreen" && manifest.orientation === "landscape" &&
              /^#[0-9a-f]{6}$/.test(manifest.theme_color) && /^#[0-9a-f]{6}$/.test(manifest.background_color) &&
              icons === "192x192=192x192 512x512=512x512" && manifest.favicon === "32x32",
              "the manifest: name, short name, fullscreen, landscape, colours, icons of 192 and 512, a favicon",
              JSON.stringify(manifest));

        const {version, files} = workerFiles(folder);
        await waitFor(page, "navigator.serviceWorker.controller !== null", 60000);
        const cached = await page.evaluate(CACHED);
        check(JSON.stringify(cached) === JSON.stringify({[`quillmarr-${version}`]: files.slice().sort()}),
              `the service worker keeps the page and its ${files.length} files under this build's cache`,
              JSON.stringify(cached));

        // A new build on the same origin: its worker takes over and drops the old cache.
        const worker = path.join(folder, "service-worker.js");
        fs.writeFileSync(worker, fs.readFileSync(worker, "utf8").replace(`"${version}"`, '"next-build"'));
        fs.rmSync(worker + ".gz", {force: true});
        await page.goto(`${origin}/quillmarr.html`);
        await waitFor(page, FIRST_FRAME, FIRST_FRAME_DEADLINE_MS);
        await page.evaluate("navigator.serviceWorker.getRegistration().then(registration => registration.update())");
        const onlyNew = `(${CACHED}).then(files => Object.keys(files).join() === "quillmarr-next-build")`;
        check(await waitForPromise(page, onlyNew, 60000), "a new build's service worker drops the old build's cache",
              JSON.stringify(await page.evaluate(CACHED)));

        // No network and no server: the page and every file come from the worker's cache. The
        // stored data goes, so that the run starts as the desktop's did (the removal waits for
        // this page to close).
        await page.evaluate("indexedDB.deleteDatabase('/data'), true");
        await server.stop();
        await cdp.send("Network.enable");
        await cdp.send("Network.emulateNetworkConditions", {offline: true, latency: 0, downloadThroughput: -1, uploadThroughput: -1});
        const failed = [];
        page.on("requestfailed", request => failed.push(request.url()));
        await page.goto(`${origin}/quillmarr.html?autoplay&headless&placeholder-ads&seed=${SEED}&shots=/shots`);
        const levelUp = `window.quillmarr.events.some(line => line.includes('"name":"LevelUp"'))`;
        await waitFor(page, levelUp, 5 * 60 * 1000).catch(() => {});
        const events = (await page.evaluate("window.quillmarr.events")).map(line => normalise(line, "/data", "/shots"));
        const expected = reference.events.map(line => normalise(line, reference.dataDir, reference.shots));
        const end = expected.findIndex(line => line.includes('"name":"LevelUp"')) + 1;
        const differs = difference(expected.slice(0, end), events.slice(0, end));
        check(end > 0 && events.length >= end && differs === "",
              `offline, the page reloads and plays its first scene as the desktop does (${end} lines)`,
              differs || `${events.length} lines`);
        check(failed.length === 0, "offline, nothing was asked of the network", failed.join(", "));
    } finally {
        await context.close();
        await server.stop();
    }
}

// --- loading -----------------------------------------------------------------------------------

// A phone's link: 4 Mbit/s down, 1 up, 40 ms each way; nothing in the browser's cache.
const THROTTLED = {offline: false, latency: 40, downloadThroughput: 4e6 / 8, uploadThroughput: 1e6 / 8};

async function loadingTest(browser, figures) {
    const server = await startPageServer(pageDir, 0);
    try {
        const context = await browser.newContext({viewport: {width: 960, height: 640}});
        const page = await context.newPage();
        const cdp = await context.newCDPSession(page);
        await cdp.send("Network.enable");
        await cdp.send("Network.setCacheDisabled", {cacheDisabled: true});
        await cdp.send("Network.emulateNetworkConditions", THROTTLED);
        const transfers = new Map();
        const encodings = {};
        cdp.on("Network.responseReceived", event => {
            const name = new URL(event.response.url).pathname.slice(1);
            encodings[name] = event.response.headers["Content-Encoding"] || event.response.headers["content-encoding"] || "";
        });
        cdp.on("Network.loadingFinished", event => transfers.set(event.requestId, event.encodedDataLength));
        await page.goto(`${server.origin}/quillmarr.html`);
        const shares = new Set();
        while (await page.evaluate(FIRST_FRAME) === false) {
            shares.add(await page.evaluate("document.getElementById('bar-fill').style.width"));
            await page.waitForTimeout(100);
        }
        const transferred = [...transfers.values()].reduce((sum, bytes) => sum + bytes, 0);
        const firstFrame = await page.evaluate("window.quillmarr.firstFrameSinceNavigationMs");
        const between = [...shares].map(parseFloat).filter(share => share > 0 && share < 100);
        check(between.length >= 3, `the progress bar shows the download as it goes (${between.length} steps seen)`,
              [...shares].join(" "));
        check(await page.evaluate("getComputedStyle(document.getElementById('loading')).display") === "none",
              "the loading cover is gone once the game has drawn");
        check(["quillmarr.wasm", "quillmarr.data", "quillmarr.js", "quillmarr.html"].every(name => encodings[name] === "gzip"),
              "the page, its code and its assets come gzipped", JSON.stringify(encodings));
        figures.transferBytes = transferred;
        figures.throttledFirstFrameMs = firstFrame;
        console.log(`  on 4 Mbit/s: ${(transferred / 1048576).toFixed(2)} MiB transferred, first frame after ${firstFrame.toFixed(0)} ms`);
        await context.close();

        // What the game cannot do without, said in the page.
        const missing = {
            WebAssembly: "delete window.WebAssembly;",
            WebGL: `const original = HTMLCanvasElement.prototype.getContext;
                    HTMLCanvasElement.prototype.getContext = function (type, ...rest) {
                        return /webgl/.test(type) ? null : original.call(this, type, ...rest);
                    };`,
        };
        for (const [feature, removal] of Object.entries(missing)) {
            const bare = await browser.newContext();
            await bare.addInitScript(removal);
            const shown = await bare.newPage();
            await shown.goto(`${server.origin}/quillmarr.html`);
            await waitFor(shown, "window.quillmarr.failure !== null", 30000).catch(() => {});
            const text = await shown.evaluate("document.getElementById('loading').innerText");
            const started = await shown.evaluate("typeof Module.calledRun !== 'undefined' || window.quillmarr.events.length > 0");
            check(text.includes(feature) && !started, `without ${feature} the page says so and starts nothing`, text);
            await bare.close();
        }
    } finally {
        await server.stop();
    }
}

// --- on a phone ---------------------------------------------------------------------------------

const PHONE = {
    isMobile: true, hasTouch: true, deviceScaleFactor: 3,
    userAgent: "Mozilla/5.0 (Linux; Android 14; Pixel 8) AppleWebKit/537.36 (KHTML, like Gecko) " +
               "Chrome/156.0.0.0 Mobile Safari/537.36",
};
const LANDSCAPE = {width: 844, height: 390};
const PORTRAIT = {width: 390, height: 844};

const lifecycle = op => `window.quillmarr.events.filter(line => line.includes('"ev":"lifecycle"') &&
                                                                line.includes('"op":"${op}"')).length`;

// How the page sits on the screen: the canvas's box and pixels, the turn notice.
const LAYOUT = `(() => {
    const canvas = document.getElementById("canvas");
    const box = canvas.getBoundingClientRect();
    return {box: [box.x, box.y, box.width, box.height].map(Math.round).join(","),
            pixels: canvas.width + "x" + canvas.height,
            turn: getComputedStyle(document.getElementById("turn")).display};
})()`;

async function phoneTest(browser, base) {
    // The game played on a phone held upright, then turned, then upright again.
    const context = await browser.newContext({...PHONE, viewport: PORTRAIT});
    const page = await context.newPage();
    await page.goto(`${base}/quillmarr.html`);
    await waitFor(page, FIRST_FRAME, FIRST_FRAME_DEADLINE_MS);
    let layout = await page.evaluate(LAYOUT);
    check(layout.turn === "flex" && layout.box === `0,0,${PORTRAIT.width},${PORTRAIT.height}`,
          "upright, the page asks to turn the phone over a canvas filling the screen", JSON.stringify(layout));
    check(await page.evaluate(lifecycle("background")) === 1, "upright, the game waits in the background");
    await page.setViewportSize(LANDSCAPE);
    const filled = `(${LAYOUT}).pixels === "${LANDSCAPE.width * 3}x${LANDSCAPE.height * 3}"`;
    await waitFor(page, filled, 30000).catch(() => {});
    layout = await page.evaluate(LAYOUT);
    check(layout.turn === "none" && layout.box === `0,0,${LANDSCAPE.width},${LANDSCAPE.height}` &&
          layout.pixels === `${LANDSCAPE.width * 3}x${LANDSCAPE.height * 3}`,
          "turned, the canvas fills the screen with a pixel for each of the phone's", JSON.stringify(layout));
    check(await page.evaluate(lifecycle("foreground")) === 1, "turned, the game comes to the foreground");
    const style = await page.evaluate(`(() => {
        const html = getComputedStyle(document.documentElement), body = getComputedStyle(document.body);
        const canvas = getComputedStyle(document.getElementById("canvas"));
        return [canvas.touchAction, body.touchAction, html.overscrollBehaviorY, body.overscrollBehaviorY,
                body.userSelect, html.overflow].join(" ");
    })()`);
    check(style === "none none none none none hidden",
          "the page neither pans, zooms, pulls to refresh nor selects text under a finger", style);
    // A long press opens no menu; pinching and pulling down move nothing.
    const menu = await page.evaluate(`(() => {
        const press = new MouseEvent("contextmenu", {bubbles: true, cancelable: true});
        document.getElementById("canvas").dispatchEvent(press);
        return press.defaultPrevented;
    })()`);
    const cdp = await context.newCDPSession(page);
    const touch = (type, points) => cdp.send("Input.dispatchTouchEvent", {type, touchPoints: points});
    await touch("touchStart", [{x: 300, y: 100, id: 1}, {x: 500, y: 100, id: 2}]);
    for (let step = 1; step <= 5; step++)
        await touch("touchMove", [{x: 300 - 40 * step, y: 100 + 40 * step, id: 1}, {x: 500 + 40 * step, y: 100 + 40 * step, id: 2}]);
    await touch("touchEnd", []);
    const still = await page.evaluate("[visualViewport.scale, scrollX, scrollY, document.getSelection().toString()].join()");
    check(menu && still === "1,0,0,", "a long press opens no menu; pinching and pulling down leave the page as it was",
          `menu prevented: ${menu}; scale, scroll, selection: ${still}`);
    await page.setViewportSize(PORTRAIT);
    await waitFor(page, `${lifecycle("background")} === 2`, 30000).catch(() => {});
    check(await page.evaluate(`${lifecycle("background")} === 2 && (${LAYOUT}).turn === "flex"`),
          "upright again, the game goes back to the background");
    await context.close();

    // The menu in landscape: sound after the first tap, and a second finger on the screen while
    // the first presses the play button. Playwright's own evaluations count as the player's
    // gestures, so until the tap the page is read without them.
    const played = await browser.newContext({...PHONE, viewport: LANDSCAPE});
    const menuPage = await played.newPage();
    const fingers = await played.newCDPSession(menuPage);
    const quietly = async expression => {
        const {result, exceptionDetails} = await fingers.send("Runtime.evaluate",
            {expression, returnByValue: true, awaitPromise: true, userGesture: false});
        return exceptionDetails ? undefined : result.value;
    };
    await menuPage.goto(`${base}/quillmarr.html?script=${testScript("phone-menu.txt", MENU_SCRIPT)}`);
    for (const started = Date.now(); !(await quietly(MENU_TREE_WRITTEN)) && Date.now() - started < CLICK_DEADLINE_MS;)
        await menuPage.waitForTimeout(250);
    const play = await playButton(menuPage, "/menu.json", quietly);
    const sound = "Module.quillmarrAudio.context ? Module.quillmarrAudio.context.state : 'none'";
    const before = await quietly(`(navigator.userActivation.hasBeenActive ? "active " : "") + (${sound})`);
    // The first finger rests on the stage; the others press the play button, which acts at
    // once on the game's touch: while the first is down they must not be that touch, not even
    // after one of them has lifted.
    const [x, y, w, h] = play.box;
    const onPlay = await designToPage(menuPage, x + w / 2, y + h / 2);
    const stage = await designToPage(menuPage, 480, 300);
    const first = {...stage, id: 1}, second = {...onPlay, id: 2}, third = {...onPlay, id: 3};
    // touchEnd lifts the fingers it names.
    const press = (type, points) => fingers.send("Input.dispatchTouchEvent", {type, touchPoints: points});
    await press("touchStart", [first]);
    await press("touchMove", [{...first, x: first.x + 10}]);
    await press("touchStart", [{...first, x: first.x + 10}, second]);
    for (let step = 1; step <= 4; step++)
        await press("touchMove", [{...first, x: first.x + 10}, {...second, x: second.x + 30 * step, y: second.y - 10 * step}]);
    await press("touchEnd", [{...second, x: second.x + 120, y: second.y - 40}]);
    await press("touchStart", [{...first, x: first.x + 10}, third]);
    await press("touchEnd", [third]);
    await press("touchMove", [{...first, x: first.x + 30, y: first.y + 20}]);
    await press("touchEnd", [{...first, x: first.x + 30, y: first.y + 20}]);
    await menuPage.waitForTimeout(500);
    const leftAlone = !(await quietly(reachedSceneSelection));
    // The first finger's lift ended the game's touch: the next finger is the game's.
    await press("touchStart", [{...onPlay, id: 4}]);
    await press("touchEnd", [{...onPlay, id: 4}]);
    await waitFor(menuPage, reachedSceneSelection, CLICK_DEADLINE_MS).catch(() => {});
    check(leftAlone && await menuPage.evaluate(reachedSceneSelection),
          "while a finger rests on the game, other fingers' presses, drags and lifts are not the game's touch",
          `the play button taken by another finger: ${!leftAlone}; by the next tap: ${await menuPage.evaluate(reachedSceneSelection)}`);
    const running = `(${sound}) === "running"`;
    await waitFor(menuPage, running, 10000).catch(() => {});
    const after = await menuPage.evaluate(sound);
    check(before === "suspended" && after === "running",
          "the browser holds the menu's music until the first tap, and the tap starts it", `${before} -> ${after}`);
    await played.close();
}

// --- a hidden page --------------------------------------------------------------------------------

// Headless Chromium keeps every page visible, whatever is in front: the page is told it is
// hidden as the browser tells it, through document.hidden and a visibilitychange event.
const setHidden = hidden => `(() => {
    Object.defineProperty(document, "hidden", {configurable: true, get: () => ${hidden}});
    Object.defineProperty(document, "visibilityState", {configurable: true, get: () => "${hidden ? "hidden" : "visible"}"});
    document.dispatchEvent(new Event("visibilitychange"));
})()`;

async function hiddenTest(browser, base) {
    const page = await openPage(browser, `${base}/quillmarr.html`);
    await waitFor(page, FIRST_FRAME, FIRST_FRAME_DEADLINE_MS);
    // A key is a gesture: the sound starts (a letter means nothing to the game).
    await page.keyboard.press("KeyQ");
    const sound = "Module.quillmarrAudio.context && Module.quillmarrAudio.context.state";
    await waitFor(page, `(${sound}) === "running"`, 10000).catch(() => {});
    const playing = await page.evaluate(sound);
    await page.evaluate(setHidden(true));
    await waitFor(page, `(${sound}) === "suspended"`, 10000).catch(() => {});
    const hidden = [await page.evaluate(lifecycle("background")), await page.evaluate(sound)];
    await page.evaluate(setHidden(false));
    await waitFor(page, `(${sound}) === "running"`, 10000).catch(() => {});
    const shown = [await page.evaluate(lifecycle("foreground")), await page.evaluate(sound)];
    check(playing === "running" && hidden.join() === "1,suspended" && shown.join() === "1,running",
          "a hidden page sends the game to the background and holds its sound; shown, both come back",
          `sound ${playing}; hidden: ${hidden}; shown: ${shown}`);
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
        const query = [`script=${testScript(`trace-${name}.script`, script)}`, "headless"];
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
    }
}

const server = await serve(pageDir);
const base = `http://127.0.0.1:${server.address().port}`;
const browser = await launch();
const figures = {downloadBytes: downloadSize()};
// The parts of the test, by name (`--only NAME,...` runs some of them).
const only = option("--only", "");
const chosen = name => only === "" || only.split(",").includes(name);
try {
    const reference = desktopAutoplay();
    if (chosen("server")) await serverTest();
    if (chosen("click")) {
        await clickTest(browser, base, "click");
        await clickTest(browser, base, "tap");
        await clickTest(browser, base, "key");
    }
    if (chosen("phone")) await phoneTest(browser, base);
    if (chosen("hidden")) await hiddenTest(browser, base);
    if (chosen("loading")) await loadingTest(browser, figures);
    if (chosen("app")) await appTest(reference);
    if (chosen("promotion")) await promotionTest(browser, base, server.address().port);
    if (chosen("autoplay")) {
        await autoplayTest(browser, base, reference, figures);
        await noFillAutoplayTest(browser, base);
    }
    if (tracesDir && chosen("traces")) await traceReplays(browser, base, server.address().port);
    if (figuresFile) {
        desktopDrawing(figures);
        for (let run = 0; run < Number(option("--runs", "2")); run++) await drawingAutoplay(browser, base, figures);
    }
} catch (error) {
    check(false, "the page runs", String(error && error.stack || error));
} finally {
    await browser.close();
    server.close();
}
const mib = bytes => (bytes / 1048576).toFixed(2);
console.log(`figures: first frame ${figures.firstFrameMs ? figures.firstFrameMs.toFixed(0) : "?"} ms after ` +
            `the page opened, ${mib(figures.downloadBytes)} MiB to download` +
            (figures.transferBytes ? ` (${mib(figures.transferBytes)} MiB transferred, the first frame after ` +
                                     `${figures.throttledFirstFrameMs.toFixed(0)} ms on 4 Mbit/s)` : "") +
            `, the headless demo in ${figures.headlessAutoplaySeconds ? figures.headlessAutoplaySeconds.toFixed(1) : "?"} s` +
            (figures.framesPerSecond ? `, ${figures.framesPerSecond.toFixed(1)} frames/s drawing every frame ` +
                                       `(${figures.autoplayFrames} frames)` : ""));
if (figuresFile) fs.writeFileSync(figuresFile, JSON.stringify(figures, null, 2) + "\n");
console.log(`${passes} passed, ${failures} failed`);
if (failures === 0) fs.rmSync(scratch, {recursive: true, force: true});
else console.log(`pictures and logs kept in ${scratch}`);
process.exit(failures === 0 ? 0 : 1);

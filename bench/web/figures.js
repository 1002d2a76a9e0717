// The browser build's figures, in Debian's headless Chromium (SwiftShader):
//   node bench/web/figures.js SITE_DIR [SCRIPT]
// the download (raw, gzipped and brotli, as scripts/web_server.py sends it),
// then at 844x390 for each device pixel ratio (1 and 3) and CPU (as it is,
// and slowed 4x, about a mid-range phone's): the load to the start screen,
// the frame time on the start screen's orbiting camera and in the world
// after Play. With SCRIPT, the scripted run's wall time and its last lines
// (compare with the desktop's `tombeck --headless --script SCRIPT`). Last, the
// frame time walking in the world at DPR 3 (2532x1170), with the size dynamic
// resolution drew the world at and the page's main thread time a frame.
// The CPU is slowed through Chromium's DevTools protocol
// (Emulation.setCPUThrottlingRate): this bench is Chromium's only.
"use strict";
const fs = require("node:fs");
const http = require("node:http");
const os = require("node:os");
const path = require("node:path");
const zlib = require("node:zlib");
const puppeteer = require(path.join(__dirname, "../../tests/web/node_modules/puppeteer-core"));

const site = path.resolve(process.argv[2] || "build-web/site");
const script = process.argv[3];
const types = {".html": "text/html", ".js": "text/javascript", ".wasm": "application/wasm", ".script": "text/plain"};
const kib = (n) => `${(n / 1024).toFixed(0)} KiB`;

// rAF gaps over `count` frames: mean, median and 95th percentile.
async function frameGaps(page, count) {
  const frames = await page.evaluate((n) => new Promise((resolve) => {
    const times = [];
    const tick = (t) => {
      times.push(t);
      if (times.length < n + 1) requestAnimationFrame(tick);
      else resolve(times);
    };
    requestAnimationFrame(tick);
  }), count);
  const gaps = frames.slice(1).map((t, i) => t - frames[i]).sort((a, b) => a - b);
  const at = (q) => gaps[Math.min(gaps.length - 1, Math.floor(gaps.length * q))].toFixed(1);
  return `mean ${(gaps.reduce((a, b) => a + b, 0) / gaps.length).toFixed(1)} ms, median ${at(0.5)} ms, ` +
         `95th ${at(0.95)} ms`;
}

// A phone's screen at three device pixels to the CSS pixel (a 2532x1170
// canvas): into the world, walking forward (W held) for 300 frames; the
// world is drawn at fewer pixels while frames miss (dynamic resolution, on).
async function walkingFrameTimes(browser, base) {
  const page = await browser.newPage();
  await page.setViewport({width: 844, height: 390, deviceScaleFactor: 3, isMobile: true, hasTouch: true});
  await page.goto(`${base}/index.html?nosw`, {waitUntil: "load"});
  const widget = (name) => page.waitForFunction((n) => window.tombeck.widget && window.tombeck.widget(n),
                                                {polling: 50, timeout: 60000}, name).then((h) => h.jsonValue());
  for (let k = 0; k < 20; ++k) {
    const at = await widget("btnStart");
    await page.touchscreen.tap(at.x, at.y);
    try {
      await page.waitForFunction(() => window.tombeck.widget("btn_HouseShop"), {polling: 100, timeout: 2000});
      break;
    } catch (e) {
      // the start screen takes taps once the loading screen is gone
    }
  }
  await widget("btn_HouseShop");
  await new Promise((r) => setTimeout(r, 3000));  // past the world's first frames
  const canvas = await page.evaluate(() => {
    const c = document.querySelector("canvas");
    return `${c.width}x${c.height}`;
  });
  await page.keyboard.down("KeyW");
  await frameGaps(page, 60);  // the scale settles
  // The page's main thread busy a frame: the game's own code (the drawing
  // itself is the GPU process's).
  const cdp = await page.createCDPSession();
  await cdp.send("Performance.enable");
  const busy = async () => (await cdp.send("Performance.getMetrics")).metrics.find((m) => m.name === "TaskDuration").value;
  const busy0 = await busy();
  const walking = await frameGaps(page, 300);
  const code = ((await busy()) - busy0) * 1000 / 300;
  await page.keyboard.up("KeyW");
  const world = await page.evaluate(() => Module.UTF8ToString(Module._tombeck_world_size()));
  console.log(`frame time walking at DPR 3 (${canvas} canvas, 300 frames): ${walking}; world drawn at ${world}; ` +
              `the game's code ${code.toFixed(1)} ms a frame`);
  await page.close();
}

function downloadSizes() {
  let raw = 0, gz = 0, br = 0;
  for (const f of ["tombeck.wasm", "tombeck.js", "tombeck.data"]) {
    const b = fs.readFileSync(path.join(site, f));
    const z = zlib.gzipSync(b, {level: 9}).length;
    const r = fs.existsSync(path.join(site, f + ".br")) ? fs.statSync(path.join(site, f + ".br")).size
                                                         : zlib.brotliCompressSync(b).length;
    raw += b.length;
    gz += z;
    br += r;
    console.log(`${f}: ${kib(b.length)}, gzipped ${kib(z)}, brotli ${kib(r)}`);
  }
  console.log(`download: ${kib(raw)}, gzipped ${kib(gz)}, brotli ${kib(br)}`);
}

// Gaps between 300 animation frames: mean, median, 95th.
async function frameTimes(page) {
  const frames = await page.evaluate(() => new Promise((resolve) => {
    const times = [];
    const tick = (t) => {
      times.push(t);
      if (times.length < 301) requestAnimationFrame(tick);
      else resolve(times);
    };
    requestAnimationFrame(tick);
  }));
  const gaps = frames.slice(1).map((t, i) => t - frames[i]).sort((a, b) => a - b);
  const mean = gaps.reduce((a, b) => a + b, 0) / gaps.length;
  return `mean ${mean.toFixed(1)} ms, median ${gaps[150].toFixed(1)} ms, 95th ${gaps[285].toFixed(1)} ms`;
}

async function measure(browser, base, dpr, slowdown) {
  const page = await browser.newPage();
  try {
    await page.setViewport({width: 844, height: 390, deviceScaleFactor: dpr, isMobile: true, hasTouch: true});
    const cdp = await page.createCDPSession();
    await cdp.send("Emulation.setCPUThrottlingRate", {rate: slowdown});
    const t0 = Date.now();
    await page.goto(`${base}/index.html?nosw`, {waitUntil: "load"});
    await page.waitForFunction(() => window.tombeck.widget && window.tombeck.widget("btnStart") && !window.tombeck.widget("LoadingScreen"),
                               {polling: 20, timeout: 180000});
    const load = Date.now() - t0;
    await new Promise((r) => setTimeout(r, 1000));
    const start = await frameTimes(page);
    // Play, with a touch, until the world shows.
    const t1 = Date.now();
    for (let k = 0; k < 20 && !(await page.evaluate(() => window.tombeck.widget("btn_HouseShop"))); ++k) {
      const at = await page.evaluate(() => window.tombeck.widget("btnStart"));
      if (at) {
        await page.touchscreen.touchStart(at.x, at.y);
        await new Promise((r) => setTimeout(r, 80));
        await page.touchscreen.touchEnd();
      }
      await page.waitForFunction(() => window.tombeck.widget("btn_HouseShop") && !window.tombeck.widget("LoadingScreen"),
                                 {polling: 50, timeout: 5000 * slowdown}).catch(() => {});
    }
    const play = Date.now() - t1;
    await new Promise((r) => setTimeout(r, 1000));
    const world = await frameTimes(page);
    console.log(`DPR ${dpr}, CPU ${slowdown === 1 ? "as it is" : `${slowdown}x slower`}: load to the start screen ${load} ms; ` +
                `start screen ${start}; Play to the world drawn ${play} ms; in the world ${world}`);
  } finally {
    await page.close();
  }
}

(async () => {
  downloadSizes();
  const server = http.createServer((req, res) => {
    const name = decodeURIComponent(new URL(req.url, "http://x").pathname).slice(1) || "index.html";
    const file = name.startsWith("script/") ? path.resolve(name.slice(7)) : path.join(site, name);
    if (!fs.existsSync(file)) return res.writeHead(404), res.end();
    res.writeHead(200, {"content-type": types[path.extname(file)] || "application/octet-stream"});
    fs.createReadStream(file).pipe(res);
  });
  await new Promise((r) => server.listen(0, "127.0.0.1", r));
  const base = `http://127.0.0.1:${server.address().port}`;
  const profile = fs.mkdtempSync(path.join(os.tmpdir(), "tombeck-figures-"));
  const args = ["--headless=new", "--use-angle=swiftshader", "--enable-unsafe-swiftshader",
                "--disable-background-networking", "--disable-component-update", "--disable-sync", "--no-first-run",
                `--user-data-dir=${profile}`];
  if (process.getuid?.() === 0) args.push("--no-sandbox");
  const browser = await puppeteer.launch({executablePath: "/usr/bin/chromium", headless: "new", args});
  try {
    for (const dpr of [1, 3]) for (const slowdown of [1, 4]) await measure(browser, base, dpr, slowdown);
    await walkingFrameTimes(browser, base);
    if (script) {
      const run = await browser.newPage();
      await run.setViewport({width: 1280, height: 720});
      const s0 = Date.now();
      await run.goto(`${base}/index.html?nosw&script=script/${script}`, {waitUntil: "load"});
      await run.waitForFunction(() => window.tombeck.done, {polling: 100, timeout: 600000});
      const out = await run.evaluate(() => window.tombeck.output);
      console.log(`script ${script} in the page: ${Date.now() - s0} ms`);
      for (const line of out.filter((l) => !l.startsWith("dump ")).slice(-4)) console.log(`  ${line}`);
    }
  } finally {
    await browser.close();
    server.close();
    fs.rmSync(profile, {recursive: true, force: true});
  }
})().catch((e) => {
  console.error(e);
  process.exit(1);
});

// The browser build's figures in the three engines phones use (Chromium,
// Firefox ESR and WebKitGTK, through tests/web/support/browsers.js, each
// drawing WebGL 2 on Mesa's llvmpipe):
//   node bench/web/figures.js SITE_DIR [SCRIPT]
// TOMBECK_ENGINES=a,b picks engines (as for the tests; Firefox and WebKit
// run under an Xvfb started here, TOMBECK_XVFB=NN picks its display).
// First the download (raw, gzipped and brotli, as scripts/web_server.py
// sends it). Then, per engine, at 844x390 for each device pixel ratio (1 and
// 3) and CPU (as it is, and slowed 4x, about a mid-range phone's), each in a
// new browser (nothing cached): the load to the start screen, the frame time
// on the start screen's orbiting camera, Play to the world drawn and the
// frame time in the world after Play. Then the frame time walking in the
// world at DPR 3 (2532x1170; the joystick held forward by a finger), with
// the size dynamic resolution drew the world at. With SCRIPT, Chromium's
// wall time of the scripted run and its last lines (compare with the
// desktop's `tombeck --headless --script SCRIPT`).
// Every time is the page's own (performance.now(), animation frame stamps),
// so the driver's round trips are not in it. Only Chromium can slow its CPU
// (DevTools' Emulation.setCPUThrottlingRate); the other engines' slowed rows
// say so instead of a figure.
"use strict";
const fs = require("node:fs");
const http = require("node:http");
const path = require("node:path");
const zlib = require("node:zlib");

const site = path.resolve(process.argv[2] || "build-web/site");
const script = process.argv[3];
process.env.TOMBECK_WEB_SITE = site;
const {engines, launch} = require("../../tests/web/support/browsers");

const types = {".html": "text/html", ".js": "text/javascript", ".wasm": "application/wasm", ".script": "text/plain"};
const kib = (n) => `${(n / 1024).toFixed(0)} KiB`;
const viewport = {width: 844, height: 390};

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

// Gaps between `count` animation frames, in the page: mean, median, 95th.
async function frameGaps(tab, count) {
  const frames = await tab.evaluate((n) => new Promise((resolve) => {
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
  return `mean ${(gaps.reduce((a, b) => a + b, 0) / gaps.length).toFixed(1)} ms, median ${at(0.5)} ms, 95th ${at(0.95)} ms`;
}

// The page's clock (ms since its navigation began) at the first frame where
// `test` holds; checked every frame in the page.
function whenInPage(tab, test, timeout = 180000) {
  return tab.evaluate((text, ms) => new Promise((resolve, reject) => {
    const holds = new Function(`return (${text})()`);
    const until = performance.now() + ms;
    const tick = () => {
      if (holds()) return resolve(performance.now());
      if (performance.now() > until) return reject(new Error(`not within ${ms} ms: ${text}`));
      requestAnimationFrame(tick);
    };
    tick();
  }), test.toString(), timeout);
}

const startScreen = () => window.tombeck.widget && window.tombeck.widget("btnStart") && !window.tombeck.widget("LoadingScreen");
const inWorld = () => window.tombeck.widget("btn_HouseShop") && !window.tombeck.widget("LoadingScreen");

// Play tapped until the world shows; the page's clock from the first tap to
// the first frame of the world without the loading screen.
async function play(tab, slowdown) {
  const tapped = await tab.evaluate(() => performance.now());
  for (let k = 0; k < 20; ++k) {
    const at = await tab.evaluate(() => window.tombeck.widget("btnStart"));
    if (!at) break;
    await tab.tap(at.x, at.y, {after: 0});
    const shown = await tab.waitFor(() => window.tombeck.widget("btn_HouseShop"), {timeout: 5000 * slowdown, polling: 50})
                      .then(() => true, () => false);
    if (shown) break;
  }
  return (await whenInPage(tab, inWorld)) - tapped;
}

// A new browser of `engine` at `dpr`, its CPU slowed `slowdown` times where
// the engine can; null where it cannot.
async function openSlowed(engine, dpr, slowdown) {
  if (slowdown !== 1 && engine !== "chromium") return null;
  const tab = await launch(engine, {...viewport, dpr});
  if (slowdown !== 1) {
    const cdp = await tab.page.createCDPSession();
    await cdp.send("Emulation.setCPUThrottlingRate", {rate: slowdown});
  }
  return tab;
}

async function measure(engine, base, dpr, slowdown) {
  const what = `${engine}, DPR ${dpr}, CPU ${slowdown === 1 ? "as it is" : `${slowdown}x slower`}`;
  const tab = await openSlowed(engine, dpr, slowdown);
  if (!tab) return console.log(`${what}: not available (${engine} has no CPU throttling)`);
  try {
    await tab.goto(`${base}/index.html?nosw`);
    const load = await whenInPage(tab, startScreen);
    const start = await frameGaps(tab, 300);
    const toWorld = await play(tab, slowdown);
    await frameGaps(tab, 60);  // past the world's first frames
    const world = await frameGaps(tab, 300);
    console.log(`${what}: load to the start screen ${load.toFixed(0)} ms; start screen ${start}; ` +
                `Play to the world drawn ${toWorld.toFixed(0)} ms; in the world ${world}`);
  } finally {
    await tab.close();
  }
}

// At DPR 3 (a 2532x1170 canvas): into the world, a finger holding the
// joystick forward for 360 frames (the first 60 let the scale settle); the
// world is drawn at fewer pixels while frames miss (dynamic resolution, on).
async function walking(engine, base) {
  const tab = await launch(engine, {...viewport, dpr: 3});
  try {
    await tab.goto(`${base}/index.html?nosw`);
    await whenInPage(tab, startScreen);
    await play(tab, 1);
    await frameGaps(tab, 120);  // past the world's first frames
    const canvas = await tab.evaluate(() => `${Module.canvas.width}x${Module.canvas.height}`);
    const stick = await tab.evaluate(() => window.tombeck.widget("Joystick"));
    const finger = await tab.touchStart(stick.x, stick.y);
    await finger.move(stick.x, stick.y - stick.height * 0.4);
    await frameGaps(tab, 60);
    const walk = await frameGaps(tab, 300);
    await finger.end();
    const world = await tab.evaluate(() => Module.UTF8ToString(Module._tombeck_world_size()));
    console.log(`${engine}, frame time walking at DPR 3 (${canvas} canvas, 300 frames): ${walk}; world drawn at ${world}`);
  } finally {
    await tab.close();
  }
}

// The scripted run, in Chromium at 1280x720: its wall time and last lines.
async function scripted(base) {
  const tab = await launch("chromium", {width: 1280, height: 720});
  try {
    const s0 = Date.now();
    await tab.goto(`${base}/index.html?nosw&script=script/${script}`);
    await tab.waitFor(() => window.tombeck.done, {timeout: 600000, polling: 100});
    const out = await tab.evaluate(() => window.tombeck.output);
    console.log(`script ${script} in the page: ${Date.now() - s0} ms`);
    for (const line of out.filter((l) => !l.startsWith("dump ")).slice(-4)) console.log(`  ${line}`);
  } finally {
    await tab.close();
  }
}

(async () => {
  downloadSizes();
  // Scripts are served from the site's own origin (the page runs no other).
  const server = http.createServer((req, res) => {
    const name = decodeURIComponent(new URL(req.url, "http://x").pathname).slice(1) || "index.html";
    const file = name.startsWith("script/") ? path.resolve(name.slice(7)) : path.join(site, name);
    if (!fs.existsSync(file)) return res.writeHead(404), res.end();
    res.writeHead(200, {"content-type": types[path.extname(file)] || "application/octet-stream"});
    fs.createReadStream(file).pipe(res);
  });
  await new Promise((r) => server.listen(0, "127.0.0.1", r));
  const base = `http://127.0.0.1:${server.address().port}`;
  try {
    for (const engine of engines) {
      for (const dpr of [1, 3]) for (const slowdown of [1, 4]) await measure(engine, base, dpr, slowdown);
      await walking(engine, base);
    }
    if (script && engines.includes("chromium")) await scripted(base);
  } finally {
    server.close();
  }
})().catch((e) => {
  console.error(e);
  process.exit(1);
});

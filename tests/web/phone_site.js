// What the browser tests share: the site served with a test's changes, and the
// game played through the page's answers (window.tombeck.widget, lookAtNext,
// saved, savedDocument) with real touches, in any of the engines of
// support/browsers.js.
"use strict";
const fs = require("node:fs");
const http = require("node:http");
const os = require("node:os");
const path = require("node:path");
const {launch} = require("./support/browsers");
const {recorded} = require("./support/site_server");
const {sleep} = require("./support/tab");

const site = process.env.TOMBECK_WEB_SITE;
const types = {".html": "text/html", ".js": "text/javascript", ".wasm": "application/wasm", ".data": "application/octet-stream",
               ".png": "image/png", ".webmanifest": "application/manifest+json", ".script": "text/plain"};

// Serves the site. `inject` is put before the page's first script (what a
// test changes of the browser: a missing API, a stub); `slow` maps a file name
// to bytes a second it is sent at; `extra` maps other paths to [type, body,
// headers].
// The page's console recorder (support/site_server.js) comes before all that:
// a WebKit tab reads the console and the page's errors through it.
function serve({inject = "", slow = {}, extra = {}} = {}) {
  const server = http.createServer((req, res) => {
    const name = decodeURIComponent(new URL(req.url, "http://x").pathname).replace(/^\/+/, "") || "index.html";
    if (extra[name]) {
      res.writeHead(200, {"content-type": extra[name][0], "access-control-allow-origin": "*", ...extra[name][2]});
      return res.end(extra[name][1]);
    }
    const file = path.join(site, path.normalize(name));
    if (!file.startsWith(site) || !fs.existsSync(file) || !fs.statSync(file).isFile()) {
      res.writeHead(404);
      return res.end();
    }
    const type = types[path.extname(file)] || "application/octet-stream";
    let body = fs.readFileSync(file);
    if (path.extname(file) === ".html") {
      let text = body.toString("utf8");
      if (name === "index.html" && inject) text = text.replace("<script>", `${inject}<script>`);
      body = Buffer.from(recorded(text));
    }
    res.writeHead(200, {"content-type": type, "content-length": body.length, "cache-control": "no-store"});
    const rate = slow[name];
    if (!rate) return res.end(body);
    // A slow network: a slice every 50 ms.
    const slice = Math.max(1, Math.round(rate / 20));
    let at = 0;
    const timer = setInterval(() => {
      if (res.destroyed) return clearInterval(timer);
      res.write(body.subarray(at, at + slice));
      at += slice;
      if (at >= body.length) {
        clearInterval(timer);
        res.end();
      }
    }, 50);
  });
  server.keepAliveTimeout = 1000;
  return new Promise((resolve) => server.listen(0, "127.0.0.1", () => resolve(server)));
}

const baseOf = (server) => `http://127.0.0.1:${server.address().port}`;

async function openGame(tab, base, query = "?nosw") {
  await tab.goto(`${base}/index.html${query}`);
  await tab.waitFor(() => window.tombeck.widget && window.tombeck.started, {timeout: 60000});
}

async function widget(tab, name, timeout = 20000) {
  return tab.waitFor((n) => window.tombeck.widget && window.tombeck.widget(n), {timeout, polling: 100}, name);
}

// Where `name` is once it takes taps: shown, with no loading screen over it.
const tappableText = (name) =>
  `() => window.tombeck.widget && !window.tombeck.widget("LoadingScreen") && window.tombeck.widget(${JSON.stringify(name)})`;
const tappable = (tab, name, timeout = 20000) => tab.waitFor(`(${tappableText(name)})()`, {timeout, polling: 50});

// Taps `name` until `next` (a widget name, or a page function) shows: a
// widget can show before it takes taps (while its view slides in), so it is
// tapped again, once it takes taps, until `next` shows. A failure names what
// the player saw then (a screenshot) and the next cell.
async function tapUntil(tab, name, next) {
  const shows = typeof next === "string" ? `() => window.tombeck.widget(${JSON.stringify(next)})` : next.toString();
  // {shown: true}, or where to tap.
  const state = `(() => (${shows})() ? {shown: true} : (${tappableText(name)})())()`;
  for (let k = 0; k < 10; ++k) {
    // Tapped once at least; again only while what it brings has not shown.
    const at = await tab.waitFor(k === 0 ? `(${tappableText(name)})()` : state, {timeout: 20000, polling: 50});
    if (at.shown) return;
    await tab.tap(at.x, at.y, {after: 0});  // what it brings is waited for
    try {
      await tab.waitFor(`(${shows})()`, {timeout: 2000, polling: 50});
      return;
    } catch (e) {
      // not yet: tap again
    }
  }
  const shot = path.join(os.tmpdir(), `tombeck-${tab.engine}-${name}-${Date.now()}.png`);
  await tab.screenshot(shot).catch(() => {});
  const why = await tab.evaluate(() => window.tombeck.lookAtNext()).catch((e) => e.message);
  throw new Error(`tapping ${name} never brought ${typeof next === "string" ? next : "what it should"} ` +
                  `(the next cell: "${why}"; the screen: ${shot})`);
}

// Play, until the world shows with the loading screen gone from over it (a
// tap under the loading screen is not taken).
const enterWorld = (tab) =>
  tapUntil(tab, "btnStart", () => window.tombeck.widget("btn_HouseShop") && !window.tombeck.widget("LoadingScreen"));

async function enterWorldAndReserveHut(tab) {
  await enterWorld(tab);
  await tapUntil(tab, "btn_HouseShop", "HouseItem_0");
  await tapUntil(tab, "HouseItem_0", "btn_BuildPreview");
  await tapUntil(tab, "btn_BuildPreview", "btnBuild");
  await tapUntil(tab, "btnBuild", () => !window.tombeck.lookAtNext());
}

async function storedDocument(tab) {
  const text = await tab.evaluate(() => window.tombeck.savedDocument);
  return text ? JSON.parse(text) : null;
}

// Cells still to build of the house under construction.
const left = (doc) => doc.playerBuilder.posBuilder.length;

async function documentWhere(tab, test, timeout = 20000) {
  await tab.waitFor(`(${test.toString()})(JSON.parse(window.tombeck.savedDocument || "null"))`, {timeout, polling: 100});
  return storedDocument(tab);
}

const centre = (tab) => tab.evaluate(() => {
  const r = document.getElementById("canvas").getBoundingClientRect();
  return {x: r.left + r.width / 2, y: r.top + r.height / 2};
});

// Taps the next cell `cells` times; with `saved` each tap is waited for in
// the database. Returns "" or why no cell was waiting.
async function buildCells(tab, cells, {saved = true} = {}) {
  const at = await centre(tab);
  for (let k = 0; k < cells; ++k) {
    let done = false;
    for (let attempt = 0; attempt < 8 && !done; ++attempt) {
      const why = await tab.evaluate(() => window.tombeck.lookAtNext());
      if (why) return why;
      const before = await tab.evaluate(() => [window.tombeck.saved, window.tombeck.text("_txt_NumberVoxel") || ""]);
      await tab.tap(at.x, at.y, {after: 0});  // what it brings is waited for
      const test = saved ? (n) => window.tombeck.saved > n[0] : (n) => (window.tombeck.text("_txt_NumberVoxel") || "") !== n[1];
      done = await tab.waitFor(test, {timeout: 1500, polling: 50}, before).then(() => true, () => false);
    }
    if (!done) throw new Error(`tap ${k + 1} was never ${saved ? "saved" : "counted"}`);
  }
  return "";
}

// Waits until the game has played `count` more frames: long enough for what
// a touch or an event would have done to show, however fast the machine
// draws (what a test that something did not happen waits for).
async function framesPass(tab, count = 30) {
  const start = await tab.evaluate(() => window.tombeck.frames());
  await tab.waitFor((n) => window.tombeck.frames() >= n, {timeout: 30000, polling: 50}, start + count);
}

// A test's own browser, closed whatever happens.
async function withTab(engine, options, body) {
  const tab = await launch(engine, options);
  try {
    return await body(tab);
  } finally {
    await tab.close().catch(() => {});
  }
}

const testLimit = {timeout: 6 * 60 * 1000};

module.exports = {site, serve, baseOf, openGame, widget, tappable, tapUntil, enterWorld, enterWorldAndReserveHut, storedDocument, left,
                  documentWhere, centre, buildCells, framesPass, withTab, testLimit, sleep};

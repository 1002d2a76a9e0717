// The browser build in Debian's headless Chromium (WebGL 2 on SwiftShader),
// at a phone's portrait and landscape sizes with touch, driven by real touch
// events: scripts/test builds the site and runs this with TOMBECK_WEB_SITE.
//
// The page answers where a widget is (window.tombeck.widget), turns the view
// onto the next cell to build (lookAtNext, the script command look_at_next)
// and counts the transactions its database reported complete
// (window.tombeck.saved, savedDocument).
"use strict";
const test = require("node:test");
const assert = require("node:assert/strict");
const fs = require("node:fs");
const http = require("node:http");
const os = require("node:os");
const path = require("node:path");
const puppeteer = require("puppeteer-core");

const site = process.env.TOMBECK_WEB_SITE;
const chromium = process.env.TOMBECK_CHROMIUM || "/usr/bin/chromium";
const viewports = [
  // A portrait phone is asked to turn sideways (phone.test.js); a portrait tablet plays.
  {name: "portrait 768x1024", width: 768, height: 1024},
  {name: "landscape 844x390", width: 844, height: 390},
];
const types = {".html": "text/html", ".js": "text/javascript", ".wasm": "application/wasm", ".data": "application/octet-stream",
               ".png": "image/png", ".webmanifest": "application/manifest+json", ".script": "text/plain"};

// Serves the site; `changed` maps a file name to what is served instead (a
// text, or null for a 404), as a rebuild or a broken server would; `headers`
// go with every file.
function serve(changed = new Map(), headers = {}) {
  const server = http.createServer((req, res) => {
    const name = decodeURIComponent(new URL(req.url, "http://x").pathname).replace(/^\/+/, "") || "index.html";
    const file = path.join(site, path.normalize(name));
    const type = {...headers, "content-type": types[path.extname(file)] || "application/octet-stream"};
    if (changed.has(name)) {
      if (changed.get(name) === null) res.writeHead(404);
      else res.writeHead(200, type);
      return res.end(changed.get(name) ?? undefined);
    }
    if (!file.startsWith(site) || !fs.existsSync(file)) {
      res.writeHead(404);
      return res.end();
    }
    res.writeHead(200, type);
    fs.createReadStream(file).pipe(res);
  });
  return new Promise((resolve) => server.listen(0, "127.0.0.1", () => resolve(server)));
}

async function launch(profile) {
  const args = ["--headless=new", "--use-angle=swiftshader", "--enable-unsafe-swiftshader",
                "--disable-background-networking", "--disable-component-update", "--disable-sync", "--no-first-run",
                `--user-data-dir=${profile}`];
  if (process.getuid?.() === 0) args.push("--no-sandbox");
  return puppeteer.launch({executablePath: chromium, headless: "new", args});
}

async function openGame(browser, base, viewport, query = "?nosw") {
  const page = await browser.newPage();
  await page.setViewport({width: viewport.width, height: viewport.height, isMobile: true, hasTouch: true});
  page.on("pageerror", (e) => console.log("page error:", e.message));
  await page.goto(`${base}/index.html${query}`, {waitUntil: "load"});
  await page.waitForFunction(() => window.tombeck.widget && window.tombeck.started, {timeout: 60000});
  return page;
}

// A browser that stops answering fails its test instead of holding the run;
// a test takes about a minute on two cores.
const testLimit = {timeout: 6 * 60 * 1000};

const sleep = (ms) => new Promise((r) => setTimeout(r, ms));

async function widget(page, name, timeout = 20000) {
  const handle = await page.waitForFunction((n) => window.tombeck.widget(n), {timeout, polling: 100}, name);
  return handle.jsonValue();
}

// A finger down, held for a few frames, and up: what a quick tap is.
async function touchAt(page, at) {
  await page.touchscreen.touchStart(at.x, at.y);
  await sleep(80);
  await page.touchscreen.touchEnd();
  await sleep(80);
}

// Views open and close with short transitions: a tap waits them out.
async function tapWidget(page, name) {
  let at;
  try {
    at = await widget(page, name);
  } catch (e) {
    throw new Error(`widget ${name} did not show: ${e.message}`);
  }
  await touchAt(page, at);
  await sleep(600);
}

// Taps `name` until `next` (a widget name, or a test run in the page) shows:
// a widget can show before it takes taps (under the loading screen while that
// fills, or while its view slides in).
async function tapUntil(page, name, next) {
  const shows = typeof next === "string" ? (n) => window.tombeck.widget(n) : next;
  for (let k = 0; k < 10; ++k) {
    await touchAt(page, await widget(page, name));
    try {
      await page.waitForFunction(shows, {timeout: 2000, polling: 100}, typeof next === "string" ? next : undefined);
      return;
    } catch (e) {
      // not yet: tap again
    }
  }
  throw new Error(`tapping ${name} never brought ${typeof next === "string" ? next : "what it should"}`);
}

const enterWorld = (page) => tapUntil(page, "btnStart", "btn_HouseShop");

// The analytics lines the page's database keeps, oldest first.
const analyticsLines = (page) => page.evaluate(() => window.tombeck.analyticsLines());
const eventsOf = (lines) => lines.map((line) => {
  const e = JSON.parse(line);
  return e.parameters === undefined ? [e.name] : [e.name, e.parameters];
});

// Each line is the desktop's analytics.jsonl line: one compact JSON text,
// name, parameters (when sent with them) and time in that order, the time
// UTC with milliseconds; the times never go back.
function assertDesktopLines(lines) {
  let last = "";
  for (const line of lines) {
    const e = JSON.parse(line);
    assert.equal(line, JSON.stringify(e), "a compact JSON text");
    assert.deepEqual(Object.keys(e), "parameters" in e ? ["name", "parameters", "time"] : ["name", "time"], line);
    assert.match(e.time, /^\d{4}-\d\d-\d\dT\d\d:\d\d:\d\d\.\d{3}Z$/, line);
    assert.ok(e.time >= last, `${line} after ${last}`);
    last = e.time;
  }
}

async function storedDocument(page) {
  const text = await page.evaluate(() => window.tombeck.savedDocument);
  return text ? JSON.parse(text) : null;
}

async function centre(page) {
  return page.evaluate(() => {
    const r = document.getElementById("canvas").getBoundingClientRect();
    return {x: r.width / 2, y: r.height / 2};
  });
}

// Taps the next cell `cells` times, each tap saved before the next; returns
// "" or why no cell was waiting. A tap can land before building takes taps
// (the site is still being laid out): it is tapped again.
async function buildCells(page, cells) {
  const at = await centre(page);
  for (let k = 0; k < cells; ++k) {
    let saved = false;
    for (let attempt = 0; attempt < 8 && !saved; ++attempt) {
      const why = await page.evaluate(() => window.tombeck.lookAtNext());
      if (why) return why;
      const before = await page.evaluate(() => window.tombeck.saved);
      await touchAt(page, at);
      saved = await page.waitForFunction((n) => window.tombeck.saved > n, {timeout: 1500, polling: 50}, before)
                  .then(() => true, () => false);
    }
    if (!saved) throw new Error(`tap ${k + 1} was never saved`);
  }
  return "";
}

async function enterWorldAndReserveHut(page) {
  await enterWorld(page);
  await tapUntil(page, "btn_HouseShop", "HouseItem_0");
  await tapUntil(page, "HouseItem_0", "btn_BuildPreview");
  await tapUntil(page, "btn_BuildPreview", "btnBuild");
  await tapUntil(page, "btnBuild", () => !window.tombeck.lookAtNext());
}

// Cells still to build of the house under construction.
const left = (doc) => doc.playerBuilder.posBuilder.length;
async function documentWhere(page, test) {
  await page.waitForFunction(`(${test.toString()})(JSON.parse(window.tombeck.savedDocument || "null"))`,
                             {timeout: 20000, polling: 100});
  return storedDocument(page);
}

test.describe("the browser build", {skip: !site && "TOMBECK_WEB_SITE is not set (scripts/test sets it)"}, () => {
  let server, base;
  test.before(async () => {
    server = await serve();
    base = `http://127.0.0.1:${server.address().port}`;
  });
  test.after(() => server && server.close());

  for (const viewport of viewports) {
    test(`${viewport.name}: a new player builds a house by touch and gets its rewards`, testLimit, async () => {
      const profile = fs.mkdtempSync(path.join(os.tmpdir(), "tombeck-chromium-"));
      const browser = await launch(profile);
      try {
        const page = await openGame(browser, base, viewport);
        await page.waitForFunction(() => window.tombeck.savedDocument, {timeout: 20000});
        const before = await storedDocument(page);
        await enterWorldAndReserveHut(page);
        const reserved = await documentWhere(page, (d) => d && d.playerBuilder.posBuilder.length > 0);
        const why = await buildCells(page, left(reserved) + 5);
        assert.match(why, /no cell is waiting/, "the house ran out of cells to build");
        await widget(page, "btn_TapToContinue");
        const after = await documentWhere(page, (d) => d.playerBuilder.posBuilder.length === 0);
        assert.ok(after.inventory.experience > before.inventory.experience, "experience rewarded");
        assert.ok(after.inventory.potion > reserved.inventory.potion, "gold rewarded");
        // What the game recorded, as the desktop writes it, in order.
        const lines = await analyticsLines(page);
        assertDesktopLines(lines);
        const house = reserved.playerBuilder.modelInFormation;
        const levelUp = after.inventory.level > before.inventory.level;
        assert.deepEqual(eventsOf(lines), [
          ["SelectContent", {Content_Type: "HUD", Items_Id: "Shop_House"}],
          ["LevelStart", {LevelName: house.name}],
          ...(levelUp ? [["LevelUp", {Character: "Player", Level: after.inventory.level}]] : []),
          ["LevelEnd", {LevelName: house.name, Success: "Finish"}],
          ["EarnVirtualCurrency", {VirtualCurrencyName: "Gold", Currency: house.reward_gold}],
        ]);
        await tapWidget(page, "btn_TapToContinue");
      } finally {
        await browser.close();
        fs.rmSync(profile, {recursive: true, force: true});
      }
    });
  }

  test("a reload resumes the house under construction", testLimit, async () => {
    const profile = fs.mkdtempSync(path.join(os.tmpdir(), "tombeck-chromium-"));
    const browser = await launch(profile);
    try {
      let page = await openGame(browser, base, viewports[1]);
      await enterWorldAndReserveHut(page);
      const reserved = await documentWhere(page, (d) => d && d.playerBuilder.posBuilder.length > 0);
      assert.equal(await buildCells(page, 5), "");
      const half = await storedDocument(page);
      assert.equal(left(half), left(reserved) - 5);
      const recorded = await analyticsLines(page);
      assert.deepEqual(eventsOf(recorded).map((e) => e[0]), ["SelectContent", "LevelStart"]);
      await page.reload({waitUntil: "load"});
      await page.waitForFunction(() => window.tombeck.widget && window.tombeck.started, {timeout: 60000});
      assert.equal(left(await storedDocument(page)), left(half), "the five built cells were read back");
      assert.deepEqual(await analyticsLines(page), recorded, "the analytics lines were kept, in order");
      await enterWorld(page);
      await page.waitForFunction(() => !window.tombeck.lookAtNext(), {timeout: 20000, polling: 200});
      assert.equal(await buildCells(page, 1), "", "building goes on where it stopped");
      assert.equal(left(await storedDocument(page)), left(half) - 1);
      await tapUntil(page, "btn_HouseShop", "HouseItem_0");
      const more = await analyticsLines(page);
      assert.deepEqual(more.slice(0, recorded.length), recorded);
      assert.deepEqual(eventsOf(more.slice(recorded.length)), [["SelectContent", {Content_Type: "HUD", Items_Id: "Shop_House"}]],
                       "a line recorded after the reload follows the kept ones");

      // The store keeps the newest lines only, a batch at a time or one by one.
      const limit = await page.evaluate(() => window.tombeck.analyticsLimit);
      assert.equal(limit, 10000);
      const fill = Array.from({length: limit + 3}, (_, k) => `{"name":"Fill","parameters":{"k":${k}},"time":"t"}`);
      await page.evaluate((lines) => lines.forEach((l) => Module.tombeckAnalytics(l)), fill.slice(0, limit - 1));
      for (const line of fill.slice(limit - 1)) await page.evaluate((l) => Module.tombeckAnalytics(l), line);
      assert.deepEqual(await analyticsLines(page), more.concat(fill).slice(-limit));

      // Writes the database refuses cost one warning, and the game goes on.
      const warnings = [];
      page.on("console", (m) => m.text().includes("analytics lines are not kept") && warnings.push(m.text()));
      await page.evaluate(() => Module.tombeckStore.db.close());
      for (let k = 0; k < 2; ++k) await page.evaluate(() => Module.tombeckAnalytics("{}"));
      await tapUntil(page, "HouseItem_0", "btn_BuildPreview");
      assert.equal(warnings.length, 1, warnings.join("\n"));
      assert.equal(await page.evaluate(() => window.tombeck.done), false, "the game is still running");
      await page.close();
    } finally {
      await browser.close();
      fs.rmSync(profile, {recursive: true, force: true});
    }
  });

  test("a tab killed during a tap loses nothing that was reported saved", testLimit, async () => {
    const profile = fs.mkdtempSync(path.join(os.tmpdir(), "tombeck-chromium-"));
    let browser = await launch(profile);
    try {
      const page = await openGame(browser, base, viewports[1]);
      await enterWorldAndReserveHut(page);
      await documentWhere(page, (d) => d && d.playerBuilder.posBuilder.length > 0);
      assert.equal(await buildCells(page, 3), "");
      // A tap, and the tab's process killed a moment into it (no unload, no save on leaving).
      await page.evaluate(() => window.tombeck.lookAtNext());
      const at = await centre(page);
      await page.touchscreen.touchStart(at.x, at.y);
      await sleep(40);
      await page.touchscreen.touchEnd();
      await sleep(5);
      const reported = await storedDocument(page);
      const cdp = await page.target().createCDPSession();
      // The crashed renderer never answers the command (Chromium 156): the
      // page's crash event says it went.
      const crashed = new Promise((resolve) => page.once("error", resolve));
      cdp.send("Page.crash").catch(() => {});
      await crashed;
      await browser.close();

      browser = await launch(profile);
      const again = await openGame(browser, base, viewports[1]);
      const stored = await storedDocument(again);
      assert.ok(left(stored) <= left(reported), `${left(stored)} cells left stored, ${left(reported)} reported`);
      assert.ok(left(stored) >= left(reported) - 1, "at most the killed tap's cell beyond what was reported");
      await enterWorld(again);
      await again.waitForFunction(() => !window.tombeck.lookAtNext(), {timeout: 20000, polling: 200});
      assert.equal(await buildCells(again, 1), "", "the house can still be built on");
      assert.equal(left(await storedDocument(again)), left(stored) - 1);
    } finally {
      await browser.close();
      fs.rmSync(profile, {recursive: true, force: true});
    }
  });

  test("after one load the service worker's copy boots the game to its start screen with the server gone", testLimit, async () => {
    const changed = new Map();
    // Its own server, which goes away; its files may be kept an hour in the
    // browser's HTTP cache, as a web host's often are.
    const own = await serve(changed, {"cache-control": "max-age=3600"});
    const origin = `http://127.0.0.1:${own.address().port}`;
    const profile = fs.mkdtempSync(path.join(os.tmpdir(), "tombeck-chromium-"));
    const browser = await launch(profile);
    const version = (text) => /const VERSION = "([^"]+)"/.exec(text)[1];
    const built = fs.readFileSync(path.join(site, "sw.js"), "utf8");
    const files = JSON.parse(/const FILES = (\[[^\]]*\])/.exec(built)[1]).map((f) => new URL(f, `${origin}/`).pathname);
    // The copies the page's origin holds: {cache name: {path: size in bytes}}.
    const copies = (page) => page.evaluate(async () => {
      const all = {};
      for (const name of await caches.keys()) {
        all[name] = {};
        const cache = await caches.open(name);
        for (const r of await cache.keys())
          all[name][new URL(r.url).pathname] = (await (await cache.match(r)).arrayBuffer()).byteLength;
      }
      return all;
    });
    const copyOf = (page, file) => page.evaluate((f) => caches.match(f).then((r) => r && r.text()), file);
    // Asks for the served service worker and waits for it to be active or given up.
    const update = (page) => page.evaluate(async () => {
      const reg = await navigator.serviceWorker.getRegistration();
      const found = new Promise((resolve) => reg.addEventListener("updatefound", () => resolve(reg.installing), {once: true}));
      await reg.update();
      const worker = await found;
      const settled = () => worker.state === "activated" || worker.state === "redundant";
      while (!settled()) await new Promise((resolve) => worker.addEventListener("statechange", resolve, {once: true}));
      return worker.state;
    });
    try {
      const page = await browser.newPage();
      const logs = [];
      page.on("console", (m) => logs.push(m.text()));
      page.on("pageerror", (e) => logs.push("page error: " + e.message));
      await page.setViewport({width: 844, height: 390, isMobile: true, hasTouch: true});
      await page.goto(`${origin}/index.html`, {waitUntil: "load"});
      await page.waitForFunction(() => window.tombeck.started && navigator.serviceWorker.controller, {timeout: 60000});
      const first = version(built);
      const sizes = Object.fromEntries(files.map((f) => [f, fs.statSync(path.join(site, f === "/" ? "index.html" : f)).size]));
      assert.deepEqual(await copies(page), {[first]: sizes}, "the whole build, and nothing else, under its version");
      await widget(page, "btnStart");
      const configUrl = `${origin}/Adc/tombeck_android.json`;
      assert.ok(logs.some((l) => l.includes(`GET ${configUrl} answered 404`)), "online, the remote configuration is asked for");

      // A file fetched while playing comes from the network and leaves the copy alone.
      const page2 = fs.readFileSync(path.join(site, "index.html"), "utf8").replace("<title>", "<!-- rebuilt --><title>");
      changed.set("index.html", page2);
      assert.match(await page.evaluate(() => fetch("index.html", {cache: "no-cache"}).then((r) => r.text())), /rebuilt/);
      assert.doesNotMatch(await copyOf(page, "index.html"), /rebuilt/);

      // A rebuild whose install cannot fetch every file keeps the old copy whole.
      changed.set("sw.js", built.replace(first, "tombeck-rebuilt"));
      changed.set("icon-512.png", null);
      assert.equal(await update(page), "redundant");
      assert.deepEqual(await copies(page), {[first]: sizes});
      // Once it can, the new copy replaces the old one.
      changed.delete("icon-512.png");
      assert.equal(await update(page), "activated");
      assert.deepEqual(Object.keys(await copies(page)), ["tombeck-rebuilt"]);
      assert.match(await copyOf(page, "index.html"), /rebuilt/);

      // The network goes away (for the service worker too), and a reload still boots to the start screen.
      await new Promise((resolve) => {
        own.close(resolve);
        own.closeAllConnections();
      });
      await assert.rejects(page.evaluate((u) => fetch(u), configUrl), "nothing answers");
      logs.length = 0;
      await page.reload({waitUntil: "load"});
      await page.waitForFunction(() => window.tombeck.widget && window.tombeck.started, {timeout: 60000});
      // The start screen, with the loading screen gone from over it.
      await page.waitForFunction(() => window.tombeck.widget("btnStart") && !window.tombeck.widget("LoadingScreen"),
                                 {timeout: 30000, polling: 100});
      assert.match(await page.content(), /<!-- rebuilt -->/, "the page is the newest build's");
      await page.waitForFunction(() => window.tombeck.savedDocument, {timeout: 20000});
      assert.ok(logs.some((l) => l.includes(`RemoteController: GET ${configUrl} failed`)),
                "the remote configuration could not be fetched:\n" + logs.join("\n"));
      assert.ok(!logs.some((l) => l.startsWith("page error")), logs.join("\n"));
    } finally {
      await browser.close();
      own.close();
      fs.rmSync(profile, {recursive: true, force: true});
    }
  });

  test("the web app manifest names the game, its icons, landscape and full screen", () => {
    const manifest = JSON.parse(fs.readFileSync(path.join(site, "manifest.webmanifest"), "utf8"));
    assert.equal(manifest.name, "Tombeck");
    assert.equal(manifest.display, "fullscreen");
    assert.equal(manifest.orientation, "landscape");
    const scope = new URL(manifest.scope, "https://x/game/");
    assert.ok(new URL(manifest.start_url, "https://x/game/").href.startsWith(scope.href), "the start page is in scope");
    const sizes = [];
    for (const icon of manifest.icons) {
      const png = fs.readFileSync(path.join(site, icon.src));
      assert.equal(png.subarray(1, 4).toString(), "PNG", icon.src);
      assert.equal(icon.type, "image/png");
      // The picture's own size (its header) is the one the manifest gives.
      assert.equal(icon.sizes, `${png.readUInt32BE(16)}x${png.readUInt32BE(20)}`, icon.src);
      sizes.push(icon.sizes);
    }
    assert.ok(sizes.includes("192x192") && sizes.includes("512x512"), "the sizes a home screen asks for");
    assert.match(fs.readFileSync(path.join(site, "index.html"), "utf8"), /<link rel="manifest" href="manifest.webmanifest">/);
  });
});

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
  {name: "portrait 390x844", width: 390, height: 844},
  {name: "landscape 844x390", width: 844, height: 390},
];
const types = {".html": "text/html", ".js": "text/javascript", ".wasm": "application/wasm", ".data": "application/octet-stream",
               ".png": "image/png", ".webmanifest": "application/manifest+json", ".script": "text/plain"};

function serve() {
  const server = http.createServer((req, res) => {
    const name = decodeURIComponent(new URL(req.url, "http://x").pathname).replace(/^\/+/, "") || "index.html";
    const file = path.join(site, path.normalize(name));
    if (!file.startsWith(site) || !fs.existsSync(file)) {
      res.writeHead(404);
      return res.end();
    }
    res.writeHead(200, {"content-type": types[path.extname(file)] || "application/octet-stream"});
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

async function openGame(browser, base, viewport) {
  const page = await browser.newPage();
  await page.setViewport({width: viewport.width, height: viewport.height, isMobile: true, hasTouch: true});
  page.on("pageerror", (e) => console.log("page error:", e.message));
  await page.goto(`${base}/index.html?nosw`, {waitUntil: "load"});
  await page.waitForFunction(() => window.tombeck.widget && window.tombeck.started, {timeout: 60000});
  return page;
}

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
    test(`${viewport.name}: a new player builds a house by touch and gets its rewards`, async () => {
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
        await tapWidget(page, "btn_TapToContinue");
      } finally {
        await browser.close();
        fs.rmSync(profile, {recursive: true, force: true});
      }
    });
  }

  test("a reload resumes the house under construction", async () => {
    const profile = fs.mkdtempSync(path.join(os.tmpdir(), "tombeck-chromium-"));
    const browser = await launch(profile);
    try {
      let page = await openGame(browser, base, viewports[1]);
      await enterWorldAndReserveHut(page);
      const reserved = await documentWhere(page, (d) => d && d.playerBuilder.posBuilder.length > 0);
      assert.equal(await buildCells(page, 5), "");
      const half = await storedDocument(page);
      assert.equal(left(half), left(reserved) - 5);
      await page.reload({waitUntil: "load"});
      await page.waitForFunction(() => window.tombeck.widget && window.tombeck.started, {timeout: 60000});
      assert.equal(left(await storedDocument(page)), left(half), "the five built cells were read back");
      await enterWorld(page);
      await page.waitForFunction(() => !window.tombeck.lookAtNext(), {timeout: 20000, polling: 200});
      assert.equal(await buildCells(page, 1), "", "building goes on where it stopped");
      assert.equal(left(await storedDocument(page)), left(half) - 1);
      await page.close();
    } finally {
      await browser.close();
      fs.rmSync(profile, {recursive: true, force: true});
    }
  });

  test("a tab killed during a tap loses nothing that was reported saved", async () => {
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
      await cdp.send("Page.crash").catch(() => {});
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
});

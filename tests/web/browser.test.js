// The browser build in the three engines phones use (Chromium, Firefox ESR,
// WebKitGTK; support/browsers.js), at a phone's portrait and landscape sizes
// with touch, driven by real touch events: scripts/test builds the site and
// runs this with TOMBECK_WEB_SITE.
//
// The page answers where a widget is (window.tombeck.widget), where the
// player looks (view: yaw and pitch), turns the view onto the next cell to
// build (lookAtNext, the script command look_at_next)
// and counts the transactions its database reported complete
// (window.tombeck.saved, savedDocument).
"use strict";
const test = require("node:test");
const assert = require("node:assert/strict");
const fs = require("node:fs");
const path = require("node:path");
const {eachEngine, launch} = require("./support/browsers");
const {site, serveSite, recorded} = require("./support/site_server");
const {sleep} = require("./support/tab");
const s = require("./phone_site");

const viewports = [
  // A portrait phone is asked to turn sideways (phone.test.js); a portrait tablet plays.
  {name: "portrait 768x1024", width: 768, height: 1024},
  {name: "landscape 844x390", width: 844, height: 390},
];
const booted = (tab) => tab.waitFor(() => window.tombeck.widget && window.tombeck.started, {timeout: 60000});

// A new browser at `viewport` with the game loaded in it.
async function openGame(engine, base, viewport, query = "?nosw") {
  const tab = await launch(engine, viewport);
  try {
    tab.on("pageerror", (e) => console.log(`${engine} page error:`, e));
    await tab.goto(`${base}/index.html${query}`);
    await booted(tab);
    return tab;
  } catch (e) {
    await tab.close();
    throw e;
  }
}

// A browser that stops answering fails its test instead of holding the run;
// a test takes about a minute on two cores.
const testLimit = {timeout: 6 * 60 * 1000};

const {widget, tapUntil, enterWorld, enterWorldAndReserveHut, storedDocument, left, documentWhere, centre, buildCells} = s;
const touchAt = (tab, at) => tab.tap(at.x, at.y);

// The analytics lines the page's database keeps, oldest first.
const analyticsLines = (tab) => tab.evaluate(() => window.tombeck.analyticsLines());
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

const noSite = !site && "TOMBECK_WEB_SITE is not set (scripts/test sets it)";

eachEngine("the browser build", {skip: noSite}, (engine) => {
  let server, base;
  test.before(async () => {
    server = await serveSite();
    base = `http://127.0.0.1:${server.address().port}`;
  });
  test.after(() => server && server.close());

  for (const viewport of viewports) {
    test(`${viewport.name}: a new player builds a house by touch and gets its rewards`, testLimit, async () => {
      const page = await openGame(engine, base, viewport);
      try {
        await page.waitFor(() => window.tombeck.savedDocument, {timeout: 20000});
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
        await tapUntil(page, "btn_TapToContinue", "btn_HouseShop");
      } finally {
        await page.close();
      }
    });
  }

  test("a reload resumes the house under construction", testLimit, async () => {
    const page = await openGame(engine, base, viewports[1]);
    try {
      await enterWorldAndReserveHut(page);
      const reserved = await documentWhere(page, (d) => d && d.playerBuilder.posBuilder.length > 0);
      assert.equal(await buildCells(page, 5), "");
      const half = await storedDocument(page);
      assert.equal(left(half), left(reserved) - 5);
      const recorded = await analyticsLines(page);
      assert.deepEqual(eventsOf(recorded).map((e) => e[0]), ["SelectContent", "LevelStart"]);
      await page.reload();
      await booted(page);
      assert.equal(left(await storedDocument(page)), left(half), "the five built cells were read back");
      assert.deepEqual(await analyticsLines(page), recorded, "the analytics lines were kept, in order");
      await enterWorld(page);
      await page.waitFor(() => !window.tombeck.lookAtNext(), {timeout: 20000, polling: 200});
      assert.equal(await buildCells(page, 1), "", "building goes on where it stopped");
      assert.equal(left(await storedDocument(page)), left(half) - 1);
      await tapUntil(page, "btn_HouseShop", "HouseItem_0");
      // (The line is written to the database a moment after the tap.)
      const more = await page.waitFor((n) => window.tombeck.analyticsLines().then((l) => l.length > n && l), {timeout: 10000},
                                      recorded.length);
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
      page.on("console", (text) => text.includes("analytics lines are not kept") && warnings.push(text));
      await page.evaluate(() => Module.tombeckStore.db.close());
      for (let k = 0; k < 2; ++k) await page.evaluate(() => Module.tombeckAnalytics("{}"));
      await tapUntil(page, "HouseItem_0", "btn_BuildPreview");
      assert.equal(warnings.length, 1, warnings.join("\n"));
      assert.equal(await page.evaluate(() => window.tombeck.done), false, "the game is still running");
    } finally {
      await page.close();
    }
  });

  // Real touch sequences as a thumb makes them: a fast swipe used to lay a
  // block or be lost, and a drag released over the round Build button laid
  // one. A finger past the dead zone turns the view and never taps; Build
  // builds only for a touch that began on it; a tap still builds.
  test("a fast swipe turns the view and lays nothing, a drag released over Build lays nothing, a tap lays a block",
       testLimit, async () => {
    const page = await openGame(engine, base, viewports[1]);
    try {
      await enterWorldAndReserveHut(page);
      const reserved = await documentWhere(page, (d) => d && d.playerBuilder.posBuilder.length > 0);
      const at = await centre(page);
      const view = () => page.evaluate(() => window.tombeck.view());
      // Nothing laid once the game has played on after a gesture: the HUD's
      // count and the cells left as before.
      const count = () => page.evaluate(() => window.tombeck.text("_txt_NumberVoxel"));
      const counted = await count();
      const laidNothing = async (what) => {
        await s.framesPass(page);
        assert.equal(await count(), counted, `${what} laid a block`);
        assert.equal(left(await storedDocument(page)), left(reserved), `${what} laid a block`);
      };

      // Down on the next cell, two moves of 80 px a tenth of a second apart, up.
      assert.equal(await page.evaluate(() => window.tombeck.lookAtNext()), "");
      const before = await view();
      const finger = await page.touchStart(at.x, at.y);
      await finger.move(at.x - 80, at.y);
      await sleep(100);
      await finger.move(at.x - 160, at.y);
      await finger.end();
      const turned = await page.waitFor((yaw) => Math.abs(window.tombeck.view().yaw - yaw) > 5 && window.tombeck.view(),
                                        {timeout: 3000}, before.yaw);
      assert.ok(Math.abs(turned.yaw - before.yaw) > 5, `the view turned from ${before.yaw} to ${turned.yaw}`);
      await laidNothing("a fast swipe");

      // From open screen to the Build button over half a second, and up there
      // with the crosshair on the next cell (the drag turned the view away).
      const build = await widget(page, "ButtonBuild");
      const dragging = await page.touchStart(at.x, at.y);
      for (let k = 1; k <= 15; ++k) {
        await sleep(500 / 15);
        await dragging.move(at.x + ((build.x - at.x) * k) / 15, at.y + ((build.y - at.y) * k) / 15);
      }
      await sleep(100);
      assert.equal(await page.evaluate(() => window.tombeck.lookAtNext()), "");
      await dragging.end();
      await laidNothing("a drag released over Build");

      // A tap on the next cell lays it; so does a tap of the Build button.
      assert.equal(await buildCells(page, 1), "");
      assert.equal(left(await storedDocument(page)), left(reserved) - 1, "a tap laid one block");
      assert.equal(await page.evaluate(() => window.tombeck.lookAtNext()), "");
      await touchAt(page, build);
      const cellsLeft = (n) => {
        const d = JSON.parse(window.tombeck.savedDocument || "null");
        return d && d.playerBuilder.posBuilder.length === n;
      };
      await page.waitFor(cellsLeft, {timeout: 5000}, left(reserved) - 2)
          .catch(() => assert.fail("a tap of the Build button laid no block"));
    } finally {
      await page.close();
    }
  });

  // WebKitGTK's driver keeps storage only within its session: there the
  // page comes back in a new page process of the same browser (relaunch).
  test("a tab killed during a tap loses nothing that was reported saved", testLimit, async () => {
    const page = await openGame(engine, base, viewports[1]);
    try {
      await enterWorldAndReserveHut(page);
      await documentWhere(page, (d) => d && d.playerBuilder.posBuilder.length > 0);
      assert.equal(await buildCells(page, 3), "");
      // A tap, and the tab's process killed a moment into it (no unload, no save on leaving).
      await page.evaluate(() => window.tombeck.lookAtNext());
      const at = await centre(page);
      const finger = await page.touchStart(at.x, at.y);
      await sleep(40);
      await finger.end();
      await sleep(5);
      const reported = await storedDocument(page);
      await page.killPage();

      await page.relaunch();
      await booted(page);
      const stored = await storedDocument(page);
      assert.ok(left(stored) <= left(reported), `${left(stored)} cells left stored, ${left(reported)} reported`);
      assert.ok(left(stored) >= left(reported) - 1, "at most the killed tap's cell beyond what was reported");
      await enterWorld(page);
      await page.waitFor(() => !window.tombeck.lookAtNext(), {timeout: 20000, polling: 200});
      assert.equal(await buildCells(page, 1), "", "the house can still be built on");
      assert.equal(left(await storedDocument(page)), left(stored) - 1);
    } finally {
      await page.close();
    }
  });

  test("after one load the service worker's copy boots the game to its start screen with the server gone", testLimit, async () => {
    const changed = new Map();
    // Its own server, which goes away; its files may be kept an hour in the
    // browser's HTTP cache, as a web host's often are.
    const own = await serveSite(changed, {"cache-control": "max-age=3600"});
    const origin = `http://127.0.0.1:${own.address().port}`;
    const page = await launch(engine, viewports[1]);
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
      const logs = [];
      page.on("console", (text) => logs.push(text));
      page.on("pageerror", (e) => logs.push("page error: " + e));
      await page.goto(`${origin}/index.html`);
      await page.waitFor(() => window.tombeck.started && navigator.serviceWorker.controller, {timeout: 60000});
      const first = version(built);
      // Each file as served (a page with the tests' console recorder in it).
      const served = (f) => {
        const file = path.join(site, f === "/" ? "index.html" : f);
        return file.endsWith(".html") ? Buffer.byteLength(recorded(fs.readFileSync(file, "utf8"))) : fs.statSync(file).size;
      };
      const sizes = Object.fromEntries(files.map((f) => [f, served(f)]));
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
      await page.reload();
      await booted(page);
      // The start screen, with the loading screen gone from over it.
      await page.waitFor(() => window.tombeck.widget("btnStart") && !window.tombeck.widget("LoadingScreen"), {timeout: 30000});
      assert.match(await page.evaluate(() => document.documentElement.outerHTML), /<!-- rebuilt -->/,
                   "the page is the newest build's");
      await page.waitFor(() => window.tombeck.savedDocument, {timeout: 20000});
      assert.ok(logs.some((l) => l.includes(`RemoteController: GET ${configUrl} failed`)),
                "the remote configuration could not be fetched:\n" + logs.join("\n"));
      assert.ok(!logs.some((l) => l.startsWith("page error")), logs.join("\n"));
    } finally {
      await page.close();
      own.close();
    }
  });
});

test("the web app manifest names the game, its icons, landscape and full screen", {skip: noSite}, () => {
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

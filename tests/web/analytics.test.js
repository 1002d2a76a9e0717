// The browser build's delivery of analytics events to a capture server of
// the tests' own on loopback (PostHog's capture v1, as the desktop tests'
// server speaks it), in the three engines phones use (support/browsers.js):
// the page's remote configuration points the game at it. scripts/test runs
// this with TOMBECK_WEB_SITE, as it runs browser.test.js.
"use strict";
const test = require("node:test");
const assert = require("node:assert/strict");
const http = require("node:http");
const zlib = require("node:zlib");
const {eachEngine, launch} = require("./support/browsers");
const {site, serveSite} = require("./support/site_server");
const {sleep} = require("./support/tab");
const s = require("./phone_site");

const viewport = {width: 844, height: 390};
const key = "phc_browser_test";

// The capture server: answers by `mode` ("results", a status number, "slow",
// "garbage", "oversized", "hangup"); events kept by uuid in first-arrival
// order. `batches` lists every request's mode and the uuids it carried,
// however it was answered.
async function captureServer() {
  const state = {mode: "results", drop: new Set(), events: [], seen: new Set(), arrivals: 0, requests: 0, preflights: 0,
                 encodings: [], batches: []};
  const cors = {"access-control-allow-origin": "*"};
  const server = http.createServer((req, res) => {
    if (req.method === "OPTIONS") {
      state.preflights++;
      res.writeHead(204, {...cors, "access-control-allow-methods": "POST",
                          "access-control-allow-headers": req.headers["access-control-request-headers"] || "",
                          "access-control-max-age": "0"});
      return res.end();
    }
    const parts = [];
    req.on("data", (c) => parts.push(c));
    req.on("end", async () => {
      state.requests++;
      const mode = state.mode;
      const carried = (() => {
        try {
          const raw = Buffer.concat(parts);
          const text = (req.headers["content-encoding"] === "gzip" ? zlib.gunzipSync(raw) : raw).toString("utf8");
          return JSON.parse(text).batch.map((e) => e.uuid);
        } catch {
          return [];
        }
      })();
      state.batches.push({mode, uuids: carried});
      if (mode === "hangup") return req.socket.destroy();
      const send = (status, body) => {
        res.writeHead(status, {...cors, "content-type": "application/json"});
        res.end(body);
      };
      if (typeof mode === "number") return send(mode, JSON.stringify({error: "test"}));
      if (req.url !== "/i/v1/analytics/events" || req.headers.authorization !== `Bearer ${key}`) return send(401, "{}");
      let body = Buffer.concat(parts);
      state.encodings.push(req.headers["content-encoding"] || "none");
      if (req.headers["content-encoding"] === "gzip") body = zlib.gunzipSync(body);
      const batch = JSON.parse(body.toString("utf8"));
      const results = {};
      for (const e of batch.batch) {
        state.arrivals++;
        if (state.drop.has(e.event)) {
          results[e.uuid] = {result: "drop", details: "event_restriction_drop"};
          continue;
        }
        if (!state.seen.has(e.uuid)) {
          state.seen.add(e.uuid);
          state.events.push(e);
        }
        results[e.uuid] = {result: "ok"};
      }
      if (mode === "garbage") return send(200, "<html>no</html>");
      if (mode === "oversized") return send(200, " ".repeat(400 * 1024) + JSON.stringify({results}));
      if (mode === "slow") await new Promise((r) => setTimeout(r, 3000));
      send(200, JSON.stringify({results}));
    });
  });
  await new Promise((resolve) => server.listen(0, "127.0.0.1", resolve));
  const port = server.address().port;
  state.base = `http://127.0.0.1:${port}`;
  // Gone (nothing listens), and back on the same port.
  state.stop = () => new Promise((resolve) => {
    server.close(resolve);
    server.closeAllConnections();
  });
  state.resume = () => new Promise((resolve) => server.listen(port, "127.0.0.1", resolve));
  return state;
}

// The site, with the remote configuration naming `capture` as the analytics endpoint.
const serveGame = (capture) =>
  serveSite(new Map([["Adc/tombeck_android.json", JSON.stringify({version_code: "0", analytics: {host: capture.base, key}})]]));
const booted = (tab) => tab.waitFor(() => window.tombeck.widget && window.tombeck.started, {timeout: 60000});

const testLimit = {timeout: 6 * 60 * 1000};

const {tapUntil, enterWorld, buildCells} = s;
// One shop opened and closed: one SelectContent event.
async function browseShop(page) {
  await tapUntil(page, "btn_HouseShop", "btnExit");
  await tapUntil(page, "btnExit", "btn_HouseShop");
}
// Into the world, a Hut reserved from the shop and its building started.
async function reserveHut(page) {
  await enterWorld(page);
  await tapUntil(page, "btn_HouseShop", "HouseItem_0");
  await tapUntil(page, "HouseItem_0", "btn_BuildPreview");
  await tapUntil(page, "btn_BuildPreview", "btnBuild");
  await tapUntil(page, "btnBuild", () => !window.tombeck.lookAtNext());
}
// The capture server's answers take the delivery's linger (2 s) and more:
// a negative check waits that long in the game's frames (60 a second at
// most).
const lingerPasses = (page) => s.framesPass(page, 180);
const analyticsLines = (page) => page.evaluate(() => window.tombeck.analyticsLines());
// The page's rows waiting in the outbox.
const outboxRows = (page) => page.evaluate(() => new Promise((resolve, reject) => {
  const tx = Module.tombeckStore.db.transaction(["analytics"], "readonly");
  const all = tx.objectStore("analytics").getAllKeys(IDBKeyRange.bound("outbox:", "outbox:\uffff"));
  tx.oncomplete = () => resolve(all.result.length);
  tx.onerror = () => reject(tx.error);
}));
// A whole number the page's database holds in its preferences, or null.
const storedPref = (page, name) => page.evaluate((n) => new Promise((resolve, reject) => {
  const tx = Module.tombeckStore.db.transaction(["prefs"], "readonly");
  const row = tx.objectStore("prefs").get(n);
  tx.oncomplete = () => resolve(row.result ? row.result.i : null);
  tx.onerror = () => reject(tx.error);
}), name);
// The page hidden and shown again, as a phone does when the player leaves.
const hideAndShow = (page) => page.evaluate(async () => {
  for (const hidden of [true, false]) {
    Object.defineProperty(document, "hidden", {value: hidden, configurable: true});
    Object.defineProperty(document, "visibilityState", {value: hidden ? "hidden" : "visible", configurable: true});
    document.dispatchEvent(new Event("visibilitychange"));
    await new Promise((r) => setTimeout(r, 300));
  }
});
async function until(what, test, ms = 30000) {
  const end = Date.now() + ms;
  while (Date.now() < end) {
    if (await test()) return;
    await sleep(100);
  }
  throw new Error(`${what} did not happen within ${ms} ms`);
}
// The local line an event arrived for.
const asLine = (e) => JSON.stringify(Object.keys(e.properties).length ? {name: e.event, parameters: e.properties, time: e.timestamp}
                                                                      : {name: e.event, time: e.timestamp});

// A capture server, the site pointing at it, and a new browser of `engine`
// with the game loaded: body({capture, base, page}).
function withGame(engine, body) {
  return async () => {
    const capture = await captureServer();
    const server = await serveGame(capture);
    const base = `http://127.0.0.1:${server.address().port}`;
    let page;
    try {
      page = await launch(engine, viewport);
      page.on("pageerror", (e) => console.log(`${engine} page error:`, e));
      await page.goto(`${base}/index.html?nosw`);
      await booted(page);
      await body({capture, base, page});
    } finally {
      if (page) await page.close().catch(() => {});
      server.close();
      await capture.stop().catch(() => {});
    }
  };
}

eachEngine("the browser build's analytics delivery", {skip: !site && "TOMBECK_WEB_SITE is not set (scripts/test sets it)"}, (engine) => {
  test("a new player's events arrive once each, as the page recorded them", testLimit, withGame(engine, async ({capture, page}) => {
    await reserveHut(page);
    assert.match(await buildCells(page, 200), /no cell is waiting/, "the house was built to its end");
    await tapUntil(page, "btn_TapToContinue", "btn_HouseShop");
    await browseShop(page);
    await until("the lines' events at the server", async () =>
      capture.events.length >= (await analyticsLines(page)).length && (await outboxRows(page)) === 0);
    const lines = await analyticsLines(page);
    assert.deepEqual(lines.map((l) => JSON.parse(l).name).slice(0, 2), ["SelectContent", "LevelStart"]);
    assert.deepEqual(capture.events.map(asLine), lines, "the names, keys and values of the lines, in order");
    assert.equal(new Set(capture.events.map((e) => e.distinct_id)).size, 1, "one install");
    assert.match(capture.events[0].distinct_id, /^[0-9a-f]{8}-[0-9a-f]{4}-4[0-9a-f]{3}-[89ab][0-9a-f]{3}-[0-9a-f]{12}$/);
    assert.equal(capture.arrivals, capture.events.length, "none sent twice");
    assert.ok(capture.encodings.includes("gzip"), `batches go gzip-compressed: ${capture.encodings}`);
  }));

  test("failing answers, a server gone and a tab killed lose nothing and double nothing", testLimit,
       withGame(engine, async ({capture, page}) => {
    await enterWorld(page);
    for (const mode of [401, 403, 413, 429, 500, 503, "garbage", "oversized", "slow", "hangup"]) {
      capture.mode = mode;
      const from = capture.batches.length;
      const answered = () => capture.batches.slice(from).some((b) => b.mode === mode);
      // An event recorded, and the page hidden: what waits is sent at once.
      // (Once the last answer took everything, nothing waits: another event.)
      for (let k = 0; !answered(); ++k) {
        if (k === 3) assert.fail(`no request answered ${mode}`);
        await browseShop(page);
        await hideAndShow(page);
        await until(`a request answered ${mode}`, answered, 10000).catch(() => {});
      }
      assert.equal(await page.evaluate(() => window.tombeck.done), false, "the game plays on");
    }
    // The server away (nothing answers), events recorded, and the tab killed.
    await capture.stop();
    await browseShop(page);
    await browseShop(page);
    await hideAndShow(page);
    await until("the events waiting in the page's database", async () => (await outboxRows(page)) >= 2);
    const recorded = await analyticsLines(page);
    await page.killPage();

    // The server back on its port, the game started again: what waited goes out.
    capture.mode = "results";
    await capture.resume();
    const logs = [];
    page.on("console", (text) => logs.push(text));
    await page.relaunch();
    await booted(page);
    await until("the waiting events at the server", async () => (await outboxRows(page)) === 0, 60000);
    assert.deepEqual(await analyticsLines(page), recorded, "no event since the restart");
    assert.deepEqual(capture.events.map(asLine), recorded, "each recorded event once, in order");
    assert.ok(capture.arrivals > capture.events.length, "some came twice (answers lost), told apart by uuid");

    // Events the server refuses one by one are dropped, with a line each; the rest go.
    capture.drop = new Set(["SelectContent"]);
    await reserveHut(page);
    await until("the construction's start at the server", () => capture.events.some((e) => e.event === "LevelStart"));
    await until("the outbox empty", async () => (await outboxRows(page)) === 0);
    assert.ok(logs.some((l) => l.includes("the capture server dropped the event SelectContent")), logs.join("\n"));
    assert.equal(capture.events.filter((e) => e.event === "SelectContent").length, recorded.length);
  }));

  test("with the switch off nothing leaves the page, and the switch is kept", testLimit,
       withGame(engine, async ({capture, page}) => {
    await tapUntil(page, "btnSetting", "_Toggle_Analytics");
    // The settings button's own event was recorded with the switch on: it goes.
    await until("the settings button's event at the server", () => capture.events.length === 1);
    const before = capture.requests + capture.preflights;
    // Tapped until the page's database holds the switch off (a tap during the view's slide-in is not taken).
    for (let k = 0; k < 10 && (await storedPref(page, "Analytics.Sending")) !== 0; ++k) {
      const at = await s.tappable(page, "_Toggle_Analytics");
      await page.tap(at.x, at.y);
      await until("the switch kept off", async () => (await storedPref(page, "Analytics.Sending")) === 0, 2000).catch(() => {});
    }
    assert.equal(await storedPref(page, "Analytics.Sending"), 0, "kept in a key of its own");
    await tapUntil(page, "btn_Close", "btnStart");
    await enterWorld(page);
    await browseShop(page);
    await hideAndShow(page);
    await lingerPasses(page);
    assert.ok((await analyticsLines(page)).length > 0, "the page keeps its lines");
    assert.equal(capture.requests + capture.preflights, before, "no request at all");
    assert.equal(await outboxRows(page), 0);

    await page.reload();
    await booted(page);
    await enterWorld(page);
    await browseShop(page);
    await hideAndShow(page);
    await lingerPasses(page);
    assert.equal(capture.requests + capture.preflights, before, "still none after a reload");
  }));
});

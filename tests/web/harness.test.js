// The harness itself (support/browsers.js), in every engine, on a small page
// that records what reaches it: the game's tests are only as true as this.
// A tap that arrived as mouse events, a DPR or viewport not applied, a kill
// that left the page running or a relaunch that lost the storage would let
// the game's own faults through.
"use strict";
const test = require("node:test");
const assert = require("node:assert/strict");
const fs = require("node:fs");
const os = require("node:os");
const path = require("node:path");
const {eachEngine, launch} = require("./support/browsers");
const {serveSite} = require("./support/site_server");
const {sleep} = require("./support/tab");

const probe = `<!doctype html>
<html><head><meta name="viewport" content="width=device-width, initial-scale=1"><link rel="icon" href="data:,"></head>
<body style="margin:0; height:100vh; background:#3060c0; touch-action:none">
<script>
  window.seen = [];
  for (const type of ["touchstart", "touchmove", "touchend", "touchcancel"])
    document.addEventListener(type, (e) => {
      e.preventDefault();  // as the game does: no mouse events after a touch
      const at = (t) => [t.identifier, Math.round(t.clientX), Math.round(t.clientY)];
      seen.push([type, [...e.changedTouches].map(at), e.touches.length]);
    }, {passive: false});
  for (const type of ["mousedown", "mouseup", "click"]) document.addEventListener(type, () => seen.push([type]));
  // The same ids for the same fingers, whatever numbers the engine gives them.
  // A move that moves no finger is left out: Firefox's WebDriver sends one
  // for a finger already down when another comes down.
  window.fingers = () => {
    const ids = [];
    const finger = (id) => (ids.includes(id) ? ids.indexOf(id) : ids.push(id) - 1);
    const last = new Map();
    return seen.filter(([type, touches]) => {
      const moved = !touches || touches.some(([id, x, y]) => last.get(id) !== x + "," + y);
      for (const [id, x, y] of touches || []) last.set(id, x + "," + y);
      return type !== "touchmove" || moved;
    }).map(([type, touches, down]) => [type, (touches || []).map(([id, x, y]) => [finger(id), x, y]), down]);
  };
  window.saveInDatabase = (value) => new Promise((resolve, reject) => {
    const open = indexedDB.open("probe", 1);
    open.onupgradeneeded = () => open.result.createObjectStore("kept");
    open.onerror = () => reject(open.error);
    open.onsuccess = () => {
      const t = open.result.transaction("kept", "readwrite");
      t.objectStore("kept").put(value, "value");
      t.oncomplete = () => resolve(true);
      t.onerror = () => reject(t.error);
    };
  });
  window.readDatabase = () => new Promise((resolve, reject) => {
    const open = indexedDB.open("probe", 1);
    open.onupgradeneeded = () => open.result.createObjectStore("kept");
    open.onsuccess = () => {
      const get = open.result.transaction("kept").objectStore("kept").get("value");
      get.onsuccess = () => resolve(get.result ?? null);
    };
    open.onerror = () => reject(open.error);
  });
  console.log("probe loaded");
</script></body></html>`;

// A PNG's size from its header.
const pngSize = (file) => {
  const png = fs.readFileSync(file);
  assert.equal(png.subarray(1, 4).toString(), "PNG");
  return [png.readUInt32BE(16), png.readUInt32BE(20)];
};

eachEngine("the harness", {}, (engine) => {
  test("its viewport, DPR, touches, console, second tab, kill and relaunch are real", {timeout: 3 * 60 * 1000}, async () => {
    const server = await serveSite(new Map([["probe.html", probe]]));
    const url = `http://127.0.0.1:${server.address().port}/probe.html`;
    const shot = path.join(os.tmpdir(), `tombeck-probe-${engine}-${process.pid}.png`);
    let tab;
    try {
      tab = await launch(engine, {width: 390, height: 844, dpr: 2});
      const lines = [];
      const errors = [];
      tab.on("console", (text) => lines.push(text));
      tab.on("pageerror", (text) => errors.push(text));
      await tab.goto(url);
      await tab.waitFor(() => window.seen);
      assert.deepEqual(await tab.evaluate(() => [innerWidth, innerHeight, devicePixelRatio]), [390, 844, 2]);

      // One finger: a tap, then a drag; two fingers down at once.
      await tab.tap(100, 200);
      await tab.drag({x: 50, y: 60}, {x: 150, y: 260}, {steps: 4, ms: 100});
      const one = await tab.touchStart(20, 30);
      const two = await tab.touchStart(300, 400);
      await two.move(310, 420);
      await one.end();
      await two.end();
      assert.deepEqual(await tab.evaluate(() => window.fingers()), [
        ["touchstart", [[0, 100, 200]], 1], ["touchend", [[0, 100, 200]], 0],
        ["touchstart", [[1, 50, 60]], 1], ["touchmove", [[1, 75, 110]], 1], ["touchmove", [[1, 100, 160]], 1],
        ["touchmove", [[1, 125, 210]], 1], ["touchmove", [[1, 150, 260]], 1], ["touchend", [[1, 150, 260]], 0],
        ["touchstart", [[2, 20, 30]], 1], ["touchstart", [[3, 300, 400]], 2], ["touchmove", [[3, 310, 420]], 2],
        ["touchend", [[2, 20, 30]], 1], ["touchend", [[3, 310, 420]], 0],
      ], "touch events only, where and as many as the fingers were");

      // The page's console and its uncaught errors reach the test, in order.
      await tab.evaluate(() => {
        console.warn("a warning", 2);
        setTimeout(() => {
          throw new Error("thrown in the page");
        });
      });
      for (const started = Date.now(); errors.length === 0 && Date.now() - started < 5000;) {
        await tab.evaluate(() => 0);
        await sleep(50);
      }
      assert.deepEqual(lines, ["probe loaded", "a warning 2"]);
      assert.equal(errors.length, 1, errors.join("\n"));
      assert.match(errors[0], /thrown in the page/);
      await assert.rejects(tab.evaluate(() => Promise.reject(new Error("refused"))), /refused/);

      await tab.screenshot(shot);
      assert.deepEqual(pngSize(shot), [780, 1688], "the viewport at DPR 2");

      // A second tab shares the storage; what was committed outlives a killed page.
      const other = await tab.openTab();
      await other.goto(url);
      assert.equal(await other.evaluate(() => window.saveInDatabase("kept before the kill")), true);
      await other.close();
      assert.equal(await tab.evaluate(() => window.readDatabase()), "kept before the kill");
      await tab.killPage();
      // (Firefox shows its crashed-tab page in the tab instead.)
      const answer = await Promise.race([tab.evaluate(() => (window.seen ? "alive" : "another page")).catch(() => "gone"),
                                         sleep(5000).then(() => "silent")]);
      assert.notEqual(answer, "alive", "the killed page answers no more");
      await tab.relaunch();
      await tab.waitFor(() => window.seen);
      assert.equal(await tab.url(), url);
      assert.deepEqual(await tab.evaluate(() => [innerWidth, innerHeight, devicePixelRatio]), [390, 844, 2]);
      assert.equal(await tab.evaluate(() => window.readDatabase()), "kept before the kill");
    } finally {
      await tab?.close();
      server.close();
      fs.rmSync(shot, {force: true});
    }
  });
});

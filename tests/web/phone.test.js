// What differs on a phone's browser, played with real touches: the portrait
// sign over the game, the notch's safe area, an address bar that shows and
// hides, no fullscreen API and no storage manager (an iPhone), sound that
// starts with a touch, a page frozen in the background; and what the page
// shows of its own: the loading screen until the world is drawn, a quiet
// console.
"use strict";
const test = require("node:test");
const assert = require("node:assert/strict");
const {eachEngine} = require("./support/browsers");
const s = require("./phone_site");

const landscape = {width: 844, height: 390};
const shots = process.env.TOMBECK_WEB_SHOTS;  // a folder for the screenshots, when set
const shot = (tab, name) => (shots ? tab.screenshot(`${shots}/${tab.engine}-${name}.png`) : null);

// The rectangle of a widget, in the page's CSS pixels.
const box = (w) => ({left: w.x - w.width / 2, right: w.x + w.width / 2, top: w.y - w.height / 2, bottom: w.y + w.height / 2});

// An iPhone's Safari, as far as the page can tell: a notch on the left and
// the home bar below (the safe area's insets), no fullscreen API, no storage
// manager, no Web Locks.
const iphone = `<style>:root { --inset-left: 47px !important; --inset-right: 47px !important; --inset-bottom: 21px !important; }</style>
<script>
  delete Element.prototype.requestFullscreen;
  delete Document.prototype.fullscreenElement;
  delete Document.prototype.exitFullscreen;
  delete Navigator.prototype.storage;
  delete Navigator.prototype.locks;
</script>`;

eachEngine("the browser build on a phone", {skip: !s.site && "TOMBECK_WEB_SITE is not set (scripts/test sets it)"}, (engine) => {
  let server, base;
  test.before(async () => {
    server = await s.serve();
    base = s.baseOf(server);
  });
  test.after(() => server && server.close());

  test("held in portrait, the turn sign takes every touch and play pauses under it", s.testLimit, async () => {
    await s.withTab(engine, {width: 390, height: 844}, async (tab) => {
      await s.openGame(tab, base);
      await tab.waitFor(() => getComputedStyle(document.getElementById("turn")).display === "flex", {timeout: 10000});
      await shot(tab, "portrait");
      assert.equal(await tab.evaluate(() => window.tombeck.paused()), true, "paused under the sign");
      const frames = await tab.evaluate(() => window.tombeck.frames());
      const stored = await tab.evaluate(() => window.tombeck.savedDocument);
      // Blind taps all over the screen (where Play, the shop and Abandon would be), and a long one.
      for (const [x, y] of [[195, 422], [195, 600], [300, 80], [60, 780], [330, 780]]) await tab.tap(x, y);
      await tab.tap(195, 500, {hold: 900});
      await s.sleep(1000);
      assert.equal(await tab.evaluate(() => window.tombeck.frames()), frames, "no frame was played");
      assert.equal(await tab.evaluate(() => window.tombeck.savedDocument), stored, "nothing changed");
      // Turned sideways: the sign goes, the game plays and takes touches.
      await tab.resize(844, 390);
      await tab.waitFor(() => getComputedStyle(document.getElementById("turn")).display === "none", {timeout: 10000});
      await tab.waitFor((n) => window.tombeck.frames() > n + 10, {timeout: 10000}, frames);
      await s.enterWorld(tab);
    });
  });

  // Sound starts only with a touch the browser trusts: Firefox driven over
  // WebDriver keeps its audio blocked whatever the touches (resume() never
  // settles), and WebKit's touches here are events made by a script, which
  // start nothing. There the sound is not asserted, and the name says why.
  const unheard = {firefox: "Firefox under WebDriver blocks audio whatever the touches",
                   webkit: "WebKit's touches here are made by a script, which starts no audio"}[engine];
  const hears = !unheard;
  const sounds = hears ? "and sounds" : `(sound not asserted: ${unheard})`;
  test(`an iPhone (notch, home bar, no fullscreen API, no storage manager) lays out, plays ${sounds}`, s.testLimit,
       async () => {
    const own = await s.serve({inject: iphone});
    try {
      await s.withTab(engine, landscape, async (tab) => {
        const errors = [];
        tab.on("pageerror", (e) => errors.push(e));
        await s.openGame(tab, s.baseOf(own));
        const canvas = await tab.evaluate(() => {
          const r = document.getElementById("canvas").getBoundingClientRect();
          return {left: Math.round(r.left), right: Math.round(r.right), top: Math.round(r.top), bottom: Math.round(r.bottom)};
        });
        assert.deepEqual(canvas, {left: 47, right: 844 - 47, top: 0, bottom: 390 - 21}, "the game sits in the safe area");
        const before = await tab.evaluate(() => Module.tombeckAudio.played);
        await s.enterWorldAndReserveHut(tab);
        await shot(tab, "iphone-world");
        for (const name of ["btn_HouseShop", "_txt_NumberVoxel", "btnBuild"]) {
          const w = await tab.evaluate((n) => window.tombeck.widget(n), name);
          if (!w) continue;
          const b = box(w);
          assert.ok(b.left >= canvas.left && b.right <= canvas.right && b.top >= canvas.top && b.bottom <= canvas.bottom,
                    `${name} ${JSON.stringify(b)} inside the safe area ${JSON.stringify(canvas)}`);
        }
        await s.documentWhere(tab, (d) => d && d.playerBuilder.posBuilder.length > 0);
        assert.equal(await s.buildCells(tab, 2), "");
        if (hears) {
          assert.equal(await tab.evaluate(() => Module.tombeckAudio.context.state), "running", "sound started with the touches");
          assert.ok(await tab.evaluate(() => Module.tombeckAudio.played) > before, "the taps were heard");
        }
        assert.equal(await tab.evaluate(() => window.tombeck.persisted), "unsupported");
        assert.deepEqual(errors, []);
      });
    } finally {
      own.close();
    }
  });

  // The first tap takes the page full screen where the browser lets it, and
  // the game keeps the phone's size. Firefox's window never has the focus
  // under a bare Xvfb (no window manager), so it refuses full screen; WebKit's
  // touches here are made by a script, which grant nothing.
  const screenNote = {firefox: " (full screen refused: Firefox's window has no focus without a window manager)",
                      webkit: " (full screen refused: WebKit's touches here are made by a script)"}[engine] || "";
  test(`the first tap's full screen keeps the phone's size${screenNote}; the address bar showing and hiding, ` +
       "and a page frozen in the background", s.testLimit, async () => {
    await s.withTab(engine, landscape, async (tab) => {
      await s.openGame(tab, base);
      await s.enterWorld(tab);
      if (engine === "chromium") await tab.waitFor(() => document.fullscreenElement, {timeout: 5000});
      await s.framesPass(tab);
      assert.deepEqual(await tab.evaluate(() => {
        const r = document.getElementById("canvas").getBoundingClientRect();
        return {page: [innerWidth, innerHeight], canvas: [Math.round(r.width), Math.round(r.height)], full: !!document.fullscreenElement};
      }), {page: [844, 390], canvas: [844, 390], full: engine === "chromium"});
      // The bar shows: the canvas (100dvh) is 60 px shorter, and the HUD follows it.
      for (const height of [330, 390]) {
        await tab.evaluate((h) => (document.getElementById("canvas").style.height = h + "px"), height);
        await tab.waitFor((h) => {
          const w = window.tombeck.widget("btn_HouseShop");
          return w && w.y + w.height / 2 <= h && window.tombeck.widget("btn_HouseShop").y < h / 2;
        }, {timeout: 5000}, height);
        await s.tapUntil(tab, "btn_HouseShop", "HouseItem_0");
        await s.tapUntil(tab, "btnExit", "btn_HouseShop");
      }
      await shot(tab, "address-bar");

      // Frozen (a phone's browser puts the page away): paused (the game saves as on a
      // hidden tab), the sound stopped; then back.
      await tab.evaluate(() => document.dispatchEvent(new Event("freeze")));
      await tab.waitFor(() => window.tombeck.paused(), {timeout: 5000});
      await tab.waitFor(() => Module.tombeckAudio.context.state !== "running", {timeout: 5000});  // (or never ran)
      const frames = await tab.evaluate(() => window.tombeck.frames());
      await s.sleep(500);
      assert.equal(await tab.evaluate(() => window.tombeck.frames()), frames, "no frames while frozen");
      await tab.evaluate(() => document.dispatchEvent(new Event("resume")));
      await tab.waitFor((n) => window.tombeck.frames() > n + 10, {timeout: 5000}, frames);
      assert.equal(await tab.evaluate(() => window.tombeck.paused()), false);
      // Put away for good on a phone (no unload there): pagehide pauses and saves as well.
      await tab.evaluate(() => window.dispatchEvent(new Event("pagehide")));
      await tab.waitFor(() => window.tombeck.paused(), {timeout: 5000});
    });
  });

  test("the loading screen stays until the world around the player is drawn", s.testLimit, async () => {
    await s.withTab(engine, landscape, async (tab) => {
      await s.openGame(tab, base);
      await s.widget(tab, "btnStart");
      await tab.waitFor(() => !window.tombeck.widget("LoadingScreen"), {timeout: 30000});
      const play = await s.widget(tab, "btnStart");
      await tab.tap(play.x, play.y);
      await tab.waitFor(() => window.tombeck.widget("LoadingScreen"), {timeout: 10000, polling: 20});
      // The first frame without the loading screen over the world.
      const first = await tab.waitFor(() => !window.tombeck.widget("LoadingScreen") && window.tombeck.widget("btn_HouseShop") &&
                                             {undrawn: window.tombeck.undrawnAround()}, {timeout: 30000, polling: 10});
      await shot(tab, "first-world-frame");
      assert.deepEqual(first, {undrawn: 0}, "every chunk around the player was drawn when the world showed");
    });
  });

  test("the console stays quiet while playing, and the game's log keeps its lines", s.testLimit, async () => {
    await s.withTab(engine, {...landscape, dpr: 3}, async (tab) => {
      const lines = [];
      tab.on("console", (t) => lines.push(t));
      await s.openGame(tab, base);
      await s.enterWorldAndReserveHut(tab);
      await s.documentWhere(tab, (d) => d && d.playerBuilder.posBuilder.length > 0);
      assert.equal(await s.buildCells(tab, 3), "");
      await shot(tab, "dpr3-building");
      assert.deepEqual(lines.filter((l) => l.startsWith("[info]")), [], "no log lines of the game in the console");
      const log = await tab.evaluate(() => window.tombeck.log());
      assert.ok(log.includes("[info] 1"), "the game's log keeps the touch lines");
      assert.ok(log.includes("[info] Loading Scene Complete!"));
    });
  });
});

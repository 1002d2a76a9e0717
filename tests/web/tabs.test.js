// One game per site: a second tab of the same browser never plays beside the
// first. It says the game is open elsewhere and offers to play there; the
// first tab then saves, stops and lets go, and the second goes on from the
// first one's last save. With Web Locks, and with only BroadcastChannel (a
// browser without Web Locks).
"use strict";
const test = require("node:test");
const assert = require("node:assert/strict");
const {eachEngine} = require("./support/browsers");
const s = require("./phone_site");

const landscape = {width: 844, height: 390};
const withoutLocks = `<script>delete Navigator.prototype.locks; delete navigator.locks;</script>`;

eachEngine("two tabs of one player", {skip: !s.site && "TOMBECK_WEB_SITE is not set (scripts/test sets it)"}, (engine) => {
  for (const [how, inject] of [["web locks", ""], ["broadcast channel", withoutLocks]]) {
    test(`${how}: a second tab takes the game over only once the first saved and stopped`, s.testLimit, async () => {
      const server = await s.serve({inject});
      const base = s.baseOf(server);
      try {
        await s.withTab(engine, landscape, async (first) => {
          await s.openGame(first, base);
          assert.equal(await first.evaluate(() => window.tombeck.lockMode), how);
          await s.enterWorldAndReserveHut(first);
          await s.documentWhere(first, (d) => d && d.playerBuilder.posBuilder.length > 0);
          assert.equal(await s.buildCells(first, 3), "");
          const before = await s.storedDocument(first);

          const second = await first.openTab();
          await second.goto(`${base}/index.html?nosw`);
          await second.waitFor(() => document.body.classList.contains("elsewhere"), {timeout: 30000});
          assert.match(await second.evaluate(() => document.getElementById("elsewhereText").textContent), /open in another tab/);
          await s.sleep(1500);
          assert.equal(await second.evaluate(() => !!window.tombeck.started), false, "the second tab's game did not start");
          assert.equal(await first.evaluate(() => !!window.tombeck.handedOver), false);

          // (The first tab is in the background now: hidden, paused and saved.)
          const button = await second.evaluate(() => {
            const r = document.getElementById("playHere").getBoundingClientRect();
            return {x: r.left + r.width / 2, y: r.top + r.height / 2};
          });
          await second.tap(button.x, button.y);
          await second.waitFor(() => window.tombeck.widget && window.tombeck.started, {timeout: 60000});
          await first.waitFor(() => window.tombeck.handedOver && document.body.classList.contains("elsewhere"), {timeout: 10000});
          assert.match(await first.evaluate(() => document.getElementById("elsewhereText").textContent), /another tab/);
          const frames = await first.evaluate(() => window.tombeck.frames());
          await s.sleep(500);
          assert.equal(await first.evaluate(() => window.tombeck.frames()), frames, "the first tab's game stopped");

          // The second tab goes on from everything the first one counted.
          const taken = await s.storedDocument(second);
          assert.equal(s.left(taken), s.left(before), "the first tab's cells came along");
          const firstSaved = await first.evaluate(() => window.tombeck.saved);
          await s.enterWorld(second);
          await second.waitFor(() => !window.tombeck.lookAtNext(), {timeout: 20000, polling: 200});
          assert.equal(await s.buildCells(second, 2), "");
          await second.reload();
          await second.waitFor(() => window.tombeck.widget && window.tombeck.started, {timeout: 60000});
          assert.equal(s.left(await s.storedDocument(second)), s.left(before) - 2, "both tabs' cells are in the one save");
          assert.equal(await first.evaluate(() => window.tombeck.saved), firstSaved, "the stopped tab wrote nothing more");
          await second.close();
        });
      } finally {
        server.close();
      }
    });
  }
});

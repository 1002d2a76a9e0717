// Saves in a browser whose database fails: commits refused for a while (a
// full storage), for good, or the database closed and emptied under the game
// (storage cleared while playing). The player is told when saving stops and
// when it works again; the game goes on counting; after a reload the page
// has at least what it last reported saved, and the world agrees with it.
// And the page asks the browser to keep its storage, saying so when refused.
"use strict";
const test = require("node:test");
const assert = require("node:assert/strict");
const {eachEngine} = require("./support/browsers");
const s = require("./phone_site");

const landscape = {width: 844, height: 390};

// Puts into the "prefs" store throw what a full storage throws, while
// window.tombeckFault.failPuts is above 0 (each failed write counts one).
// The browser keeps the storage here (its refusal has a notice of its own).
const faults = `<script>
  if (navigator.storage) navigator.storage.persist = () => Promise.resolve(true);
  window.tombeckFault = {failPuts: 0};
  const put = IDBObjectStore.prototype.put;
  IDBObjectStore.prototype.put = function (...args) {
    if (this.name === "prefs" && window.tombeckFault.failPuts > 0) {
      window.tombeckFault.failPuts--;
      throw new DOMException("The quota has been exceeded.", "QuotaExceededError");
    }
    return put.apply(this, args);
  };
</script>`;

const notice = (tab) => tab.evaluate(() => {
  const el = document.getElementById("notice");
  return el.classList.contains("shown") ? el.textContent : "";
});

// [name, what breaks (in the page), whether saving comes back, the notice]
const cases = [
  ["the storage is full for four writes", () => (window.tombeckFault.failPuts = 4), true, /storage for this site is full/],
  ["the storage stays full", () => (window.tombeckFault.failPuts = Infinity), false, /storage for this site is full/],
  ["the storage is cleared while playing", () => {
    Module.tombeckStore.db.close();
    indexedDB.deleteDatabase("tombeck");
  }, true, /closed the game's database/],
];

eachEngine("saves when the browser database fails", {skip: !s.site && "TOMBECK_WEB_SITE is not set (scripts/test sets it)"}, (engine) => {
  let server, base;
  test.before(async () => {
    server = await s.serve({inject: faults, extra: {"clear-site-data": ["text/plain", "", {"clear-site-data": '"storage"'}]}});
    base = s.baseOf(server);
  });
  test.after(() => server && server.close());

  for (const [name, fault, recovers, told] of cases) {
    test(name, s.testLimit, async () => {
      await s.withTab(engine, landscape, async (tab) => {
        await s.openGame(tab, base);
        await s.enterWorldAndReserveHut(tab);
        await s.documentWhere(tab, (d) => d && d.playerBuilder.posBuilder.length > 0);
        assert.equal(await s.buildCells(tab, 2), "");
        const reported = await s.storedDocument(tab);
        assert.equal(await notice(tab), "", "no notice while saves land");

        await tab.evaluate(fault);
        // Three taps the HUD counts while the database refuses or is gone.
        assert.equal(await s.buildCells(tab, 3, {saved: false}), "");
        const stopped = await tab.waitFor((t) => window.tombeck.notices.find((n) => new RegExp(t).test(n)),
                                          {timeout: 10000}, told.source);
        assert.match(stopped, /^Progress cannot be saved: /);
        if (recovers) {
          await tab.waitFor((n) => JSON.parse(window.tombeck.savedDocument).playerBuilder.posBuilder.length === n,
                            {timeout: 30000}, s.left(reported) - 3);
          await tab.waitFor(() => /saved again/.test(document.getElementById("notice").textContent), {timeout: 5000});
        } else {
          assert.equal(await notice(tab), stopped, "the notice is up while saving fails");
          // The page tries again, and fails again, twice more.
          const failed = await tab.evaluate(() => window.tombeck.failed);
          await tab.waitFor((n) => window.tombeck.failed >= n + 2, {timeout: 20000}, failed);
          assert.equal(s.left(await s.storedDocument(tab)), s.left(reported), "nothing beyond the last save is reported");
        }
        const expected = recovers ? s.left(reported) - 3 : s.left(reported);

        // Reloaded as it is (the new page's storage works): a storage that
        // stays full takes nothing more, even from the page's last save on
        // leaving.
        await tab.reload();
        await tab.waitFor(() => window.tombeck.widget && window.tombeck.started, {timeout: 60000});
        const back = await s.storedDocument(tab);
        assert.ok(back, "a saved document came back, not a new game");
        assert.equal(s.left(back), expected);
        assert.equal(back.inventory.potion, reported.inventory.potion, "the gold came back");
        assert.equal(back.inventory.level, reported.inventory.level, "the level came back");
        // The world agrees: the next cell the document lists is the one to build, and it builds.
        await s.enterWorld(tab);
        await tab.waitFor(() => !window.tombeck.lookAtNext(), {timeout: 20000, polling: 200});
        assert.equal(await s.buildCells(tab, 1), "");
        assert.equal(s.left(await s.storedDocument(tab)), expected - 1);
      });
    });
  }

  // The real thing: the browser itself clears the site's data (as from its
  // settings; here a response with Clear-Site-Data, which every engine
  // honours), closing the connection under the game.
  test("the browser clears the site's data while playing", s.testLimit, async () => {
    await s.withTab(engine, landscape, async (tab) => {
      await s.openGame(tab, base);
      await s.enterWorldAndReserveHut(tab);
      await s.documentWhere(tab, (d) => d && d.playerBuilder.posBuilder.length > 0);
      assert.equal(await s.buildCells(tab, 2), "");
      const reported = await s.storedDocument(tab);
      // A mark of the test's own in the site's storage tells that the browser did clear it.
      await tab.evaluate(() => localStorage.setItem("tombeck-test-mark", "1"));
      assert.equal(await tab.evaluate(() => fetch("clear-site-data").then((r) => r.status)), 200);
      await tab.waitFor(() => localStorage.getItem("tombeck-test-mark") === null, {timeout: 10000});
      assert.equal(await s.buildCells(tab, 1, {saved: false}), "");
      await tab.waitFor((n) => JSON.parse(window.tombeck.savedDocument).playerBuilder.posBuilder.length === n,
                        {timeout: 30000}, s.left(reported) - 1);
      await tab.reload();
      await tab.waitFor(() => window.tombeck.widget && window.tombeck.started, {timeout: 60000});
      const back = await s.storedDocument(tab);
      assert.ok(back, "a saved document came back, not a new game");
      assert.equal(s.left(back), s.left(reported) - 1);
      assert.equal(back.inventory.level, reported.inventory.level);
      await s.enterWorld(tab);
      await tab.waitFor(() => !window.tombeck.lookAtNext(), {timeout: 20000, polling: 200});
      assert.equal(await s.buildCells(tab, 1), "", "the world agrees with the document");
    });
  });

  // [name, the browser's storage manager, page.persisted, the notice]
  // A storage manager whose persist() answers with `answer` (a promise's text).
  const manager = (answer) => `Object.defineProperty(Navigator.prototype, "storage", {configurable: true, get: () => ({
    persisted: () => Promise.resolve(false), persist: () => ${answer}})});`;
  const keeps = [
    ["refuses to keep the storage", manager("Promise.resolve(false)"), false, /did not agree to keep/],
    ["never answers (a prompt nobody sees)", manager("new Promise(() => {})"), "unanswered", null],
    ["has no storage manager (older iPhones)", `delete Navigator.prototype.storage;`, "unsupported", null],
    ["keeps the storage", manager("Promise.resolve(true)"), true, null],
  ];
  for (const [name, stub, persisted, told] of keeps) {
    test(`a browser that ${name}`, s.testLimit, async () => {
      const own = await s.serve({inject: `<script>${stub}</script>`});
      try {
        await s.withTab(engine, landscape, async (tab) => {
          await s.openGame(tab, s.baseOf(own));
          const answer = await tab.waitFor(() => window.tombeck.persisted !== undefined && [window.tombeck.persisted],
                                           {timeout: 15000});
          assert.deepEqual(answer, [persisted]);
          const text = await notice(tab);
          if (told) assert.match(text, told);
          else assert.equal(text, "");
          await s.widget(tab, "btnStart");
        });
      } finally {
        own.close();
      }
    });
  }
});

// The browser engines phones use, behind one API, for tests/web.
//
//   const {eachEngine, launch} = require("./support/browsers");
//   const {serveSite} = require("./support/site_server");
//   eachEngine("the start screen", {}, (engine) => {
//     let server, base;
//     test.before(async () => {
//       server = await serveSite();             // TOMBECK_WEB_SITE, a free port
//       base = `http://127.0.0.1:${server.address().port}`;
//     });
//     test.after(() => server.close());
//     test("shows the Play button", async () => {
//       const tab = await launch(engine, {width: 844, height: 390, dpr: 1});
//       try {
//         await tab.goto(`${base}/index.html?nosw`);
//         await tab.waitFor(() => window.tombeck.started, {timeout: 60000});
//         const at = await tab.evaluate((n) => window.tombeck.widget(n), "btnStart");
//         await tab.tap(at.x, at.y);            // a real touch, in every engine
//         ...
//       } finally {
//         await tab.close();
//       }
//     });
//   });
//
// eachEngine(title, options, fn) declares fn(engine)'s tests once per engine
// (node:test suites "title in chromium" ...; options as test.describe's, a
// skip for all). One engine's suite at a time: each engine's game draws on
// llvmpipe at about one core and its page and driver take about as much
// again, so on two cores a second engine starves Firefox's drawing past the
// tests' limits; and beside another engine Firefox's page, though on a
// display of its own, at times draws too few frames after a reload to reach
// its start screen in time even on many cores. TOMBECK_ENGINES_AT_ONCE=2
// runs Chromium's and WebKit's suites at once (Firefox's still alone).
// engines: "chromium", "firefox", "webkit" (TOMBECK_ENGINES=a,b picks some).
// launch(engine, {width, height, dpr = 1, profile}) opens a new browser with
// one tab, that viewport in CSS px, touch, and the device pixel ratio; the
// profile folder is made (and removed on close) unless one is given.
// A tab (support/tab.js, puppeteer_tab.js, webkit_tab.js):
//   goto(url), reload()        and wait for the load event
//   url()                      the page's address (await it)
//   evaluate(fn, ...args)      fn(...args) in the page (a function or an
//                              expression's text; JSON values in and out; a
//                              promise is awaited; a page error rejects)
//   waitFor(fn, {timeout, polling}, ...args)  until fn is truthy: its value
//   tap(x, y, {hold}), hold(x, y, ms), drag(from, to, {steps, ms}),
//   touchStart(x, y) -> {move(x, y), end()}: real touch events, CSS px
//   screenshot(file)           a PNG of the viewport
//   resize(width, height)      the viewport made that size, CSS px (a phone
//                              turned round)
//   on("console" | "pageerror", fn)  fn(text) per console line / uncaught
//                              error (in WebKit only for pages serveSite served)
//   openTab()                  a second tab of the same browser (same storage)
//                              (WebKit: a second window, shown as a player's
//                              new tab is)
//   killPage()                 the page's process killed outright (a phone
//                              killing the tab: no unload, no save on leaving;
//                              Firefox and WebKit: every page process of that
//                              browser, so every tab)
//   relaunch()                 the browser closed and opened again on the same
//                              storage, at the same page (WebKit: a new
//                              WebDriver session on the same MiniBrowser, whose
//                              storage lives only in its memory; a killed page
//                              ends the old session there)
//   close()                    the whole browser (for openTab's: that tab)
// What an engine lacks is the page's to feature-test (WebKit has no
// navigator.storage; Firefox's navigator.storage.persist() waits for a prompt
// nobody answers), never the test's to skip silently. support/tab.js also
// exports sleep(ms).
"use strict";
const test = require("node:test");
const fs = require("node:fs");
const os = require("node:os");
const path = require("node:path");

// llvmpipe draws with as many threads as the machine has cores; held to
// fewer (taskset, a container's CPU set), it is given those it may use, or
// each frame waits for threads that take turns on the same cores.
if (!process.env.LP_NUM_THREADS) process.env.LP_NUM_THREADS = String(os.availableParallelism());

const all = ["chromium", "firefox", "webkit"];
const engines = (process.env.TOMBECK_ENGINES || all.join(",")).split(",").map((e) => e.trim()).filter(Boolean);
for (const engine of engines)
  if (!all.includes(engine)) throw new Error(`TOMBECK_ENGINES: no engine "${engine}" (${all.join(", ")})`);

// Browsers still open when a test file's tests are done (a test that timed
// out before its finally) are closed then, so the file's process can end.
const open = new Set();
if (process.env.NODE_TEST_CONTEXT)
  test.after(async () => {
    for (const tab of open) await Promise.race([tab.close().catch(() => {}), new Promise((r) => setTimeout(r, 10000))]);
    for (const tab of open) tab.forceQuit();
  });

async function launch(engine, options) {
  if (!all.includes(engine)) throw new Error(`no engine "${engine}"`);
  const own = !options.profile;
  const profile = options.profile || fs.mkdtempSync(path.join(os.tmpdir(), `tombeck-${engine}-`));
  const opened = {dpr: 1, ...options, profile};
  // Required here, so a run of one engine needs only its own driver.
  let tab;
  try {
    tab = engine === "webkit" ? await require("./webkit_tab").WebKitTab.launch(engine, opened)
                              : await require("./puppeteer_tab").PuppeteerTab.launch(engine, opened);
  } catch (e) {
    if (own) fs.rmSync(profile, {recursive: true, force: true});
    throw e;
  }
  open.add(tab);
  const close = tab.close.bind(tab);
  tab.close = async () => {
    try {
      await close();
    } finally {
      open.delete(tab);
      if (own) fs.rmSync(profile, {recursive: true, force: true});
    }
  };
  return tab;
}

function eachEngine(title, options, fn) {
  const together = engines.filter((e) => e !== "firefox");
  const atOnce = Number(process.env.TOMBECK_ENGINES_AT_ONCE || 1);
  const suite = (engine) => test.describe(`${title} in ${engine}`, () => fn(engine));
  // Firefox runs by itself: beside another engine its page, though on a
  // display of its own, at times draws too few frames after a reload to
  // reach its start screen in time.
  test.describe(title, {...options, concurrency: 1}, () => {
    if (together.length === 1) suite(together[0]);
    else if (together.length) test.describe(`${title} in ${together.join(" and ")}`, {concurrency: atOnce}, () => together.forEach(suite));
    if (engines.includes("firefox")) suite("firefox");
  });
}

module.exports = {engines, eachEngine, launch};

// The phone tests' browser where the multi-engine harness (support/browsers.js)
// is not there: headless Chromium over puppeteer-core, behind the same tab
// API (launch, goto, reload, evaluate, waitFor, tap, touchStart, openTab,
// screenshot, on, close), so the tests run unchanged on either.
"use strict";
const fs = require("node:fs");
const os = require("node:os");
const path = require("node:path");
const puppeteer = require("puppeteer-core");

const chromium = process.env.TOMBECK_CHROMIUM || "/usr/bin/chromium";
const sleep = (ms) => new Promise((r) => setTimeout(r, ms));
const replaced = (e) => /context was destroyed|Execution context|Cannot find context|navigat|Target closed/i.test(String(e && e.message));

class ChromiumTab {
  constructor(browser, options, first) {
    this.engine = "chromium";
    this.browser = browser;
    this.options = options;
    this.first = first;
    this.listeners = {console: [], pageerror: []};
  }

  static async launch(options) {
    const args = ["--headless=new", "--use-angle=swiftshader", "--enable-unsafe-swiftshader",
                  "--disable-background-networking", "--disable-component-update", "--disable-sync", "--no-first-run",
                  `--user-data-dir=${options.profile}`];
    if (process.getuid?.() === 0) args.push("--no-sandbox");
    const browser = await puppeteer.launch({executablePath: chromium, headless: "new", args});
    const tab = new ChromiumTab(browser, options, true);
    const [page] = await browser.pages();
    await tab.attach(page || (await browser.newPage()));
    return tab;
  }

  async attach(page) {
    this.page = page;
    const {width, height, dpr = 1} = this.options;
    page.on("console", (m) => this.listeners.console.forEach((fn) => fn(m.text())));
    page.on("pageerror", (e) => this.listeners.pageerror.forEach((fn) => fn(e.message)));
    await page.setViewport({width, height, deviceScaleFactor: dpr, isMobile: true, hasTouch: true});
  }

  on(event, fn) {
    this.listeners[event].push(fn);
    return this;
  }

  async openTab() {
    const tab = new ChromiumTab(this.browser, this.options, false);
    await tab.attach(await this.browser.newPage());
    return tab;
  }

  goto(url) {
    return this.page.goto(url, {waitUntil: "load"});
  }

  reload() {
    return this.page.reload({waitUntil: "load"});
  }

  evaluate(fn, ...args) {
    return this.page.evaluate(fn, ...args);
  }

  async waitFor(fn, {timeout = 30000, polling = 100} = {}, ...args) {
    const started = Date.now();
    for (;;) {
      try {
        const value = await this.evaluate(fn, ...args);
        if (value) return value;
      } catch (e) {
        if (!replaced(e)) throw e;
      }
      if (Date.now() - started > timeout) throw new Error(`waited ${timeout} ms for ${String(fn).slice(0, 200)}`);
      await sleep(polling);
    }
  }

  async touchStart(x, y) {
    const handle = await this.page.touchscreen.touchStart(x, y);
    if (handle) return {move: (mx, my) => handle.move(mx, my), end: () => handle.end()};
    // puppeteer-core 22: one finger, on the touchscreen itself.
    return {move: (mx, my) => this.page.touchscreen.touchMove(mx, my), end: () => this.page.touchscreen.touchEnd()};
  }

  async tap(x, y, {hold = 80, after = 80} = {}) {
    const finger = await this.touchStart(x, y);
    await sleep(hold);
    await finger.end();
    await sleep(after);
  }

  screenshot(file) {
    return this.page.screenshot({path: file});
  }

  async close() {
    if (this.first) await this.browser.close();
    else await this.page.close();
  }
}

async function launch(engine, options) {
  if (engine !== "chromium") throw new Error(`phone_tab.js drives Chromium only, not ${engine}`);
  const own = !options.profile;
  const profile = options.profile || fs.mkdtempSync(path.join(os.tmpdir(), "tombeck-chromium-"));
  const tab = await ChromiumTab.launch({dpr: 1, ...options, profile});
  if (own) {
    const close = tab.close.bind(tab);
    tab.close = async () => {
      try {
        await close();
      } finally {
        fs.rmSync(profile, {recursive: true, force: true});
      }
    };
  }
  return tab;
}

// The multi-engine harness where it is there; this one otherwise.
function harness() {
  if (fs.existsSync(path.join(__dirname, "support", "browsers.js"))) return require("./support/browsers");
  return {engines: ["chromium"], launch};
}

module.exports = {harness, sleep};

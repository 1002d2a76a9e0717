// Chromium (headless, WebGL 2 on Mesa's llvmpipe, over CDP) and Firefox ESR
// (under Xvfb: it has no WebGL 2 headless, over WebDriver BiDi), both
// driven by puppeteer-core.
"use strict";
const fs = require("node:fs");
const os = require("node:os");
const path = require("node:path");
const puppeteer = require("puppeteer-core");
const {Tab} = require("./tab");
const {descendants, killAndWait} = require("./processes");
const {xDisplay} = require("./display");

const chromium = process.env.TOMBECK_CHROMIUM || "/usr/bin/chromium";
const firefox = process.env.TOMBECK_FIREFOX || "/usr/bin/firefox-esr";

// Run as root, Chromium raises its GPU process's drawing threads to nice -8:
// beside the other engines on two cores that starves them (a user's Chromium
// may not). It is started without the right to (setpriv drops CAP_SYS_NICE),
// through a small script made once per test process.
let unraised = null;
function chromiumCommand() {
  if (process.getuid?.() !== 0 || !fs.existsSync("/usr/bin/setpriv")) return chromium;
  if (!unraised) {
    unraised = path.join(fs.mkdtempSync(path.join(os.tmpdir(), "tombeck-start-")), "chromium");
    fs.writeFileSync(unraised, `#!/bin/sh\nexec /usr/bin/setpriv --inh-caps=-sys_nice --bounding-set=-sys_nice "${chromium}" "$@"\n`,
                     {mode: 0o755});
    process.on("exit", () => fs.rmSync(path.dirname(unraised), {recursive: true, force: true}));
  }
  return unraised;
}

async function startBrowser(engine, options) {
  if (engine === "chromium") {
    // WebGL 2 on Mesa's llvmpipe over EGL without a display (as Firefox and
    // WebKit draw under Xvfb): it draws the game's frame at about half the
    // CPU SwiftShader takes, which on a two-core machine is what the
    // tests' time goes on.
    const args = ["--ignore-gpu-blocklist", "--use-angle=gl-egl", "--disable-background-networking",
                  "--disable-component-update", "--disable-sync", "--no-first-run"];
    if (process.getuid?.() === 0) args.push("--no-sandbox");
    return puppeteer.launch({executablePath: chromiumCommand(), headless: true, userDataDir: options.profile, args});
  }
  const size = Math.max(options.width, options.height) + 100;
  return puppeteer.launch({
    browser: "firefox",
    executablePath: firefox,
    headless: false,
    userDataDir: options.profile,
    args: [`--width=${size}`, `--height=${size}`],
    env: {...process.env, DISPLAY: await xDisplay("firefox")},
    extraPrefsFirefox: {
      // No first-run pages, updates or crash-report prompts between the tests and the page.
      "browser.tabs.crashReporting.sendReport": false,
      "browser.crashReports.unsubmittedCheck.autoSubmit2": false,
      "app.update.disabledForTesting": true,
      // Full screen fills the page's viewport (the phone's screen here), not
      // the square window made to hold the phone either way round.
      "full-screen-api.ignore-widgets": true,
    },
  });
}

class PuppeteerTab extends Tab {
  // The first tab of a new browser; see browsers.js for `options`.
  static async launch(engine, options) {
    const browser = await startBrowser(engine, options);
    try {
      const [page] = await browser.pages();
      const tab = new PuppeteerTab(engine, browser, options, true);
      await tab.attach(page || (await browser.newPage()));
      return tab;
    } catch (e) {
      await browser.close().catch(() => {});
      throw e;
    }
  }

  constructor(engine, browser, options, first) {
    super(engine);
    this.browser = browser;
    this.options = options;
    this.first = first;
  }

  async attach(page) {
    this.page = page;
    const {width, height, dpr = 1} = this.options;
    page.on("console", (m) => this.emit("console", m.text()));
    page.on("pageerror", (e) => this.emit("pageerror", e.message));
    await page.setViewport({width, height, deviceScaleFactor: dpr, isMobile: true, hasTouch: true});
  }

  // The viewport made `width` x `height` CSS px (a phone turned round).
  async resize(width, height) {
    this.options = {...this.options, width, height};
    const {dpr = 1} = this.options;
    await this.page.setViewport({width, height, deviceScaleFactor: dpr, isMobile: true, hasTouch: true});
  }

  async openTab() {
    const tab = new PuppeteerTab(this.engine, this.browser, this.options, false);
    await tab.attach(await this.browser.newPage());
    return tab;
  }

  async goto(url) {
    await this.page.goto(url, {waitUntil: "load"});
  }

  async reload() {
    await this.page.reload({waitUntil: "load"});
  }

  url() {
    return this.page.url();
  }

  evaluate(fn, ...args) {
    return this.page.evaluate(fn, ...args);
  }

  async touchStart(x, y) {
    const handle = await this.page.touchscreen.touchStart(x, y);
    return {move: (mx, my) => handle.move(mx, my), end: () => handle.end()};
  }

  async screenshot(file) {
    await this.page.screenshot({path: file});
  }

  // The page's own process killed outright (no unload, no save on leaving).
  async killPage() {
    if (this.engine === "chromium") {
      // The crashed renderer never answers the command (Chromium 156): the
      // page's crash event says it went.
      const cdp = await this.page.createCDPSession();
      const crashed = new Promise((resolve) => this.page.once("error", resolve));
      cdp.send("Page.crash").catch(() => {});
      await crashed;
      return;
    }
    // Firefox's web content runs in its "Web Content" processes (one for
    // every site here, and spares started ahead); the page under test is the
    // only web content there is, so they all go.
    const content = descendants(this.browser.process().pid)
                        .filter((p) => p.argv.join(" ").includes("-isForBrowser") && p.name !== "WebExtensions");
    await killAndWait(content.map((p) => p.pid), "Firefox content");
  }

  // A new browser on the same profile, as a player opening it again; this
  // tab is then that browser's tab, at the page it was at.
  async relaunch() {
    const url = this.page.url();
    await this.browser.close();
    this.browser = await startBrowser(this.engine, this.options);
    const [page] = await this.browser.pages();
    await this.attach(page || (await this.browser.newPage()));
    if (url && url !== "about:blank") await this.goto(url);
  }

  async close() {
    if (this.first) await this.browser.close();
    else await this.page.close();
  }

  // The browser's process killed, when closing it did not end.
  forceQuit() {
    this.browser.process()?.kill("SIGKILL");
    this.browser.disconnect().catch(() => {});
  }
}

module.exports = {PuppeteerTab};

// WebKitGTK: Debian's WebKitWebDriver driving MiniBrowser in automation mode
// under Xvfb (no headless mode), over classic WebDriver (selenium-webdriver).
// What it does its own way:
// - touch: WebDriver touch actions arrive as mouse events, so a finger is
//   the page's own TouchEvent (document.createTouch) at the element there;
// - console: no WebDriver log, so serveSite's recorder keeps the lines in the
//   page's sessionStorage and this tab takes them;
// - storage lives in the browser's memory only (an automated MiniBrowser's
//   is ephemeral): relaunch() is a new session on the same browser;
// - DPR: GDK_SCALE (whole numbers only).
"use strict";
const {spawn} = require("node:child_process");
const http = require("node:http");
const net = require("node:net");
const fs = require("node:fs");
const {Builder} = require("selenium-webdriver");
const {Tab, sleep} = require("./tab");
const {descendants, killAndWait} = require("./processes");
const {xDisplay} = require("./display");

// Debian ships MiniBrowser in libwebkit2gtk-4.1-0, under the machine's own
// library folder.
const miniBrowser = process.env.TOMBECK_MINIBROWSER ||
                    ["x86_64-linux-gnu", "aarch64-linux-gnu", "i386-linux-gnu", "arm-linux-gnueabihf"]
                        .map((arch) => `/usr/lib/${arch}/webkit2gtk-4.1/MiniBrowser`)
                        .find((file) => fs.existsSync(file)) ||
                    "MiniBrowser (libwebkit2gtk-4.1-0 is not installed)";
const webDriver = process.env.TOMBECK_WEBKITWEBDRIVER || "/usr/bin/WebKitWebDriver";

const freePort = () => new Promise((resolve, reject) => {
  const s = net.createServer();
  s.once("error", reject);
  s.listen(0, "127.0.0.1", () => {
    const {port} = s.address();
    s.close(() => resolve(port));
  });
});

const answers = (port) => new Promise((resolve) => {
  http.get({host: "127.0.0.1", port, path: "/status", timeout: 1000}, (res) => {
    res.resume();
    resolve(res.statusCode === 200);
  }).once("error", () => resolve(false));
});

// Runs in the page: one finger's touch event ("touchstart", "touchmove",
// "touchend"), at the element under the point where it went down.
function touchInPage(type, id, x, y) {
  const fingers = window.__tombeckFingers || (window.__tombeckFingers = new Map());
  if (type === "touchstart") fingers.set(id, {target: document.elementFromPoint(x, y) || document.body, x, y});
  const finger = fingers.get(id);
  if (!finger) throw new Error(`finger ${id} is not down`);
  finger.x = x;
  finger.y = y;
  const touch = (n, f) => document.createTouch(window, f.target, n, f.x + scrollX, f.y + scrollY, f.x, f.y);
  const changed = touch(id, finger);
  if (type === "touchend") fingers.delete(id);
  const down = [...fingers].map(([n, f]) => touch(n, f));
  const list = (touches) => document.createTouchList(...touches);
  finger.target.dispatchEvent(new TouchEvent(type, {
    bubbles: true, cancelable: true, composed: true, view: window,
    touches: list(down), targetTouches: list(down.filter((t) => t.target === finger.target)), changedTouches: list([changed]),
  }));
}

// Runs in the page: takes the recorder's lines.
function takeRecorded() {
  try {
    const key = "tombeck-test-console";
    const kept = sessionStorage.getItem(key);
    sessionStorage.removeItem(key);
    return kept;
  } catch {
    return null;  // a page without storage (about:blank) records nothing
  }
}

const listening = (port) => new Promise((resolve) => {
  const s = net.connect(port, "127.0.0.1");
  s.once("connect", () => {
    s.destroy();
    resolve(true);
  });
  s.once("error", () => resolve(false));
});

async function until(test, what, child, output) {
  const started = Date.now();
  while (!(await test())) {
    if (child.exitCode !== null || Date.now() - started > 15000) throw new Error(`${what} did not start: ${output().trim()}`);
    await sleep(50);
  }
}

// Every MiniBrowser and WebKitWebDriver still running when the test process
// ends (a test that timed out before closing its tab) goes with it.
const running = new Set();
process.on("exit", () => running.forEach((child) => child.kill("SIGKILL")));

// MiniBrowser's own bars shrunk out of the way, so a phone's narrow width
// fits (GTK would hold the window at 447 px or wider).
const chromeCss = "* { min-width: 0; min-height: 0; padding: 0; margin: 0; font-size: 1px; border-width: 0; }\n";

// One MiniBrowser, started here with its automation server, and the
// WebKitWebDriver that sessions go through. A new session on the same
// browser sees the storage the last one left (an automated browser keeps it
// only in memory, for as long as it runs).
class Session {
  static async start(options) {
    const dpr = options.dpr || 1;
    if (!Number.isInteger(dpr)) throw new Error(`WebKitGTK scales by whole numbers only, not DPR ${dpr}`);
    fs.mkdirSync(`${options.profile}/config/gtk-3.0`, {recursive: true});
    fs.writeFileSync(`${options.profile}/config/gtk-3.0/gtk.css`, chromeCss);
    const [automation, port] = [await freePort(), await freePort()];
    const env = {
      ...process.env, DISPLAY: await xDisplay("webkit"), GDK_SCALE: String(dpr), WEBKIT_INSPECTOR_SERVER: `127.0.0.1:${automation}`,
      XDG_CONFIG_HOME: `${options.profile}/config`, XDG_CACHE_HOME: `${options.profile}/cache`, XDG_DATA_HOME: `${options.profile}/data`,
    };
    let err = "";
    // Neither child holds the test process open, nor outlives it.
    const collect = (child) => {
      child.stderr.on("data", (d) => (err = (err + d).slice(-4000)));
      child.stderr.unref();
      child.unref();
      running.add(child);
      child.once("exit", () => running.delete(child));
    };
    const browser = spawn(miniBrowser, ["--automation"], {env, stdio: ["ignore", "ignore", "pipe"]});
    collect(browser);
    const session = new Session(browser);
    try {
      await until(() => listening(automation), "MiniBrowser", browser, () => err);
      session.driver = spawn(webDriver, [`--port=${port}`, `--target=127.0.0.1:${automation}`], {env, stdio: ["ignore", "ignore", "pipe"]});
      collect(session.driver);
      await until(() => answers(port), "WebKitWebDriver", session.driver, () => err);
      session.port = port;
      await session.connect();
      return session;
    } catch (e) {
      await session.stop();
      throw e;
    }
  }

  constructor(browser) {
    this.browser = browser;
    this.driver = null;
    this.web = null;
    this.current = null;  // the window handle commands go to
    this.queue = Promise.resolve();
  }

  // A new WebDriver session on the browser. Just after a page process died
  // the browser may still be closing the old session's window, and the new
  // session's first command fail: it is tried again.
  async connect() {
    for (let k = 0;; ++k) {
      const web = await new Builder().usingServer(`http://127.0.0.1:${this.port}`).withCapabilities({browserName: "MiniBrowser"}).build();
      try {
        await web.manage().setTimeouts({script: 120000, pageLoad: 120000});
        this.current = await web.getWindowHandle();
        await web.executeScript("return 1");  // its page answers
        this.web = web;
        return this.current;
      } catch (e) {
        await web.quit().catch(() => {});
        if (k === 5) throw e;
        await sleep(200);
      }
    }
  }

  // The browser's page processes (every tab's, and any spare one).
  pageProcesses() {
    return descendants(this.browser.pid).filter((p) => /WebKitWebProcess$/.test(p.argv[0] || ""));
  }

  async stop() {
    if (this.web) await this.web.quit().catch(() => {});
    this.web = null;
    for (const child of [this.driver, this.browser]) {
      if (!child || child.exitCode !== null || child.signalCode !== null) continue;
      const exited = new Promise((resolve) => child.once("exit", resolve));
      child.kill("SIGTERM");
      if (await Promise.race([exited.then(() => true), sleep(5000)]) !== true) {
        child.kill("SIGKILL");
        await exited;
      }
    }
  }
}

class WebKitTab extends Tab {
  static async launch(engine, options) {
    const session = await Session.start(options);
    try {
      const tab = new WebKitTab(engine, session, options, true);
      tab.handle = session.current;
      await tab.fitWindow();
      return tab;
    } catch (e) {
      await session.stop();
      throw e;
    }
  }

  constructor(engine, session, options, first) {
    super(engine);
    this.session = session;
    this.options = options;
    this.first = first;
    this.lastUrl = null;
    this.poller = null;
  }

  // Runs `fn(web)` with the WebDriver's commands going to this tab's window,
  // one tab's call after another's (switching windows is the session's).
  run(fn) {
    const {session} = this;
    const result = session.queue.then(async () => {
      if (!session.web) throw new Error("the browser is closed");
      if (session.current !== this.handle) {
        await session.web.switchTo().window(this.handle);
        session.current = this.handle;
      }
      return fn(session.web);
    });
    session.queue = result.catch(() => {});
    return result;
  }

  // The window's size is the page's plus MiniBrowser's own bars (which a
  // window just opened may not have laid out yet: it is measured again).
  fitWindow() {
    const {width, height} = this.options;
    return this.run(async (web) => {
      let inner = [];
      for (let k = 0; k < 20; ++k) {
        inner = await web.executeScript("return [innerWidth, innerHeight]");
        if (inner[0] === width && inner[1] === height) return;
        const rect = await web.manage().window().getRect();
        const bars = [rect.width - inner[0], rect.height - inner[1]];
        if (inner[0] > 0 && inner[1] > 0 && bars[0] >= 0 && bars[1] >= 0)
          await web.manage().window().setRect({width: width + bars[0], height: height + bars[1]});
        await sleep(50);
      }
      throw new Error(`WebKit's page is ${inner.join("x")}, not ${width}x${height}`);
    });
  }

  // The window resized until the page is `width` x `height` CSS px (a phone
  // turned round).
  resize(width, height) {
    this.options = {...this.options, width, height};
    return this.fitWindow();
  }

  // A window of its own: a new MiniBrowser tab stays behind the first one,
  // hidden (a page that starts paused there), whichever WebDriver switches to.
  async openTab() {
    const tab = new WebKitTab(this.engine, this.session, this.options, false);
    tab.handle = await this.run(async (web) => {
      await web.switchTo().newWindow("window");
      this.session.current = await web.getWindowHandle();
      return this.session.current;
    });
    await tab.fitWindow();
    return tab;
  }

  // Hands the recorded console lines to the listeners, now and every 200 ms.
  async drain() {
    if (!this.session.web || this.closed) return;
    let kept;
    try {
      kept = await this.run((web) => web.executeScript(`return (${takeRecorded})()`));
    } catch {
      return;  // between pages: the lines wait in sessionStorage
    }
    this.hand(kept);
  }

  hand(recorded) {
    for (const [kind, text] of JSON.parse(recorded || "[]")) this.emit(kind, text);
  }

  on(event, fn) {
    super.on(event, fn);
    if (!this.poller) {
      this.poller = setInterval(() => {
        if (!this.draining) this.draining = this.drain().finally(() => (this.draining = null));
      }, 200);
      this.poller.unref();
    }
    return this;
  }

  async goto(url) {
    await this.drain();
    await this.run((web) => web.get(url));
    this.lastUrl = url;
  }

  async reload() {
    await this.drain();
    await this.run((web) => web.navigate().refresh());
  }

  url() {
    return this.run((web) => web.getCurrentUrl());
  }

  // `fn(...args)` in the page (a promise is awaited); JSON values in and out.
  async evaluate(fn, ...args) {
    const body = typeof fn === "string" ? `(() => (${fn}))` : `(${fn})`;
    const answer = await this.run((web) => web.executeAsyncScript(
        `const done = arguments[arguments.length - 1];
         Promise.resolve().then(() => ${body}(...JSON.parse(arguments[0])))
           .then((v) => ({value: v === undefined ? null : v}), (e) => ({error: String(e && e.message || e)}))
           .then((answer) => done(JSON.stringify({...answer, recorded: (${takeRecorded})()})));`,
        JSON.stringify(args)));
    const {value, error, recorded} = JSON.parse(answer);
    this.hand(recorded);
    if (error !== undefined) throw new Error(`in the page: ${error}`);
    return value;
  }

  async touchStart(x, y) {
    const id = (this.nextFinger = (this.nextFinger || 0) + 1);
    let at = {x, y};
    const send = (type) => this.run((web) => web.executeScript(`(${touchInPage})(...arguments)`, type, id, at.x, at.y));
    await send("touchstart");
    return {
      move: (mx, my) => {
        at = {x: mx, y: my};
        return send("touchmove");
      },
      end: () => send("touchend"),
    };
  }

  async screenshot(file) {
    fs.writeFileSync(file, Buffer.from(await this.run((web) => web.takeScreenshot()), "base64"));
  }

  // The page's processes killed outright (no unload, no save on leaving).
  async killPage() {
    await killAndWait(this.session.pageProcesses().map((p) => p.pid), "WebKitWebProcess");
  }

  // WebKitGTK's driver keeps storage only in the browser's memory, and
  // loses the session with a page process that died: the same browser gets
  // a new session and loads the page again, a new page process on the
  // storage it had. (Any other tab is gone with the old session.)
  async relaunch() {
    const url = this.lastUrl || (await this.url());
    await this.session.queue;
    await this.session.web.quit().catch(() => {});
    this.handle = await this.session.connect();
    await this.fitWindow();
    await this.goto(url);
  }

  // Its processes killed, when closing them did not end.
  forceQuit() {
    if (this.poller) clearInterval(this.poller);
    for (const child of [this.session.driver, this.session.browser]) child?.kill("SIGKILL");
  }

  async close() {
    if (this.poller) clearInterval(this.poller);
    this.closed = true;
    if (this.first) {
      await this.session.queue;
      return this.session.stop();
    }
    await this.run(async (web) => {
      await web.close();
      this.session.current = null;
    });
  }
}

module.exports = {WebKitTab};

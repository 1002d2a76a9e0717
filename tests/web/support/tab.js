// What every engine's tab does the same way, over the few things each engine
// does its own way (evaluate, touchStart, ...; see puppeteer_tab.js and
// webkit_tab.js).
"use strict";

const sleep = (ms) => new Promise((r) => setTimeout(r, ms));

// A page function (or an expression's text) as the text of an expression.
const functionText = (fn) => (typeof fn === "string" ? `() => (${fn})` : fn.toString());

// Errors an evaluate meets while a page is replaced (a reload, a navigation):
// the next try runs in the new page.
const replaced = (e) =>
  /context was destroyed|Execution context|Cannot find context|navigat|no such frame|JavaScript execution context|Target closed|realm|JavaScript is not available/i
      .test(String(e && e.message));

class Tab {
  constructor(engine) {
    this.engine = engine;
    this.listeners = {console: [], pageerror: []};
  }

  // `event` is "console" (fn gets the message's text) or "pageerror" (fn gets
  // the uncaught error's message).
  on(event, fn) {
    if (!this.listeners[event]) throw new Error(`no ${event} event`);
    this.listeners[event].push(fn);
    return this;
  }

  off(event, fn) {
    this.listeners[event] = this.listeners[event].filter((f) => f !== fn);
    return this;
  }

  emit(event, text) {
    for (const fn of this.listeners[event]) fn(text);
  }

  // Runs `fn(...args)` in the page until it returns something truthy, and
  // returns that (JSON values only). `fn` may return a promise; polling is
  // the pause between tries in ms.
  async waitFor(fn, {timeout = 30000, polling = 100} = {}, ...args) {
    // The value as JSON from the page: an object the engines cannot hand
    // back (a ServiceWorker, say) is still truthy.
    const probe = new Function(`return async (...args) => {
      const v = await (${functionText(fn)})(...args);
      if (!v) return null;
      const text = JSON.stringify(v);
      return {value: text === undefined ? true : JSON.parse(text)};
    }`)();
    const started = Date.now();
    let last;
    for (;;) {
      try {
        const answer = await this.evaluate(probe, ...args);
        if (answer) return answer.value;
      } catch (e) {
        if (!replaced(e)) throw e;
        last = e;
      }
      if (Date.now() - started > timeout) {
        const why = last ? ` (last: ${last.message})` : "";
        throw new Error(`waited ${timeout} ms for ${functionText(fn).slice(0, 200)}${why}`);
      }
      await sleep(polling);
    }
  }

  // A finger down, held `hold` ms (a few frames: a quick tap), and up.
  async tap(x, y, {hold = 80, after = 80} = {}) {
    const finger = await this.touchStart(x, y);
    await sleep(hold);
    await finger.end();
    await sleep(after);
  }

  // A finger held still for `ms`.
  hold(x, y, ms = 800) {
    return this.tap(x, y, {hold: ms});
  }

  // A finger down at `from`, moved to `to` in `steps` moves over `ms`, and up.
  async drag(from, to, {steps = 10, ms = 300} = {}) {
    const finger = await this.touchStart(from.x, from.y);
    for (let k = 1; k <= steps; ++k) {
      await sleep(ms / steps);
      await finger.move(from.x + ((to.x - from.x) * k) / steps, from.y + ((to.y - from.y) * k) / steps);
    }
    await finger.end();
  }
}

module.exports = {Tab, sleep, functionText, replaced};

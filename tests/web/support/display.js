// An Xvfb for each engine that draws WebGL 2 only in a window (Firefox,
// WebKitGTK), started on first use and stopped when the process ends. Each
// engine has a display of its own: engines run at once, and a window lying
// under another engine's window is occluded, where the browser stops
// drawing its page. TOMBECK_XVFB=NN puts them on displays :NN and :NN+1
// (a machine shared with others); without it Xvfb takes free numbers.
"use strict";
const {spawn} = require("node:child_process");

const displays = new Map();

// Big enough for a phone's screen at DPR 3 either way round.
const screen = "3000x3000x24";

function startXvfb(offset) {
  const fixed = process.env.TOMBECK_XVFB ? String(Number(process.env.TOMBECK_XVFB) + offset) : "";
  const args = fixed ? [`:${fixed}`] : ["-displayfd", "3"];
  args.push("-screen", "0", screen, "-nolisten", "tcp", "-noreset");
  const server = spawn("Xvfb", args, {stdio: ["ignore", "ignore", "pipe", "pipe"]});
  let err = "";
  server.stderr.on("data", (d) => (err += d));
  // SIGTERM: Xvfb removes its lock file, and the next test file's process
  // can have the same display at once.
  const stop = () => server.kill("SIGTERM");
  process.on("exit", stop);
  return new Promise((resolve, reject) => {
    const failed = (why) => reject(Object.assign(new Error(`Xvfb did not start (${why}): ${err.trim()}`), {busy: /already active/.test(err)}));
    server.once("error", (e) => failed(e.message));
    server.once("exit", (code) => failed(`exit ${code}`));
    if (fixed) {
      // Up once its socket answers.
      const net = require("node:net");
      const started = Date.now();
      const probe = () => {
        const s = net.connect(`/tmp/.X11-unix/X${fixed}`);
        s.once("connect", () => {
          s.destroy();
          resolve(`:${fixed}`);
        });
        s.once("error", () => (Date.now() - started > 10000 ? failed("no socket") : setTimeout(probe, 50)));
      };
      probe();
    } else {
      let out = "";
      server.stdio[3].on("data", (d) => {
        out += d;
        if (out.includes("\n")) resolve(`:${out.trim()}`);
      });
    }
    server.unref();
  }).then((name) => {
    // Nothing of it holds the test process open.
    server.stderr.unref();
    server.stdio[3].unref();
    return name;
  }, (e) => {
    process.off("exit", stop);
    throw e;
  });
}

// A display given by number may still be held by the last test file's Xvfb
// on its way out: it is tried again for a few seconds.
async function startWhenFree(offset) {
  for (let k = 0;; ++k) {
    try {
      return await startXvfb(offset);
    } catch (e) {
      if (!e.busy || k === 50) throw e;
      await new Promise((r) => setTimeout(r, 200));
    }
  }
}

// The display name (":NN") to give `engine`'s browsers.
function xDisplay(engine) {
  if (!displays.has(engine)) displays.set(engine, startWhenFree(displays.size));
  return displays.get(engine);
}

module.exports = {xDisplay};

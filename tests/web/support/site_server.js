// Serves the built site (TOMBECK_WEB_SITE; without it, only `changed`'s
// pages) on a free loopback port.
//   const server = await serveSite(changed, headers);
//   const base = `http://127.0.0.1:${server.address().port}`;
// `changed` maps a file name to what is served instead (a text, or null for a
// 404), as a rebuild or a broken server would; `headers` go with every file.
// Every HTML page gets the console recorder below as its first script (a
// WebKit tab reads the console through it: its WebDriver has no console).
"use strict";
const fs = require("node:fs");
const http = require("node:http");
const path = require("node:path");

const site = process.env.TOMBECK_WEB_SITE;
const types = {".html": "text/html", ".js": "text/javascript", ".wasm": "application/wasm", ".data": "application/octet-stream",
               ".png": "image/png", ".webmanifest": "application/manifest+json", ".script": "text/plain"};

// Keeps the page's console lines and uncaught errors in sessionStorage (which
// outlives a reload) until the harness takes them (webkit_tab.js).
const recorder = `<script>(() => {
  const key = "tombeck-test-console";
  const keep = (kind, text) => {
    try {
      const kept = JSON.parse(sessionStorage.getItem(key) || "[]");
      kept.push([kind, String(text)]);
      sessionStorage.setItem(key, JSON.stringify(kept));
    } catch (e) {}
  };
  for (const level of ["log", "info", "warn", "error", "debug"]) {
    const original = console[level];
    console[level] = function (...args) {
      keep("console", args.map(String).join(" "));
      return original.apply(this, args);
    };
  }
  addEventListener("error", (e) => keep("pageerror", e.message));
  addEventListener("unhandledrejection", (e) => keep("pageerror", e.reason && e.reason.message || e.reason));
})();</script>`;

// `text` with the recorder as its first script.
const recorded = (text) => (/<script/i.test(text) ? text.replace(/<script/i, (tag) => recorder + tag)
                                                  : text.replace(/<\/head>/i, (end) => recorder + end));

function serveSite(changed = new Map(), headers = {}) {
  const server = http.createServer((req, res) => {
    const name = decodeURIComponent(new URL(req.url, "http://x").pathname).replace(/^\/+/, "") || "index.html";
    const type = {...headers, "content-type": types[path.extname(name)] || "application/octet-stream"};
    if (changed.has(name)) {
      const body = changed.get(name);
      if (body === null) res.writeHead(404);
      else res.writeHead(200, type);
      return res.end(body === null ? undefined : path.extname(name) === ".html" ? recorded(body) : body);
    }
    const file = site && path.join(site, path.normalize(name));
    if (!file || !file.startsWith(site) || !fs.existsSync(file)) {
      res.writeHead(404);
      return res.end();
    }
    res.writeHead(200, type);
    if (path.extname(file) === ".html") res.end(recorded(fs.readFileSync(file, "utf8")));
    else fs.createReadStream(file).pipe(res);
  });
  return new Promise((resolve) => server.listen(0, "127.0.0.1", () => resolve(server)));
}

module.exports = {site, serveSite, recorded};

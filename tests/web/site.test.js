// The site around the game: scripts only from the page's own origin, a
// counted first load, the server of `scripts/run --web` with its compressed
// copies, and the build itself (a checkout under any folder name; a failed
// browser build shows its errors).
"use strict";
const test = require("node:test");
const assert = require("node:assert/strict");
const fs = require("node:fs");
const http = require("node:http");
const os = require("node:os");
const path = require("node:path");
const zlib = require("node:zlib");
const {spawn, spawnSync} = require("node:child_process");
const {eachEngine} = require("./support/browsers");
const s = require("./phone_site");

const root = path.resolve(__dirname, "../..");
const landscape = {width: 844, height: 390};
const noSite = !s.site && "TOMBECK_WEB_SITE is not set (scripts/test sets it)";

// GET `url` with `headers`: {status, headers, body (the bytes as sent)}.
function get(url, headers = {}) {
  return new Promise((resolve, reject) => {
    http.get(url, {headers}, (res) => {
      const parts = [];
      res.on("data", (d) => parts.push(d));
      res.on("end", () => resolve({status: res.statusCode, headers: res.headers, body: Buffer.concat(parts)}));
    }).on("error", reject);
  });
}

// scripts/web_server.py on a free port; resolves with its base address.
function startServer(site) {
  const server = spawn("python3", [path.join(root, "scripts/web_server.py"), site, "--port", "0"], {stdio: ["ignore", "pipe", "pipe"]});
  return new Promise((resolve, reject) => {
    let out = "";
    server.stdout.on("data", (d) => {
      out += d;
      const m = /http:\/\/([\d.]+):(\d+)\//.exec(out);
      if (m) resolve({server, base: `http://${m[1]}:${m[2]}`});
    });
    server.once("exit", (code) => reject(new Error(`web_server.py exited ${code}: ${out}`)));
  });
}

eachEngine("the site in a browser", {}, (engine) => {
  test("a script runs only from the page's own origin", {...s.testLimit, skip: noSite}, async () => {
    const other = await s.serve({extra: {"take.script": ["text/plain", "wait 1\ndump stolen\n"]}});
    const own = await s.serve({extra: {"mine.script": ["text/plain", "wait 1\ndump mine\n"]}});
    try {
      await s.withTab(engine, landscape, async (tab) => {
        const foreign = `${s.baseOf(other)}/take.script`;
        await tab.goto(`${s.baseOf(own)}/index.html?nosw&script=${encodeURIComponent(foreign)}`);
        await tab.waitFor(() => window.tombeck.done, {timeout: 20000});
        const refused = await tab.evaluate(() => window.tombeck.output);
        assert.match(refused.join("\n"), /not on this page's site/);
        assert.ok(!refused.some((l) => l.startsWith("dump stolen")), "the other site's script never ran");
        assert.equal(await tab.evaluate(() => !!window.tombeck.started), false, "the game did not start with it");
        // One of the page's own is run.
        await tab.goto(`${s.baseOf(own)}/index.html?nosw&script=mine.script`);
        await tab.waitFor(() => window.tombeck.done, {timeout: 60000});
        assert.ok((await tab.evaluate(() => window.tombeck.output)).some((l) => l.startsWith("dump mine: {")));
      });
    } finally {
      other.close();
      own.close();
    }
  });

  test("on a slow network the first load shows a bar of the bytes and the size left", {...s.testLimit, skip: noSite},
       async () => {
    const wasm = fs.statSync(path.join(s.site, "tombeck.wasm")).size;
    const slow = await s.serve({slow: {"tombeck.wasm": Math.ceil(wasm / 4)}});  // four seconds
    try {
      await s.withTab(engine, landscape, async (tab) => {
        await tab.goto(`${s.baseOf(slow)}/index.html?nosw`);
        const seen = [];
        for (let k = 0; k < 40 && !(await tab.evaluate(() => !!window.tombeck.started)); ++k) {
          seen.push(await tab.evaluate(() => ({read: window.tombeck.loading.read, total: window.tombeck.loading.total,
                                               bar: document.getElementById("fill").style.width,
                                               left: document.getElementById("left").textContent,
                                               shown: getComputedStyle(document.getElementById("status")).display !== "none"})));
          await s.sleep(150);
        }
        await tab.waitFor(() => window.tombeck.started, {timeout: 60000});
        const during = seen.filter((v) => v.shown && v.read > 0 && v.read < v.total);
        assert.ok(during.length >= 3, `the bar was seen part way ${during.length} times: ${JSON.stringify(seen.slice(0, 5))}`);
        for (let k = 1; k < during.length; ++k) assert.ok(during[k].read >= during[k - 1].read, "the count only grows");
        const total = ["tombeck.js", "tombeck.wasm", "tombeck.data"].reduce((a, f) => a + fs.statSync(path.join(s.site, f)).size, 0);
        assert.equal(during[0].total, total, "counted against the program's whole size");
        for (const v of during) {
          assert.match(v.left, /^\d+(\.\d)? [MK]B left$/);
          const width = parseFloat(v.bar);
          assert.ok(width > 0 && width <= 100 && Math.abs(width - (100 * v.read) / v.total) < 0.2, JSON.stringify(v));
        }
      });
    } finally {
      slow.close();
    }
  });

  test("the game loads and plays from scripts/web_server.py", {...s.testLimit, skip: noSite}, async () => {
    const {server, base} = await startServer(s.site);
    try {
      await s.withTab(engine, landscape, async (tab) => {
        await s.openGame(tab, base);
        assert.equal(await tab.evaluate(() => window.tombeck.loading.read), await tab.evaluate(() => window.tombeck.loading.total));
        await s.enterWorld(tab);
      });
    } finally {
      server.kill();
    }
  });
});

test.describe("the site's server and build", () => {
  test("scripts/web_server.py sends the precompressed copies with their encoding, type and caching", {skip: noSite}, async () => {
    const {server, base} = await startServer(s.site);
    try {
      const cases = [
        // [file, Accept-Encoding, encoding sent, type]
        ["tombeck.wasm", "gzip, deflate, br", "br", "application/wasm"],
        ["tombeck.wasm", "gzip", "gzip", "application/wasm"],
        ["tombeck.wasm", "", undefined, "application/wasm"],
        ["tombeck.wasm", "br;q=0, gzip", "gzip", "application/wasm"],
        ["tombeck.data", "br", "br", "application/octet-stream"],
        ["tombeck.js", "gzip, br", "br", "text/javascript; charset=utf-8"],
        ["index.html", "gzip", "gzip", "text/html; charset=utf-8"],
        ["manifest.webmanifest", "br", "br", "application/manifest+json"],
        ["icon-192.png", "gzip, br", undefined, "image/png"],
      ];
      for (const [file, accept, encoding, type] of cases) {
        const answer = await get(`${base}/${file}`, {"accept-encoding": accept});
        const what = `${file} for "${accept}"`;
        assert.equal(answer.status, 200, what);
        assert.equal(answer.headers["content-encoding"], encoding, what);
        assert.equal(answer.headers["content-type"], type, what);
        assert.equal(answer.headers.vary, "Accept-Encoding", what);
        assert.equal(answer.headers["cache-control"], "no-cache", what);
        assert.equal(Number(answer.headers["content-length"]), answer.body.length, what);
        const body = encoding === "br" ? zlib.brotliDecompressSync(answer.body)
                     : encoding === "gzip" ? zlib.gunzipSync(answer.body) : answer.body;
        assert.ok(body.equals(fs.readFileSync(path.join(s.site, file))), `${what}: the file's bytes`);
        if (file === "tombeck.wasm" && encoding) assert.ok(answer.body.length < body.length / 2, `${what} is compressed`);
      }
      for (const bad of ["tombeck.wasm.gz", "..%2F..%2Fetc%2Fpasswd", "nothing.js"])
        assert.equal((await get(`${base}/${bad}`)).status, 404, bad);
    } finally {
      server.kill();
    }
  });


  test("a checkout in a folder named web or tools builds every layer", {timeout: 120000}, () => {
    const parent = fs.mkdtempSync(path.join(os.tmpdir(), "tombeck-paths-"));
    try {
      const checkout = path.join(parent, "web", "tools", "tombeck");
      fs.mkdirSync(checkout, {recursive: true});
      for (const part of ["CMakeLists.txt", "cmake", "src", "assets"]) fs.cpSync(path.join(root, part), path.join(checkout, part), {recursive: true});
      const build = path.join(parent, "build");
      const configure = spawnSync("cmake", ["-S", checkout, "-B", build, "-G", "Ninja", "-DTOMBECK_TESTS=OFF", "-DTOMBECK_BENCH=OFF",
                                            "-DTOMBECK_FUZZ=OFF"], {encoding: "utf8"});
      assert.equal(configure.status, 0, configure.stdout + configure.stderr);
      const targets = spawnSync("ninja", ["-C", build, "-t", "targets", "all"], {encoding: "utf8"}).stdout;
      for (const object of ["src/app/CMakeFiles/app.dir/scenes/boot_scene.cpp.o", "src/engine/CMakeFiles/engine.dir/engine.cpp.o",
                            "src/platform/CMakeFiles/platform.dir/desktop/", "src/app/CMakeFiles/tombeck_web_icons.dir/tools/web_icons.cpp.o"])
        assert.ok(targets.includes(object), `${object} is built`);
      for (const left of ["web_main.cpp.o", "web_host.cpp.o", "indexed_db_storage.cpp.o", "app.dir/tools/"])
        assert.ok(!targets.includes(left), `${left} is the browser's or a tool's only`);
    } finally {
      fs.rmSync(parent, {recursive: true, force: true});
    }
  });

  test("a failed browser build shows its errors from scripts/run --web", {timeout: 120000}, () => {
    const bin = fs.mkdtempSync(path.join(os.tmpdir(), "tombeck-fakebuild-"));
    try {
      // A build whose link fails, as a broken tree's would: configure works, the build prints its error.
      fs.writeFileSync(path.join(bin, "emcmake"), "#!/bin/sh\nexec \"$@\"\n", {mode: 0o755});
      fs.writeFileSync(path.join(bin, "cmake"), `#!/bin/sh
case " $* " in
  *" --build "*) echo "FAILED: src/app/tombeck.js"; echo "wasm-ld: error: undefined symbol: tombeck_missing"; exit 1 ;;
esac
exit 0
`, {mode: 0o755});
      const run = spawnSync(path.join(root, "scripts/run"), ["--web", "--port", "1"], {
        encoding: "utf8", timeout: 100000, env: {...process.env, PATH: `${bin}:${process.env.PATH}`}});
      assert.notEqual(run.status, 0);
      const out = run.stdout + run.stderr;
      assert.match(out, /undefined symbol: tombeck_missing/, out);
      assert.match(out, /the browser build failed/, out);
    } finally {
      fs.rmSync(bin, {recursive: true, force: true});
    }
  });
});

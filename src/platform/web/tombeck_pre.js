// Runs before the game: reads the page's IndexedDB database "tombeck" whole
// (the game's store keeps it in memory) and gives the game one function to
// write a committed transaction. Rows that do not have the shape the game
// wrote are copied to the "unreadable" store with the reason and left out;
// they are never overwritten or deleted.
//
// window.tombeck.saved counts the transactions the browser reported complete;
// window.tombeck.savedDocument is the player document as of the last of them.
// The game's commits are written one transaction at a time, in order; one
// that fails (storage full, the database closed under the game) is written
// again with everything after it, and a database that had to be reopened
// is written whole from the page's copy of the store, so what it holds is
// always what the game had committed at some moment. The player is told when
// saving stops and when it works again (#notice).
//
// One game per site: the page holds the lock "tombeck-game" (Web Locks, or
// BroadcastChannel where they are missing) before it reads the database; a
// second tab says the game is open elsewhere and offers to play there, which
// the first tab allows once its last save is in the database and its game
// has stopped.
//
// The game's analytics lines (the text the desktop appends to analytics.jsonl)
// go to the store "analytics", one text a row under the store's own counter,
// so its key order is the order they were recorded; only the newest
// analyticsLimit are kept. window.tombeck.analyticsLines() gives a Promise of
// them, oldest first.
//
// The same store is the outbox of the delivery to a capture server
// (platform/web/page_outbox.cpp): an event waiting for the server is
// the row {uuid, event} under the key "outbox:<uuid>" (its UUIDv7 sorts in the
// order recorded, and text keys sort after the lines' numbers, so the lines'
// limit never takes one), removed once the server answered for it; the count
// the outbox's cap threw away is the number under "outbox-dropped".
(function () {
  // The player document's store key: DataPath::DataKey (game/data/data_path.h).
  const documentKey = "DataPlayer";
  const page = (window.tombeck = window.tombeck || {});
  page.output = page.output || [];
  page.done = false;
  page.saved = 0;
  page.failed = 0;
  page.savedDocument = null;
  // Text handed to the game: a malloc'd C string the caller frees
  // (engine::compat::TakeJsString); null and undefined stay null.
  Module.tombeckCString = function (text) {
    if (text === undefined || text === null) return 0;
    const n = lengthBytesUTF8(text) + 1;
    const p = _malloc(n);
    stringToUTF8(text, p, n);
    return p;
  };
  const store = (Module.tombeckStore = {db: null, error: "", prefs: [], chunks: [], aside: []});
  const stores = ["prefs", "chunks", "aside", "unreadable", "analytics"];

  function prefProblem(key, v) {
    if (typeof key !== "string") return "the key is not text";
    if (!v || typeof v !== "object") return "the value is not a record";
    if (v.kind !== 0 && v.kind !== 1 && v.kind !== 2) return "kind " + v.kind + " is not 0, 1 or 2";
    if (typeof v.text !== "string" || typeof v.i !== "number" || typeof v.f !== "number") return "a field has the wrong type";
    return "";
  }
  function chunkProblem(v) {
    if (!v || typeof v !== "object") return "the row is not a record";
    if (typeof v.save !== "string") return "the save name is not text";
    for (const k of ["x", "y", "z", "revision"]) if (!Number.isInteger(v[k])) return k + " is not a whole number";
    if (!(v.data instanceof Uint8Array)) return "the chunk data is not bytes";
    return "";
  }

  function readAll(db) {
    return new Promise((resolve, reject) => {
      const tx = db.transaction(stores, "readwrite");
      const bad = [];
      const prefs = tx.objectStore("prefs");
      prefs.openCursor().onsuccess = (e) => {
        const c = e.target.result;
        if (!c) return;
        const why = prefProblem(c.key, c.value);
        if (why) bad.push({from: "prefs", key: c.key, value: c.value, reason: why});
        else store.prefs.push([c.key, c.value.kind, c.value.i, c.value.f, c.value.text]);
        c.continue();
      };
      tx.objectStore("chunks").openCursor().onsuccess = (e) => {
        const c = e.target.result;
        if (!c) return;
        const v = c.value;
        const why = chunkProblem(v);
        if (why) bad.push({from: "chunks", key: c.key, value: v, reason: why});
        else store.chunks.push([v.save, v.x, v.y, v.z, v.revision, v.data]);
        c.continue();
      };
      tx.objectStore("aside").openCursor().onsuccess = (e) => {
        const c = e.target.result;
        if (!c) return;
        const v = c.value;
        if (!chunkProblem(v) && typeof v.reason === "string")
          store.aside.push([v.save, v.x, v.y, v.z, v.revision, v.data, v.reason]);
        c.continue();
      };
      tx.oncomplete = () => {
        if (bad.length === 0) return resolve();
        // Kept aside in a transaction of their own, then taken out of the game's way.
        const keep = db.transaction(["prefs", "chunks", "unreadable"], "readwrite");
        for (const b of bad) {
          console.error("tombeck: stored " + b.from + " row " + JSON.stringify(b.key) + " is unreadable (" + b.reason +
                        "); kept in the store \"unreadable\"");
          keep.objectStore("unreadable").add({from: b.from, key: b.key, value: b.value, reason: b.reason});
          keep.objectStore(b.from).delete(b.key);
        }
        keep.oncomplete = () => resolve();
        keep.onerror = () => reject(keep.error);
      };
      tx.onerror = () => reject(tx.error);
    });
  }

  Module.tombeckCommit = (ops) => storeWriter.commit(ops);

  // The lines one frame recorded are written in one transaction once the
  // frame's code has returned: the game never waits for the database, and a
  // line that cannot be kept costs one warning, not the game.
  const analyticsLimit = (page.analyticsLimit = 10000);
  let analyticsPending = [];
  let analyticsWarned = false;
  function analyticsWarn(why) {
    if (analyticsWarned) return;
    analyticsWarned = true;
    console.warn("tombeck: analytics lines are not kept in the browser database (" + why + "); the game goes on");
  }
  function flushAnalytics() {
    const lines = analyticsPending;
    analyticsPending = [];
    if (lines.length === 0) return;
    if (!store.db) return analyticsWarn(store.error || "it is not open");
    let tx;
    try {
      tx = store.db.transaction(["analytics"], "readwrite", {durability: "relaxed"});
    } catch (e) {
      return analyticsWarn(String(e));
    }
    const rows = tx.objectStore("analytics");
    let add;
    for (const line of lines) add = rows.add(line);
    // Keys count up from 1, so the newest line's key says which are too old.
    add.onsuccess = () => {
      if (add.result > analyticsLimit) rows.delete(IDBKeyRange.upperBound(add.result - analyticsLimit));
    };
    tx.onabort = () => analyticsWarn(String(tx.error || "the write was aborted"));
  }
  // The outbox's changes, written in order in one transaction once the
  // frame's code has returned; "strict", so that a row reported written
  // survives a crash of the tab.
  let outboxPending = [];
  function flushOutbox() {
    const ops = outboxPending;
    outboxPending = [];
    if (ops.length === 0 || !store.db) return;
    let tx;
    try {
      tx = store.db.transaction(["analytics"], "readwrite", {durability: "strict"});
    } catch (e) {
      return analyticsWarn(String(e));
    }
    const rows = tx.objectStore("analytics");
    for (const o of ops) {
      if (o.op === "add") rows.put({uuid: o.uuid, event: o.event}, "outbox:" + o.uuid);
      else if (o.op === "remove") for (const uuid of o.uuids) rows.delete("outbox:" + uuid);
      else if (o.op === "dropped") rows.put(o.count, "outbox-dropped");
    }
    tx.onabort = () => analyticsWarn(String(tx.error || "an outbox write was aborted"));
  }
  function outboxChange(op) {
    outboxPending.push(op);
    if (outboxPending.length === 1) queueMicrotask(flushOutbox);
  }
  Module.tombeckOutboxAdd = (uuid, event) => outboxChange({op: "add", uuid, event});
  Module.tombeckOutboxRemove = (uuids) => outboxChange({op: "remove", uuids});
  Module.tombeckOutboxDropped = (count) => outboxChange({op: "dropped", count});
  Module.tombeckOutboxRead = () => JSON.stringify({events: store.outbox || [], dropped: store.outboxDropped || 0});
  // The waiting rows, read once before the game starts.
  function readOutbox(db) {
    return new Promise((resolve, reject) => {
      const tx = db.transaction(["analytics"], "readonly");
      const rows = tx.objectStore("analytics");
      const waiting = rows.getAll(IDBKeyRange.bound("outbox:", "outbox:\uffff"));
      const dropped = rows.get("outbox-dropped");
      tx.oncomplete = () => {
        store.outbox = waiting.result.filter((r) => r && typeof r.uuid === "string" && typeof r.event === "string")
                           .map((r) => [r.uuid, r.event]);
        store.outboxDropped = Number.isInteger(dropped.result) ? dropped.result : 0;
        resolve();
      };
      tx.onerror = tx.onabort = () => reject(tx.error || new Error("reading the outbox was aborted"));
    });
  }

  Module.tombeckAnalytics = function (line) {
    analyticsPending.push(line);
    if (analyticsPending.length === 1) queueMicrotask(flushAnalytics);
  };
  let storeOpened;
  const opened = new Promise((resolve) => (storeOpened = resolve));
  page.analyticsLines = async function () {
    await opened;
    flushAnalytics();  // lines recorded but not yet handed over come too
    const db = store.db;
    if (!db) throw new Error("the browser database is not open: " + store.error);
    return new Promise((resolve, reject) => {
      const tx = db.transaction(["analytics"], "readonly");
      const all = tx.objectStore("analytics").getAll(IDBKeyRange.upperBound(Number.MAX_VALUE));
      tx.oncomplete = () => resolve(all.result);
      tx.onerror = tx.onabort = () => reject(tx.error || new Error("reading the analytics lines was aborted"));
    });
  };

  // Opens the database, making its stores where they are missing (a first
  // start, or storage the browser cleared).
  function openDatabase() {
    const open = indexedDB.open("tombeck", 1);
    open.onupgradeneeded = () => {
      const db = open.result;
      for (const name of stores)
        if (!db.objectStoreNames.contains(name))
          db.createObjectStore(name, name === "prefs" || name === "chunks" ? undefined : {autoIncrement: true});
    };
    return open;
  }

  // A connection the browser takes away (storage cleared, another page
  // deleting or upgrading the database) is given up and opened again.
  function watchDatabase(db) {
    const lost = (why) => {
      if (store.db !== db) return;
      store.db = null;
      storeWriter.lost(why);
    };
    db.onclose = () => lost("the browser closed the game's database");
    db.onversionchange = () => {
      db.close();
      lost("another page changed the game's database");
    };
  }

  // The player's progress, told on the page over the game, in the words of
  // the desktop's notice. `seconds` 0 keeps it up until the next one.
  page.notices = [];  // every text shown, oldest first
  page.notice = function (text, seconds) {
    page.notices.push(text);
    const el = document.getElementById("notice");
    if (!el) return;
    clearTimeout(page.noticeTimer);
    el.textContent = text;
    el.classList.toggle("shown", !!text);
    if (text && seconds) page.noticeTimer = setTimeout(() => el.classList.remove("shown"), seconds * 1000);
  };

  function saveProblem(e) {
    const name = (e && e.name) || "";
    if (name === "QuotaExceededError") return "the browser's storage for this site is full";
    if (name === "InvalidStateError" || /clos/i.test(String(e && e.message)))
      return "the browser closed the game's database (was its storage cleared?)";
    return "the browser database refused the save (" + (e ? String(e.message || e) : "aborted") + ")";
  }

  // Writes the game's commits (see the top of this file).
  const storeWriter = (function () {
    const mirror = {prefs: new Map(), chunks: new Map(), aside: []};
    const chunkKey = (save, x, y, z) => JSON.stringify([save, y, z, x]);
    let dirtyPrefs = new Set(), dirtyChunks = new Set(), clearedSaves = new Set(), newAside = [];
    let rewrite = false;  // the database is written whole (it was opened again)
    let busy = false;     // a transaction or an open under way
    let failures = 0;     // saves failed since the last one that landed
    let retry = 0;
    let stopped = false;
    let waiters = [];
    const pending = () => rewrite || dirtyPrefs.size > 0 || dirtyChunks.size > 0 || clearedSaves.size > 0 || newAside.length > 0;

    function settle() {
      if (busy || pending()) return;
      const w = waiters;
      waiters = [];
      for (const resolve of w) resolve();
    }

    function failed(e) {
      failures++;
      page.failed++;
      const why = saveProblem(e);
      if (failures === 1) {
        console.error("tombeck: saving stopped: " + why + " (" + (e || "aborted") + "); the page keeps trying");
        // Twelve seconds, as the desktop's banner: it must not hide the game's own buttons for good.
        page.notice("Progress cannot be saved: " + why + ". The game keeps trying; what you build meanwhile is kept in this tab.", 12);
      }
      clearTimeout(retry);
      retry = setTimeout(() => {
        retry = 0;
        kick();
      }, Math.min(15000, 500 * 2 ** Math.min(failures - 1, 5)));
    }

    function reopen() {
      busy = true;
      let open;
      try {
        open = openDatabase();
      } catch (e) {
        busy = false;
        return failed(e);
      }
      open.onsuccess = () => {
        busy = false;
        const db = open.result;
        if (stopped) return db.close();
        store.db = db;
        store.error = "";
        watchDatabase(db);
        rewrite = true;  // whatever it still holds, it is made what the game committed
        kick();
      };
      open.onerror = () => {
        busy = false;
        failed(open.error);
      };
      open.onblocked = () => console.warn("tombeck: the game's database waits for another page to let it go");
    }

    function write(db) {
      let tx;
      try {
        tx = db.transaction(["prefs", "chunks", "aside"], "readwrite", {durability: "strict"});
      } catch (e) {
        if (store.db === db) store.db = null;  // closing or closed: opened again on the retry
        rewrite = true;
        return failed(e);
      }
      const carried = {prefs: dirtyPrefs, chunks: dirtyChunks, cleared: clearedSaves, aside: newAside, rewrite};
      dirtyPrefs = new Set();
      dirtyChunks = new Set();
      clearedSaves = new Set();
      newAside = [];
      rewrite = false;
      busy = true;
      let doc = null, thrown = null;
      const prefs = tx.objectStore("prefs"), chunks = tx.objectStore("chunks"), aside = tx.objectStore("aside");
      const putPref = (key) => {
        const v = mirror.prefs.get(key);
        if (v === undefined) prefs.delete(key);
        else prefs.put(v, key);
        if (key === documentKey) doc = v ? v.text : null;
      };
      const putChunk = (key) => {
        const v = mirror.chunks.get(key);
        const [save, y, z, x] = JSON.parse(key);
        if (v === undefined) chunks.delete([save, y, z, x]);
        else chunks.put(v, [save, y, z, x]);
      };
      try {
        if (carried.rewrite) {
          prefs.clear();
          chunks.clear();
          aside.clear();
          for (const key of mirror.prefs.keys()) putPref(key);
          for (const key of mirror.chunks.keys()) putChunk(key);
          for (const row of mirror.aside) aside.add(row);
        } else {
          for (const save of carried.cleared) chunks.delete(IDBKeyRange.bound([save], [save, []]));
          for (const key of carried.prefs) putPref(key);
          for (const key of carried.chunks) putChunk(key);
          for (const row of carried.aside) aside.add(row);
        }
      } catch (e) {
        thrown = e;  // what the abort below reports
        try {
          tx.abort();
        } catch (_) {
          // already over
        }
      }
      tx.oncomplete = () => {
        busy = false;
        page.saved++;
        if (doc !== null) page.savedDocument = doc;
        if (failures > 0) {
          console.log("tombeck: saved again after " + failures + " failed save(s)");
          page.notice("Progress is saved again.", 4);
          failures = 0;
        }
        kick();
      };
      tx.onabort = () => {
        busy = false;
        // Carried again, before whatever came since.
        dirtyPrefs = new Set([...carried.prefs, ...dirtyPrefs]);
        dirtyChunks = new Set([...carried.chunks, ...dirtyChunks]);
        clearedSaves = new Set([...carried.cleared, ...clearedSaves]);
        newAside = carried.aside.concat(newAside);
        rewrite = rewrite || carried.rewrite;
        failed(tx.error || thrown);
      };
    }

    function kick() {
      if (busy || retry) return;
      if (!pending()) return settle();
      if (!store.db) return reopen();
      write(store.db);
    }

    return {
      // What the page read at its start.
      // (No destructuring in for-of here: the minifier of Debian's
      // emscripten drops it from optimised builds.)
      load(prefs, chunks, aside) {
        for (const p of prefs) mirror.prefs.set(p[0], {kind: p[1], i: p[2], f: p[3], text: p[4]});
        for (const c of chunks)
          mirror.chunks.set(chunkKey(c[0], c[1], c[2], c[3]), {save: c[0], x: c[1], y: c[2], z: c[3], revision: c[4], data: c[5]});
        for (const a of aside) mirror.aside.push({save: a[0], x: a[1], y: a[2], z: a[3], revision: a[4], data: a[5], reason: a[6]});
      },
      // One outermost commit of the game; 0 once this tab has stopped.
      commit(ops) {
        if (stopped || !store.opened) return 0;
        for (const o of ops) {
          if (o.op === "pref") {
            mirror.prefs.set(o.key, o.value);
            dirtyPrefs.add(o.key);
          } else if (o.op === "unpref") {
            mirror.prefs.delete(o.key);
            dirtyPrefs.add(o.key);
          } else if (o.op === "chunk") {
            const key = chunkKey(o.save, o.x, o.y, o.z);
            mirror.chunks.set(key, {save: o.save, x: o.x, y: o.y, z: o.z, revision: o.revision, data: o.data});
            dirtyChunks.add(key);
          } else if (o.op === "unchunks") {
            for (const key of Array.from(mirror.chunks.keys()))
              if (mirror.chunks.get(key).save === o.save) {
                mirror.chunks.delete(key);
                dirtyChunks.delete(key);
              }
            clearedSaves.add(o.save);
          } else if (o.op === "aside") {
            const row = {save: o.save, x: o.x, y: o.y, z: o.z, revision: o.revision, data: o.data, reason: o.reason};
            mirror.aside.push(row);
            newAside.push(row);
          }
        }
        kick();
        return 1;
      },
      // The connection went away: opened again and written whole.
      lost(why) {
        console.warn("tombeck: " + why + "; it is opened again");
        rewrite = true;
        kick();
      },
      // Resolves once everything committed is in the database.
      saved() {
        return new Promise((resolve) => {
          waiters.push(resolve);
          settle();
        });
      },
      // No commit is taken any more (another tab plays).
      stop() {
        stopped = true;
      },
    };
  })();

  // Resolves with what `promise` gives, or `fallback` after `ms` (a browser
  // prompt that never settles must not hold anything up).
  function withTimeout(promise, ms, fallback) {
    return Promise.race([promise, new Promise((resolve) => setTimeout(() => resolve(fallback), ms))]);
  }

  // Asks the browser to keep the game's storage when it runs short of space;
  // a browser that refuses is named to the player once a week. Browsers
  // without a storage manager (older iPhones) are not asked.
  async function askToKeepStorage() {
    const manager = navigator.storage;
    if (!manager || typeof manager.persist !== "function") return (page.persisted = "unsupported");
    try {
      if (typeof manager.persisted === "function" && (await withTimeout(manager.persisted(), 2000, false)) === true)
        return (page.persisted = true);
      const granted = await withTimeout(manager.persist(), 5000, "unanswered");
      page.persisted = granted;
      if (granted !== false) return;
      let last = 0;
      try {
        last = Number(localStorage.getItem("tombeck.keepRefusedTold")) || 0;
        localStorage.setItem("tombeck.keepRefusedTold", String(Date.now()));
      } catch (_) {
        // no local storage: told every time
      }
      if (Date.now() - last > 7 * 24 * 3600 * 1000)
        page.notice("This browser did not agree to keep Tombeck's progress: it may clear it when space runs short.", 8);
    } catch (e) {
      page.persisted = "failed: " + e;
    }
  }

  // One game per site (see the top of this file). acquire(true) waits for
  // the lock; acquire(false) answers at once whether it was free.
  const gameLock = (function () {
    const name = "tombeck-game";
    const channel = typeof BroadcastChannel === "function" ? new BroadcastChannel(name) : null;
    const locks = navigator.locks && typeof navigator.locks.request === "function" ? navigator.locks : null;
    let release = null;  // lets go of the lock
    let holding = false;
    const listeners = [];
    if (channel)
      channel.onmessage = (e) => {
        const m = e.data || {};
        if (!locks && m.type === "ask" && holding) channel.postMessage({type: "held"});
        for (const l of listeners) l(m);
      };
    // Without Web Locks: a tab that holds the game answers an "ask" at once.
    function askAround() {
      return new Promise((resolve) => {
        let answered = false;
        const l = (m) => {
          if (m.type === "held") answered = true;
        };
        listeners.push(l);
        channel.postMessage({type: "ask"});
        setTimeout(() => {
          listeners.splice(listeners.indexOf(l), 1);
          resolve(!answered);
        }, 400);
      });
    }
    return {
      mode: locks ? "web locks" : channel ? "broadcast channel" : "none",
      acquire(wait) {
        if (locks)
          return new Promise((resolve) => {
            locks.request(name, wait ? {} : {ifAvailable: true}, (lock) => {
              if (!lock) return resolve(false);
              holding = true;
              resolve(true);
              return new Promise((r) => (release = r));
            }).catch(() => resolve(true));  // no lock to be had (an opaque origin): play
          });
        if (!channel) return Promise.resolve((holding = true));
        return (async () => {
          for (;;) {
            if (await askAround()) return (holding = true);
            if (!wait) return false;
          }
        })();
      },
      release() {
        holding = false;
        if (release) release();
        release = null;
        if (channel) channel.postMessage({type: "released"});
      },
      send(m) {
        if (channel) channel.postMessage(m);
      },
      listen(l) {
        listeners.push(l);
      },
    };
  })();
  page.lockMode = gameLock.mode;

  // This tab lets another play: the game saves and stops, the database is
  // written to the end and closed, and only then the lock goes.
  let handingOver = false;
  async function handOver() {
    if (handingOver) return;
    handingOver = true;
    // Before the game runs, the page's flag stops it at its first frame.
    page.stopBeforeStart = true;
    if (runtimeInitialized) Module._tombeck_stop();
    await storeWriter.saved();
    storeWriter.stop();
    if (store.db) store.db.close();
    store.db = null;
    page.handedOver = true;
    showElsewhere("Tombeck is now played in another tab.", () => {
      try {
        sessionStorage.setItem("tombeck.takeOver", "1");
      } catch (_) {
        // asked again after the reload
      }
      location.reload();
    });
    gameLock.release();
  }

  function showElsewhere(text, onPlay) {
    const cover = document.getElementById("elsewhere");
    if (!cover) return;
    document.getElementById("elsewhereText").textContent = text;
    const button = document.getElementById("playHere");
    button.style.display = onPlay ? "" : "none";
    button.onclick = onPlay;
    // A touch on it plays at once (and no click follows): a page's own
    // touch events make no click.
    if (!button.tombeckTouch) {
      button.tombeckTouch = true;
      button.addEventListener("touchend", (e) => {
        e.preventDefault();
        if (button.onclick) button.onclick();
      });
    }
    document.body.classList.add("elsewhere");
    const status = document.getElementById("status");
    if (status) status.style.display = "none";
  }

  // Waits until this tab holds the game: at once when no other tab has it;
  // otherwise when the player asks to play here and the other tab let go.
  async function holdTheGame() {
    if (await gameLock.acquire(false)) return;
    let asked = false;
    try {
      asked = sessionStorage.getItem("tombeck.takeOver") === "1";
      sessionStorage.removeItem("tombeck.takeOver");
    } catch (_) {
      // no session storage: the player asks
    }
    if (!asked)
      await new Promise((resolve) => showElsewhere("Tombeck is open in another tab.", resolve));
    showElsewhere("Waiting for the other tab to save and stop…", null);
    gameLock.send({type: "take-over"});
    await gameLock.acquire(true);
    document.body.classList.remove("elsewhere");
    const status = document.getElementById("status");
    if (status) status.style.display = "";
  }

  Module.preRun = Module.preRun || [];
  Module.preRun.push(function () {
    addRunDependency("tombeck-store");
    const storeDone = () => {
      removeRunDependency("tombeck-store");
      storeOpened();
    };
    holdTheGame().then(() => {
      gameLock.listen((m) => m.type === "take-over" && handOver());
      let open;
      try {
        open = openDatabase();
      } catch (e) {
        store.error = "the browser offers no database here (" + e + ")";
        storeDone();
        return;
      }
      open.onsuccess = () => {
        const db = open.result;
        // An outbox that cannot be read costs the delivery's waiting events, not the game.
        readAll(db).then(() => readOutbox(db).catch((e) => analyticsWarn("the outbox cannot be read: " + e))).then(() => {
          store.db = db;
          store.opened = true;
          watchDatabase(db);
          storeWriter.load(store.prefs, store.chunks, store.aside);
          const last = store.prefs.find((p) => p[0] === documentKey);
          page.savedDocument = last ? last[4] : null;
          askToKeepStorage();
        }, (e) => {
          store.error = "reading the browser database failed (" + e + ")";
        }).finally(() => storeDone());
      };
      open.onerror = () => {
        store.error = "the browser database did not open (" + open.error + ")";
        storeDone();
      };
    });
  });
})();

// Runs before the game: reads the page's IndexedDB database "tombeck" whole
// (the game's store keeps it in memory) and gives the game one function to
// write a committed transaction. Rows that do not have the shape the game
// wrote are copied to the "unreadable" store with the reason and left out;
// they are never overwritten or deleted.
//
// window.tombeck.saved counts the transactions the browser reported complete;
// window.tombeck.savedDocument is the player document as of the last of them.
//
// The game's analytics lines (the text the desktop appends to analytics.jsonl)
// go to the store "analytics", one text a row under the store's own counter,
// so its key order is the order they were recorded; only the newest
// analyticsLimit are kept. window.tombeck.analyticsLines() gives a Promise of
// them, oldest first.
//
// The same store is the outbox of the delivery to a capture server
// (engine/analytics/web/page_outbox.cpp): an event waiting for the server is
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

  Module.tombeckCommit = function (ops) {
    const db = store.db;
    if (!db) return 0;
    let tx;
    try {
      tx = db.transaction(["prefs", "chunks", "aside"], "readwrite", {durability: "strict"});
    } catch (e) {
      console.error("tombeck: the browser database refused a transaction: " + e);
      return 0;
    }
    let doc = null;
    const prefs = tx.objectStore("prefs"), chunks = tx.objectStore("chunks"), aside = tx.objectStore("aside");
    for (const o of ops) {
      if (o.op === "pref") {
        prefs.put(o.value, o.key);
        if (o.key === documentKey) doc = o.value.text;
      } else if (o.op === "unpref") {
        prefs.delete(o.key);
      } else if (o.op === "chunk") {
        chunks.put({save: o.save, x: o.x, y: o.y, z: o.z, revision: o.revision, data: o.data}, [o.save, o.y, o.z, o.x]);
      } else if (o.op === "unchunks") {
        chunks.delete(IDBKeyRange.bound([o.save], [o.save, []]));
      } else if (o.op === "aside") {
        aside.add({save: o.save, x: o.x, y: o.y, z: o.z, revision: o.revision, data: o.data, reason: o.reason});
      }
    }
    tx.oncomplete = () => {
      page.saved++;
      if (doc !== null) page.savedDocument = doc;
    };
    tx.onerror = tx.onabort = () => {
      page.failed++;
      console.error("tombeck: a save did not reach the browser database: " + (tx.error || "aborted"));
    };
    return 1;
  };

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

  Module.preRun = Module.preRun || [];
  Module.preRun.push(function () {
    addRunDependency("tombeck-store");
    const storeDone = () => {
      removeRunDependency("tombeck-store");
      storeOpened();
    };
    let open;
    try {
      open = indexedDB.open("tombeck", 1);
    } catch (e) {
      store.error = "the browser offers no database here (" + e + ")";
      storeDone();
      return;
    }
    open.onupgradeneeded = () => {
      const db = open.result;
      for (const name of stores)
        if (!db.objectStoreNames.contains(name))
          db.createObjectStore(name, name === "prefs" || name === "chunks" ? undefined : {autoIncrement: true});
    };
    open.onsuccess = () => {
      const db = open.result;
      // An outbox that cannot be read costs the delivery's waiting events, not the game.
      readAll(db).then(() => readOutbox(db).catch((e) => analyticsWarn("the outbox cannot be read: " + e))).then(() => {
        store.db = db;
        const last = store.prefs.find((p) => p[0] === documentKey);
        page.savedDocument = last ? last[4] : null;
      }, (e) => {
        store.error = "reading the browser database failed (" + e + ")";
      }).finally(() => storeDone());
    };
    open.onerror = () => {
      store.error = "the browser database did not open (" + open.error + ")";
      storeDone();
    };
  });
})();

// A browser's processes, read from /proc: what killing a page's process needs.
"use strict";
const fs = require("node:fs");

function parentOf(pid) {
  try {
    const stat = fs.readFileSync(`/proc/${pid}/stat`, "utf8");
    // pid (comm) state ppid ...: comm may hold spaces and parentheses.
    return Number(stat.slice(stat.lastIndexOf(")") + 2).split(" ")[1]);
  } catch {
    return -1;  // gone meanwhile
  }
}

function commandLine(pid) {
  try {
    return fs.readFileSync(`/proc/${pid}/cmdline`, "utf8").split("\0").filter(Boolean);
  } catch {
    return [];
  }
}

function nameOf(pid) {
  try {
    return fs.readFileSync(`/proc/${pid}/comm`, "utf8").trim();
  } catch {
    return "";
  }
}

// Every process below `root`, with its name and command line: [{pid, name,
// argv}] (a process that renamed itself may have its whole command line in
// argv[0]).
function descendants(root) {
  const children = new Map();
  for (const name of fs.readdirSync("/proc")) {
    if (!/^\d+$/.test(name)) continue;
    const pid = Number(name);
    const parent = parentOf(pid);
    if (!children.has(parent)) children.set(parent, []);
    children.get(parent).push(pid);
  }
  const found = [];
  const walk = (pid) => {
    for (const child of children.get(pid) || []) {
      found.push({pid: child, name: nameOf(child), argv: commandLine(child)});
      walk(child);
    }
  };
  walk(root);
  return found;
}

const alive = (pid) => {
  try {
    process.kill(pid, 0);
    return fs.readFileSync(`/proc/${pid}/stat`, "utf8").split(") ")[1][0] !== "Z";
  } catch {
    return false;
  }
};

// SIGKILLs `pids` (no unload, no last save) and waits until they are gone.
async function killAndWait(pids, what) {
  if (pids.length === 0) throw new Error(`no ${what} process to kill`);
  for (const pid of pids) process.kill(pid, "SIGKILL");
  const started = Date.now();
  while (pids.some(alive)) {
    if (Date.now() - started > 10000) throw new Error(`${what} process ${pids.filter(alive)} outlived SIGKILL`);
    await new Promise((r) => setTimeout(r, 20));
  }
}

module.exports = {descendants, killAndWait};

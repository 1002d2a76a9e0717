#!/usr/bin/env python3
"""The browser build's interface font: the Latin part of DejaVu Sans.

    scripts/web_font.py FONT OUT SOURCE_ROOT

Cuts FONT down to Latin-1, Latin Extended-A and the common punctuation
(pyftsubset, from Debian's fonttools), keeping its kerning, and writes OUT.
Before that it reads every text the game can show (the string literals under
SOURCE_ROOT/src and the files under SOURCE_ROOT/assets) and stops with the
file, line and character of any that the cut font would lack, so a new text
never shows an empty box in the browser.
"""
import os
import re
import subprocess
import sys

# What the cut keeps: code point ranges, both ends included.
KEPT = [
    (0x0020, 0x007E),  # Basic Latin
    (0x00A0, 0x017F),  # Latin-1 Supplement, Latin Extended-A
    (0x2010, 0x2027),  # dashes, quotes, bullet, ellipsis
    (0x2030, 0x203A),  # per mille, primes, angle quotes
    (0x20AC, 0x20AC),  # euro
    (0x2122, 0x2122),  # trade mark
    (0x2190, 0x2193),  # arrows
    (0xFFFD, 0xFFFD),  # the replacement character
]


def kept(ch):
    c = ord(ch)
    return c in (0x09, 0x0A, 0x0D) or any(a <= c <= b for a, b in KEPT)


LITERAL = re.compile(r'"(?:[^"\\\n]|\\.)*"')


def texts(root):
    """(path, line number, text) of every text the game might show."""
    for top, kinds in (("src", (".cpp", ".h")), ("assets", None)):
        for folder, _, names in os.walk(os.path.join(root, top)):
            for name in sorted(names):
                path = os.path.join(folder, name)
                if kinds and not name.endswith(kinds):
                    continue
                if "/web/" in path[len(root):] and name.endswith(".js"):
                    continue
                try:
                    with open(path, encoding="utf-8") as f:
                        lines = f.read().split("\n")
                except UnicodeDecodeError:
                    continue
                for n, line in enumerate(lines, 1):
                    if kinds:
                        for m in LITERAL.finditer(line):
                            yield path, n, m.group(0)
                    else:
                        yield path, n, line


def main():
    if len(sys.argv) != 4:
        sys.exit("usage: web_font.py FONT OUT SOURCE_ROOT")
    font, out, root = sys.argv[1:]
    missing = []
    for path, n, text in texts(root):
        for ch in text:
            if not kept(ch):
                missing.append("%s:%d: U+%04X %r" % (os.path.relpath(path, root), n, ord(ch), ch))
    if missing:
        sys.exit("web_font: the browser's font would lack these characters of the game's texts "
                 "(add their range to KEPT in scripts/web_font.py):\n  " + "\n  ".join(missing[:20]))
    unicodes = ",".join("U+%04X-%04X" % r for r in KEPT)
    os.makedirs(os.path.dirname(out) or ".", exist_ok=True)
    subprocess.run(["pyftsubset", font, "--unicodes=" + unicodes, "--layout-features=kern", "--no-hinting",
                    "--notdef-outline", "--drop-tables+=FFTM", "--output-file=" + out + ".part"], check=True)
    os.replace(out + ".part", out)


if __name__ == "__main__":
    main()

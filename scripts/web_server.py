#!/usr/bin/env python3
"""Serves the browser build's site folder as a real web host should.

    scripts/web_server.py SITE_DIR [--host ADDR] [--port N]

Each file goes out with its type; where the build made a precompressed copy
(NAME.br, NAME.gz beside NAME) and the browser accepts that encoding, the copy
is sent with Content-Encoding (brotli first, then gzip), so the wire carries
the compressed bytes. The page, its service worker and its manifest are
checked with the server on every load (no-cache); nothing is cached for long
here, since a rebuild keeps the same names. Only GET and HEAD of files inside
the folder are answered.
"""
import argparse
import email.utils
import http.server
import os
import socketserver
import sys
import urllib.parse

TYPES = {
    ".html": "text/html; charset=utf-8",
    ".js": "text/javascript; charset=utf-8",
    ".wasm": "application/wasm",
    ".data": "application/octet-stream",
    ".png": "image/png",
    ".webmanifest": "application/manifest+json",
    ".json": "application/json",
    ".script": "text/plain; charset=utf-8",
}
# The encodings tried, best first, with the suffix of their copies.
ENCODINGS = [("br", ".br"), ("gzip", ".gz")]


def accepted(header):
    """The content codings an Accept-Encoding header allows (q=0 refuses)."""
    codings = set()
    for part in (header or "").split(","):
        name, _, params = part.strip().partition(";")
        q = 1.0
        for p in params.split(";"):
            k, _, v = p.strip().partition("=")
            if k == "q":
                try:
                    q = float(v)
                except ValueError:
                    q = 0.0
        if name and q > 0:
            codings.add(name.strip().lower())
    return codings


class Handler(http.server.BaseHTTPRequestHandler):
    site = "."
    server_version = "tombeck-web"

    def log_message(self, fmt, *args):
        sys.stderr.write("%s %s\n" % (self.address_string(), fmt % args))

    def do_HEAD(self):
        self.answer(body=False)

    def do_GET(self):
        self.answer(body=True)

    def answer(self, body):
        path = urllib.parse.unquote(urllib.parse.urlsplit(self.path).path)
        name = path.lstrip("/") or "index.html"
        file = os.path.realpath(os.path.join(self.site, name))
        if not file.startswith(self.site + os.sep) or not os.path.isfile(file) or file.endswith((".gz", ".br")):
            self.send_error(404)
            return
        ext = os.path.splitext(file)[1]
        send, encoding = file, None
        if ext in (".html", ".js", ".wasm", ".data", ".webmanifest", ".json"):
            codings = accepted(self.headers.get("Accept-Encoding"))
            for coding, suffix in ENCODINGS:
                copy = file + suffix
                # A copy older than its file is from an earlier build (brotli
                # keeps the file's time in whole seconds only).
                if coding in codings and os.path.isfile(copy) and os.path.getmtime(copy) + 1 >= os.path.getmtime(file):
                    send, encoding = copy, coding
                    break
        size = os.path.getsize(send)
        self.send_response(200)
        self.send_header("Content-Type", TYPES.get(ext, "application/octet-stream"))
        self.send_header("Content-Length", str(size))
        self.send_header("Vary", "Accept-Encoding")
        self.send_header("Cache-Control", "no-cache")
        self.send_header("Last-Modified", email.utils.formatdate(os.path.getmtime(file), usegmt=True))
        if encoding:
            self.send_header("Content-Encoding", encoding)
        self.end_headers()
        if body:
            with open(send, "rb") as f:
                while chunk := f.read(1 << 16):
                    self.wfile.write(chunk)


class Server(socketserver.ThreadingMixIn, http.server.HTTPServer):
    daemon_threads = True
    allow_reuse_address = True


def main():
    parser = argparse.ArgumentParser(description="Serves the browser build's site folder.")
    parser.add_argument("site")
    parser.add_argument("--host", default="127.0.0.1")
    parser.add_argument("--port", type=int, default=8080)
    args = parser.parse_args()
    Handler.site = os.path.realpath(args.site)
    if not os.path.isfile(os.path.join(Handler.site, "index.html")):
        sys.exit("web_server: %s holds no index.html (scripts/web builds the site)" % args.site)
    with Server((args.host, args.port), Handler) as server:
        host, port = server.server_address[:2]
        print("Tombeck: http://%s:%d/index.html (Ctrl+C stops the server)" % (host, port), flush=True)
        try:
            server.serve_forever()
        except KeyboardInterrupt:
            pass


if __name__ == "__main__":
    main()

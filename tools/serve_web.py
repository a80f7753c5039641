#!/usr/bin/env python3
"""Serves the page's folder (./build-web makes build-browser/page/) on 127.0.0.1.

Every answer carries the cross-origin isolation headers (COOP/COEP), which a
browser needs before it lets a page share memory between threads; with
--no-isolation they are left out, as a plain web server would. Each file is
named by the hash of its content (its ETag), which the browser asks again
with on a reload: an unchanged file is a 304 with no body. A browser that
takes gzip gets it (compressed once per content). Prints the address on its
first line, then serves until it is stopped; a port it cannot have is one
line and status 1.

    serve_web.py FOLDER [--port N] [--no-isolation]
"""
import argparse
import functools
import gzip
import hashlib
import http.server
import os
import sys

# Compressed once per content hash, kept for the server's life.
_packed = {}
_hashes = {}
_compressible = (".html", ".js", ".wasm", ".json", ".css", ".txt", ".svg")


def content_of(path):
    """The file's bytes and the hash that names them (cached per mtime and size)."""
    stat = os.stat(path)
    key = (path, stat.st_mtime_ns, stat.st_size)
    with open(path, "rb") as f:
        data = f.read()
    digest = _hashes.get(key)
    if digest is None:
        digest = hashlib.sha256(data).hexdigest()[:32]
        _hashes[key] = digest
    return data, digest


class Handler(http.server.SimpleHTTPRequestHandler):
    isolation = True
    # HTTP/1.0's answers were not kept by Chromium's cache (a reload fetched
    # everything again); every answer here has its length, as 1.1 needs.
    protocol_version = "HTTP/1.1"
    extensions_map = {**http.server.SimpleHTTPRequestHandler.extensions_map,
                      ".wasm": "application/wasm", ".js": "text/javascript"}

    def end_headers(self):
        if self.isolation:
            self.send_header("Cross-Origin-Opener-Policy", "same-origin")
            self.send_header("Cross-Origin-Embedder-Policy", "require-corp")
        super().end_headers()

    def do_GET(self):
        self.answer(with_body=True)

    def do_HEAD(self):
        self.answer(with_body=False)

    def answer(self, with_body):
        path = self.translate_path(self.path)
        if os.path.isdir(path):
            path = os.path.join(path, "index.html")
        if not os.path.isfile(path):
            self.send_error(404, "File not found")  # no directory listings
            return
        data, digest = content_of(path)
        etag = f'"{digest}"'
        packed = None
        if path.endswith(_compressible) and "gzip" in self.headers.get("Accept-Encoding", ""):
            packed = _packed.get(digest)
            if packed is None:
                packed = _packed[digest] = gzip.compress(data, 9, mtime=0)
            etag = f'"{digest}-gz"'
        if etag in [t.strip() for t in self.headers.get("If-None-Match", "").split(",")]:
            self.send_response(304)
            self.send_header("ETag", etag)
            self.send_header("Cache-Control", "no-cache")
            self.end_headers()
            return
        body = packed if packed is not None else data
        self.send_response(200)
        self.send_header("Content-Type", self.guess_type(path))
        if packed is not None:
            self.send_header("Content-Encoding", "gzip")
        self.send_header("Vary", "Accept-Encoding")
        self.send_header("Content-Length", str(len(body)))
        self.send_header("ETag", etag)
        # Kept, and asked again by its hash on every visit.
        self.send_header("Cache-Control", "no-cache")
        self.end_headers()
        if with_body:
            self.wfile.write(body)

    def log_message(self, format, *args):
        pass  # one line for the address, nothing for each file


def port_number(text):
    try:
        port = int(text)
    except ValueError:
        raise argparse.ArgumentTypeError(f"takes a number 0 ... 65535 (0: any free port), not {text!r}")
    if not 0 <= port <= 65535:
        raise argparse.ArgumentTypeError(f"takes a number 0 ... 65535 (0: any free port), not {port}")
    return port


class OneLineParser(argparse.ArgumentParser):
    def error(self, message):
        self.exit(2, f"serve_web: {message}\n")


def main():
    parser = OneLineParser(prog="serve_web", description=__doc__.splitlines()[0])
    parser.add_argument("folder")
    parser.add_argument("--port", type=port_number, default=0, help="0: any free port")
    parser.add_argument("--no-isolation", action="store_true")
    options = parser.parse_args()
    if not os.path.isfile(os.path.join(options.folder, "index.html")):
        print(f"serve_web: {options.folder} holds no page (index.html): run ./build-web", file=sys.stderr)
        return 1
    Handler.isolation = not options.no_isolation
    handler = functools.partial(Handler, directory=options.folder)
    try:
        server = http.server.ThreadingHTTPServer(("127.0.0.1", options.port), handler)
    except OSError as e:
        print(f"serve_web: cannot serve on 127.0.0.1 port {options.port}: {e.strerror}", file=sys.stderr)
        return 1
    print(f"http://127.0.0.1:{server.server_address[1]}/", flush=True)
    try:
        server.serve_forever()
    except KeyboardInterrupt:
        pass
    return 0


if __name__ == "__main__":
    sys.exit(main())

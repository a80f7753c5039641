#!/usr/bin/env python3
"""Serves the page's folder (./build-web makes build-browser/) on 127.0.0.1.

Every answer carries the cross-origin isolation headers (COOP/COEP), which a
browser needs before it lets a page share memory between threads; with
--no-isolation they are left out, as a plain web server would. Prints the
address on its first line, then serves until it is stopped.

    serve_web.py FOLDER [--port N] [--no-isolation]
"""
import argparse
import functools
import http.server
import sys


class Handler(http.server.SimpleHTTPRequestHandler):
    isolation = True
    extensions_map = {**http.server.SimpleHTTPRequestHandler.extensions_map,
                      ".wasm": "application/wasm", ".js": "text/javascript"}

    def end_headers(self):
        if self.isolation:
            self.send_header("Cross-Origin-Opener-Policy", "same-origin")
            self.send_header("Cross-Origin-Embedder-Policy", "require-corp")
        self.send_header("Cache-Control", "no-store")
        super().end_headers()

    def log_message(self, format, *args):
        pass  # one line for the address, nothing for each file


def main():
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("folder")
    parser.add_argument("--port", type=int, default=0, help="0: any free port")
    parser.add_argument("--no-isolation", action="store_true")
    options = parser.parse_args()
    Handler.isolation = not options.no_isolation
    handler = functools.partial(Handler, directory=options.folder)
    server = http.server.ThreadingHTTPServer(("127.0.0.1", options.port), handler)
    print(f"http://127.0.0.1:{server.server_address[1]}/", flush=True)
    try:
        server.serve_forever()
    except KeyboardInterrupt:
        pass
    return 0


if __name__ == "__main__":
    sys.exit(main())

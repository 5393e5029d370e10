#!/usr/bin/python3
# SPDX-License-Identifier: Apache-2.0
"""Serves the built page on 127.0.0.1 only, and says where.

    serve-web.py FOLDER [--port N] [--log FILE]

Port 0 takes any free one. The first line printed is the page's address.
With --log, every request is written to FILE as it comes (one line each:
the time, the method and the path), so a test can tell that the page asked
for nothing after it had loaded.
"""
import argparse
import functools
import http.server
import sys
import time

TYPES = {
    ".mjs": "text/javascript",
    ".js": "text/javascript",
    ".wasm": "application/wasm",
    ".html": "text/html; charset=utf-8",
    ".css": "text/css",
}


class Handler(http.server.SimpleHTTPRequestHandler):
    extensions_map = {**http.server.SimpleHTTPRequestHandler.extensions_map, **TYPES}
    log_file = None

    def log_request(self, code="-", size="-"):
        if self.log_file:
            self.log_file.write(f"{time.time():.3f} {self.command} {self.path} {code}\n")
            self.log_file.flush()

    def log_message(self, format, *args):  # the request log above says enough
        pass

    def end_headers(self):
        # A page being worked on is served fresh every time.
        self.send_header("Cache-Control", "no-cache")
        super().end_headers()


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("folder")
    parser.add_argument("--port", type=int, default=8080)
    parser.add_argument("--log")
    args = parser.parse_args()
    Handler.log_file = open(args.log, "a", encoding="utf-8") if args.log else None
    handler = functools.partial(Handler, directory=args.folder)
    server = http.server.ThreadingHTTPServer(("127.0.0.1", args.port), handler)
    print(f"http://127.0.0.1:{server.server_address[1]}/", flush=True)
    try:
        server.serve_forever()
    except KeyboardInterrupt:
        pass
    return 0


if __name__ == "__main__":
    sys.exit(main())

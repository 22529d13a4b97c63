#!/usr/bin/env python3
"""Serves the web page's folder (build-web/page) on 127.0.0.1: its own files and nothing else (no
folders, no other paths), a file's gzip copy to a browser that takes gzip, revalidation by ETag.
Requests that fail are logged.

Usage: serve.py PAGE_DIR [PORT]   (port 0 takes a free one; the address is printed)"""

import http.server
import os
import re
import sys

TYPES = {".html": "text/html; charset=utf-8", ".js": "text/javascript; charset=utf-8",
         ".wasm": "application/wasm", ".data": "application/octet-stream", ".png": "image/png",
         ".webmanifest": "application/manifest+json"}
PAGE = "quillmarr.html"
NAME = re.compile(r"^[A-Za-z0-9][A-Za-z0-9._-]*$")


def takes_gzip(header):
    for part in (header or "").split(","):
        coding, _, quality = part.strip().partition(";")
        if coding.strip().lower() in ("gzip", "*"):
            quality = quality.strip()
            return not (quality.startswith("q=") and float(quality[2:] or 0) == 0)
    return False


class PageHandler(http.server.BaseHTTPRequestHandler):
    folder = "."
    server_version = "quillmarr-page"
    sys_version = ""

    # Only what went wrong is worth a line.
    def log_request(self, code="-", size="-"):
        if isinstance(code, int) and code >= 400:
            super().log_request(code, size)

    def do_GET(self):
        self.answer(with_body=True)

    def do_HEAD(self):
        self.answer(with_body=False)

    def answer(self, with_body):
        path = self.path.split("?", 1)[0].split("#", 1)[0]
        if path == "/":
            self.send_response(302)
            self.send_header("Location", "/" + PAGE)
            self.send_header("Content-Length", "0")
            self.end_headers()
            return
        name = path[1:] if path.startswith("/") else ""
        file = os.path.join(self.folder, name)
        if not NAME.match(name) or name.endswith(".gz") or not os.path.isfile(file):
            self.send_error(404)
            return
        encoded = takes_gzip(self.headers.get("Accept-Encoding")) and os.path.isfile(file + ".gz")
        sent = file + ".gz" if encoded else file
        status = os.stat(sent)
        tag = '"%x-%x%s"' % (status.st_size, status.st_mtime_ns, "-gz" if encoded else "")
        fresh = self.headers.get("If-None-Match") == tag
        self.send_response(304 if fresh else 200)
        self.send_header("Content-Type", TYPES.get(os.path.splitext(name)[1], "application/octet-stream"))
        self.send_header("Cache-Control", "no-cache")
        self.send_header("ETag", tag)
        self.send_header("Vary", "Accept-Encoding")
        self.send_header("X-Content-Type-Options", "nosniff")
        if encoded:
            self.send_header("Content-Encoding", "gzip")
        if fresh:
            self.end_headers()
            return
        self.send_header("Content-Length", str(status.st_size))
        self.end_headers()
        if with_body:
            with open(sent, "rb") as body:
                try:
                    while chunk := body.read(1 << 16):
                        self.wfile.write(chunk)
                except (BrokenPipeError, ConnectionResetError):
                    # The browser went away (a closed tab, a cancelled download).
                    self.close_connection = True


def main():
    if len(sys.argv) < 2:
        sys.exit(__doc__)
    PageHandler.folder = os.path.abspath(sys.argv[1])
    port = int(sys.argv[2]) if len(sys.argv) > 2 else 8080
    server = http.server.ThreadingHTTPServer(("127.0.0.1", port), PageHandler)
    print(f"Quillmarr: http://127.0.0.1:{server.server_port}/{PAGE}", flush=True)
    print(f"  the demo: http://127.0.0.1:{server.server_port}/{PAGE}?autoplay", flush=True)
    try:
        server.serve_forever()
    except KeyboardInterrupt:
        pass


if __name__ == "__main__":
    main()

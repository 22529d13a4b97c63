#!/usr/bin/env python3
"""Completes the page's folder after the link: the icons (drawn for the desktop package), the web
app manifest, the download sizes the page's progress bar counts with, the service worker with
this build's file list and version, and a gzip copy of each file that compresses, which the
server hands out to browsers that take it.

Usage: finish_page.py PAGE_DIR WEB_SOURCE_DIR ICON_THEME_DIR"""

import gzip
import hashlib
import json
import os
import shutil
import sys

ICON = "apps/net.tavvik.Quillmarr.png"
ICONS = {"icon-192.png": "192x192", "icon-512.png": "512x512", "favicon.png": "32x32"}
CODE = ("quillmarr.html", "quillmarr.js", "quillmarr.wasm", "quillmarr.data")
WORKER = "service-worker.js"
# Compressing saves less than this share of a file: it is sent as it is.
MIN_SAVING = 0.05


def write_if_changed(path, data):
    try:
        with open(path, "rb") as existing:
            if existing.read() == data:
                return
    except FileNotFoundError:
        pass
    with open(path, "wb") as out:
        out.write(data)


def main():
    page, source, theme = sys.argv[1:4]
    for name, size in ICONS.items():
        shutil.copyfile(os.path.join(theme, size, ICON), os.path.join(page, name))
    shutil.copyfile(os.path.join(source, "manifest.webmanifest"), os.path.join(page, "manifest.webmanifest"))

    html_path = os.path.join(page, "quillmarr.html")
    with open(html_path, encoding="utf-8") as html:
        text = html.read()
    sizes = {name: os.path.getsize(os.path.join(page, name)) for name in ("quillmarr.wasm", "quillmarr.data")}
    text = text.replace('"@PAGE_SIZES@"', json.dumps(sizes, sort_keys=True))
    write_if_changed(html_path, text.encode("utf-8"))

    files = list(CODE) + ["manifest.webmanifest"] + sorted(ICONS)
    version = hashlib.sha256()
    for name in files:
        with open(os.path.join(page, name), "rb") as part:
            version.update(name.encode() + b"\0" + hashlib.sha256(part.read()).digest())
    with open(os.path.join(source, "service_worker.js"), encoding="utf-8") as template:
        worker = template.read()
    worker = worker.replace('"@VERSION@"', json.dumps(version.hexdigest()[:16]))
    worker = worker.replace('"@FILES@"', json.dumps(files))
    write_if_changed(os.path.join(page, WORKER), worker.encode("utf-8"))

    for name in files + [WORKER]:
        path = os.path.join(page, name)
        with open(path, "rb") as plain:
            data = plain.read()
        packed = gzip.compress(data, compresslevel=9, mtime=0)
        if len(packed) <= len(data) * (1 - MIN_SAVING):
            write_if_changed(path + ".gz", packed)
        elif os.path.exists(path + ".gz"):
            os.remove(path + ".gz")


if __name__ == "__main__":
    main()

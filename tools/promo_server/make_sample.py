#!/usr/bin/env python3
"""Writes the sample promotion folder served by qm-promo-server.

The rules name every promotion the game shows: four exit-dialog apps and the exit picture (a
400 x 400 grid of 2 x 2 icons of 200 x 200), the main-menu switches and interstitial timing, four
new apps and their 300 x 300 picture (2 x 2 cells of 150 x 150), and the ad picture with its app.
"{server}" in the rules is replaced by the server with its own address when served.
Run it again after changing it; its output is committed.
"""
import os
import struct
import zlib

HERE = os.path.dirname(os.path.abspath(__file__))
OUT = os.path.join(HERE, "sample", "tavvik_extra", "universal")

EXIT_RULES = (
    "<ids>net.tavvik.SampleOne,net.tavvik.SampleTwo,net.tavvik.SampleThree,"
    "net.tavvik.SampleFour</ids><img>http://{server}/tavvik_extra/universal/exit_apps.png</img>"
)
MAIN_RULES = "|".join([
    "privacy=on",
    "policy=off",
    "useCase=2",
    "load=5",
    "show=1",
    "apps=net.tavvik.NewOne,net.tavvik.NewTwo,net.tavvik.NewThree,net.tavvik.NewFour",
    "thumb=http://{server}/tavvik_extra/universal/new_apps.png",
    "adapp=net.tavvik.AdGame",
    "ad=http://{server}/tavvik_extra/universal/ad.png",
])

# 5 x 7 glyphs, one string of five bits a row.
GLYPHS = {
    "1": ["00100", "01100", "00100", "00100", "00100", "00100", "01110"],
    "2": ["01110", "10001", "00001", "00010", "00100", "01000", "11111"],
    "3": ["11110", "00001", "00001", "01110", "00001", "00001", "11110"],
    "4": ["00010", "00110", "01010", "10010", "11111", "00010", "00010"],
    "A": ["01110", "10001", "10001", "11111", "10001", "10001", "10001"],
    "D": ["11110", "10001", "10001", "10001", "10001", "10001", "11110"],
}


class Picture:
    def __init__(self, width, height, colour):
        self.width, self.height = width, height
        self.pixels = [list(colour) for _ in range(width * height)]

    def fill(self, x0, y0, w, h, colour):
        for y in range(max(0, y0), min(self.height, y0 + h)):
            row = y * self.width
            for x in range(max(0, x0), min(self.width, x0 + w)):
                self.pixels[row + x] = list(colour)

    def text(self, cx, cy, text, scale, colour):
        w = len(text) * 6 * scale - scale
        x = cx - w // 2
        y = cy - 7 * scale // 2
        for ch in text:
            for gy, bits in enumerate(GLYPHS[ch]):
                for gx, bit in enumerate(bits):
                    if bit == "1":
                        self.fill(x + gx * scale, y + gy * scale, scale, scale, colour)
            x += 6 * scale

    def png(self):
        raw = b"".join(
            b"\0" + bytes(v for p in self.pixels[y * self.width:(y + 1) * self.width] for v in p)
            for y in range(self.height))

        def chunk(kind, data):
            return (struct.pack(">I", len(data)) + kind + data +
                    struct.pack(">I", zlib.crc32(kind + data) & 0xFFFFFFFF))

        header = struct.pack(">IIBBBBB", self.width, self.height, 8, 6, 0, 0, 0)
        return (b"\x89PNG\r\n\x1a\n" + chunk(b"IHDR", header) +
                chunk(b"IDAT", zlib.compress(raw, 9)) + chunk(b"IEND", b""))


TILE_COLOURS = [(231, 76, 120, 255), (52, 152, 219, 255), (46, 204, 113, 255), (241, 196, 15, 255)]
WHITE = (255, 255, 255, 255)


def grid(cell):
    """2 x 2 cells of `cell` units, numbered 1 to 4 left to right, top row first."""
    picture = Picture(2 * cell, 2 * cell, (0, 0, 0, 0))
    margin = cell // 10
    for i, colour in enumerate(TILE_COLOURS):
        x, y = cell * (i % 2), cell * (i // 2)
        picture.fill(x + margin, y + margin, cell - 2 * margin, cell - 2 * margin, colour)
        picture.text(x + cell // 2, y + cell // 2, str(i + 1), cell // 14, WHITE)
    return picture


def advert():
    picture = Picture(600, 400, (142, 68, 173, 255))
    picture.fill(20, 20, 560, 360, (155, 89, 182, 255))
    picture.text(300, 200, "AD", 24, WHITE)
    return picture


def main():
    os.makedirs(OUT, exist_ok=True)
    files = {
        "back_exit.xml": EXIT_RULES.encode(),
        "start_universal_landscape.txt": MAIN_RULES.encode(),
        "exit_apps.png": grid(200).png(),
        "new_apps.png": grid(150).png(),
        "ad.png": advert().png(),
    }
    for name, data in files.items():
        with open(os.path.join(OUT, name), "wb") as out:
            out.write(data)


if __name__ == "__main__":
    main()

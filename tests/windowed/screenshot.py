"""Takes docs/tandemw.png: the splash screen of dist/x64/tandemw.exe with the
error box it shows when no Java runtime is found, in front of it.

Run it through screenshot.sh, which provides the Wine prefix and the display.
The picture is cut to the splash window and the box, with a margin.
"""
import os
import struct
import subprocess
import sys
import tempfile
import zlib

HERE = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, os.path.join(HERE, "..", "e2e"))
sys.path.insert(0, os.path.join(HERE, "..", "..", "windowed"))
import make_icon  # noqa: E402
import windowed_test  # noqa: E402
import winrun  # noqa: E402

# 5 x 7 letters for the word on the picture.
GLYPHS = {
    "t": ["..#..", "..#..", "#####", "..#..", "..#..", "..#..", "...##"],
    "a": [".....", ".....", ".###.", "....#", ".####", "#...#", ".####"],
    "n": [".....", ".....", "####.", "#...#", "#...#", "#...#", "#...#"],
    "d": ["....#", "....#", ".####", "#...#", "#...#", "#...#", ".####"],
    "e": [".....", ".....", ".###.", "#...#", "#####", "#....", ".###."],
    "m": [".....", ".....", "##.#.", "#.#.#", "#.#.#", "#.#.#", "#.#.#"],
}


def picture(width=560, height=340):
    """Rows of (r, g, b), top first: a blue gradient, the icon enlarged and the
    name, both in the top part, which the centred box leaves visible."""
    rows = [[(20 + y // 6, 60 + y // 3, 120 + y // 3)] * width for y in range(height)]
    icon = make_icon.draw()
    scale = 3
    for y, line in enumerate(icon):
        for x, index in enumerate(line):
            if index == make_icon.TRANSPARENT:
                continue
            for dy in range(scale):
                for dx in range(scale):
                    rows[10 + y * scale + dy][24 + x * scale + dx] = make_icon.COLOURS[index]
    x0, y0, size = 150, 30, 6
    for i, letter in enumerate("tandem"):
        for gy, glyph_row in enumerate(GLYPHS[letter]):
            for gx, cell in enumerate(glyph_row):
                if cell == "#":
                    for dy in range(size):
                        for dx in range(size):
                            rows[y0 + gy * size + dy][x0 + i * 6 * size + gx * size + dx] = (245, 245, 245)
    return rows


def bmp(rows):
    height, width = len(rows), len(rows[0])
    stride = (width * 3 + 3) & ~3
    data = b"".join(b"".join(bytes((b, g, r)) for r, g, b in row) + b"\0" * (stride - width * 3)
                    for row in reversed(rows))
    header = struct.pack("<IiiHHIIiiII", 40, width, height, 1, 24, 0, len(data), 2835, 2835, 0, 0)
    return b"BM" + struct.pack("<IHHI", 14 + 40 + len(data), 0, 0, 54) + header + data


def bmp_rows(path):
    """Rows of (r, g, b), top first, of a bottom-up 24-bit BMP file."""
    data = open(path, "rb").read()
    offset = struct.unpack_from("<I", data, 10)[0]
    width, height, _, bits = struct.unpack_from("<iiHH", data, 18)
    if bits != 24 or height < 0:
        raise ValueError("expected a bottom-up 24-bit bitmap")
    stride = (width * 3 + 3) & ~3
    rows = []
    for y in range(height - 1, -1, -1):
        line = data[offset + y * stride:offset + y * stride + width * 3]
        rows.append([(line[x + 2], line[x + 1], line[x]) for x in range(0, width * 3, 3)])
    return rows


def png(rows, path):
    height, width = len(rows), len(rows[0])
    raw = b"".join(b"\0" + b"".join(bytes(p) for p in row) for row in rows)

    def chunk(kind, body):
        return struct.pack(">I", len(body)) + kind + body + struct.pack(">I", zlib.crc32(kind + body))

    with open(path, "wb") as f:
        f.write(b"\x89PNG\r\n\x1a\n" + chunk(b"IHDR", struct.pack(">IIBBBBB", width, height, 8, 2, 0, 0, 0))
                + chunk(b"IDAT", zlib.compress(raw, 9)) + chunk(b"IEND", b""))


def main():
    target = os.path.join(HERE, "..", "..", "docs", "tandemw.png")
    driver = os.path.join(winrun.testbin("x64"), "windowed_driver.exe")
    with tempfile.TemporaryDirectory() as folder, tempfile.TemporaryDirectory() as scratch:
        winrun.import_registry("REGEDIT4\n\n[HKEY_CURRENT_USER\\Software\\Wine\\X11 Driver]\n"
                               "\"Managed\"=\"N\"\n", scratch)
        program = os.path.join(folder, "Viewer.exe")
        subprocess.run(["cp", os.path.join(winrun.dist("x64"), "tandemw.exe"), program], check=True)
        with open(os.path.join(folder, "Viewer.ini"), "w", newline="") as f:
            f.write(windowed_test.ini(splash="splash.bmp", shadow="true").replace(
                "[Java Runtime Environment]\r\n", "[Java Runtime Environment]\r\nMinimum Version=1.8\r\n"))
        with open(os.path.join(folder, "splash.bmp"), "wb") as f:
            f.write(bmp(picture()))
        command = b'"' + winrun.windows_path(program).encode("latin-1") + b'"'
        screen_file = os.path.join(scratch, "screen.bmp")
        # The driver saves the screen as Windows draws it, a second after the
        # box appeared, so that both windows are painted.
        lines = subprocess.run([winrun.WINE64, driver, "run", "60000", command.hex(), "1000",
                                winrun.windows_path(screen_file)], cwd=folder, stdout=subprocess.PIPE,
                               text=True, check=True, timeout=120).stdout.splitlines()
        splash = [windowed_test.fields(l)["rect"] for l in lines if l.startswith("splash ") and " visible=1 " in l]
        box = [windowed_test.fields(l)["rect"] for l in lines if l.startswith("box ")]
        if not splash or not box or "screen saved" not in [l.strip() for l in lines]:
            sys.exit("screenshot: no splash window, no box or no screen:\n" + "\n".join(lines))
        splash, box = ([int(v) for v in rect.split(",")] for rect in (splash[-1], box[0]))
        rows = bmp_rows(screen_file)
        margin = 24
        left = max(0, min(splash[0], box[0]) - margin)
        top = max(0, min(splash[1], box[1]) - margin)
        right = min(len(rows[0]), max(splash[2], box[2]) + margin)
        bottom = min(len(rows), max(splash[3], box[3]) + margin)
        png([row[left:right] for row in rows[top:bottom]], target)
    print("wrote", os.path.abspath(target))


if __name__ == "__main__":
    main()

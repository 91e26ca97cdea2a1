"""Takes the pictures of the README from dist/x64/tandemw.exe:

    screenshot.py [box] [gives-way] [png]     (all when none is named)

box: docs/tandemw.png, the splash screen with the error box it shows when the
Java VM refuses an option, in front of it; cut to the splash window and the box,
with a margin.
gives-way: docs/tandemw-gives-way.png, two moments of one launch side by
side: the splash screen while main waits, then the window that main shows (the
VM double stands in for Java), with the splash screen gone.

png: docs/tandemw-png-splash.png, a PNG splash screen with rounded corners
over a backdrop, at 96 DPI and at 144 DPI (150 %).

Run it through screenshot.sh, which provides the Wine prefix and the display.
"""
import os
import struct
import subprocess
import sys
import tempfile
import time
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


def translucent(width=400, height=240, radius=24, shadow=0):
    """Rows of (r, g, b, a), top first: picture() with rounded corners, on a
    soft shadow that fades into the desktop when shadow (its width) is given.
    The README's picture has none: Wine, without a compositing window manager
    on the display, shows every pixel that is not wholly transparent as opaque,
    and a soft shadow would come out as a black band."""
    inner_w, inner_h = width - 2 * shadow, height - 2 * shadow
    inner = picture(inner_w, inner_h)

    def outside(x, y, w, h, r):
        """How far (x, y) lies outside a rectangle of w x h with corners of radius r (0 inside)."""
        cx = min(max(x, r), w - 1 - r)
        cy = min(max(y, r), h - 1 - r)
        return max(0.0, ((x - cx) ** 2 + (y - cy) ** 2) ** 0.5 - r)

    rows = []
    for y in range(height):
        row = []
        for x in range(width):
            ix, iy = x - shadow, y - shadow
            if 0 <= ix < inner_w and 0 <= iy < inner_h and outside(ix, iy, inner_w, inner_h, radius) == 0:
                row.append(inner[iy][ix] + (255,))
            else:
                # The shadow, a little below the picture.
                d = outside(ix, iy - 4, inner_w, inner_h, radius)
                row.append((0, 0, 0, int(110 * max(0.0, 1 - d / shadow) ** 2) if shadow else 0))
        rows.append(row)
    return rows


def png_rgba(rows):
    height, width = len(rows), len(rows[0])
    raw = b"".join(b"\0" + b"".join(bytes(p) for p in row) for row in rows)

    def chunk(kind, body):
        return struct.pack(">I", len(body)) + kind + body + struct.pack(">I", zlib.crc32(kind + body))

    return (b"\x89PNG\r\n\x1a\n" + chunk(b"IHDR", struct.pack(">IIBBBBB", width, height, 8, 6, 0, 0, 0))
            + chunk(b"IDAT", zlib.compress(raw, 9)) + chunk(b"IEND", b""))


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


def crop(rows, rect, margin=24):
    left, top = max(0, rect[0] - margin), max(0, rect[1] - margin)
    right, bottom = min(len(rows[0]), rect[2] + margin), min(len(rows), rect[3] + margin)
    return [row[left:right] for row in rows[top:bottom]]


def union(*rects):
    return [min(r[0] for r in rects), min(r[1] for r in rects), max(r[2] for r in rects), max(r[3] for r in rects)]


def rect_of(line):
    return [int(v) for v in windowed_test.fields(line)["rect"].split(",")]


def side_by_side(left, right, gap=56):
    """Two pictures of the same height with an arrow between them."""
    height = len(left)
    background, arrow = (250, 250, 250), (90, 90, 90)
    middle = height // 2
    between = []
    for y in range(height):
        row = [background] * gap
        distance = abs(y - middle)
        for x in range(12, gap - 12):
            # A shaft, and a head that narrows toward the right.
            if (distance <= 2 and x < gap - 24) or (x >= gap - 24 and distance <= (gap - 12 - x)):
                row[x] = arrow
        between.append(row)
    return [left[y] + between[y] + right[y] for y in range(height)]


def lay_out(folder, splash, control, params=None):
    """Viewer.exe (the x64 tandemw.exe) with its settings, the splash bitmap's
    rows and a private runtime whose VM library is the double, told control."""
    program = os.path.join(folder, "Viewer.exe")
    subprocess.run(["cp", os.path.join(winrun.dist("x64"), "tandemw.exe"), program], check=True)
    with open(os.path.join(folder, "Viewer.ini"), "w", newline="") as f:
        f.write(windowed_test.ini(splash="splash.bmp", shadow="true", params=params))
    with open(os.path.join(folder, "splash.bmp"), "wb") as f:
        f.write(bmp(splash))
    runtime = os.path.join(folder, "jre", "bin")
    os.makedirs(os.path.join(runtime, "client"))
    open(os.path.join(runtime, "java.dll"), "wb").close()
    subprocess.run(["cp", os.path.join(winrun.testbin("x64"), "jvm.dll"), os.path.join(runtime, "client")], check=True)
    with open(os.path.join(runtime, "client", "jvm.control"), "w") as f:
        f.write(control)
    return program


def box_picture(driver, folder, scratch):
    # The splash screen shows once a runtime is found; this one's VM refuses
    # an option.
    program = lay_out(folder, picture(), "create-fails-saying\r\nsays=Unrecognized option: -Xfoo\r\n", "-Xfoo")
    command = b'"' + winrun.windows_path(program).encode("latin-1") + b'"'
    screen_file = os.path.join(scratch, "screen.bmp")
    # The driver saves the screen as Windows draws it, a second after the
    # box appeared, so that both windows are painted.
    lines = subprocess.run([winrun.WINE64, driver, "run", "60000", command.hex(), "1000",
                            winrun.windows_path(screen_file)], cwd=folder, stdout=subprocess.PIPE,
                           text=True, check=True, timeout=120).stdout.splitlines()
    splash = [rect_of(l) for l in lines if l.startswith("splash ") and " visible=1 " in l]
    box = [rect_of(l) for l in lines if l.startswith("box ")]
    if not splash or not box or "screen saved" not in [l.strip() for l in lines]:
        sys.exit("screenshot: no splash window, no box or no screen:\n" + "\n".join(lines))
    return crop(bmp_rows(screen_file), union(splash[-1], box[0]))


def gives_way_picture(driver, folder, scratch):
    # main waits with the splash screen up, then shows its window for a while.
    program = lay_out(folder, picture(400, 240), "main-wait=4000\r\nmain-window=4000\r\n")
    command = b'"' + winrun.windows_path(program).encode("latin-1") + b'"'
    shots = [os.path.join(scratch, "splash.bmp"), os.path.join(scratch, "window.bmp")]

    def shoot(index):
        time.sleep(0.8)  # let the window paint
        subprocess.run([winrun.WINE64, driver, "screen", winrun.windows_path(shots[index])], check=True, timeout=60)

    run = subprocess.Popen([winrun.WINE64, driver, "run", "60000", command.hex()], cwd=folder,
                           stdout=subprocess.PIPE, text=True)
    lines, splash, window, taken = [], None, None, 0
    for line in run.stdout:
        line = line.rstrip("\r\n")
        lines.append(line)
        if line.startswith("splash ") and " visible=1 " in line and taken == 0:
            splash = rect_of(line)
            shoot(0)
            taken = 1
        elif line.startswith("window ") and window is None:
            window = rect_of(line)
        elif line == "gone splash" and taken == 1 and window:
            shoot(1)
            taken = 2
    run.wait(timeout=60)
    if taken != 2 or "exit 0" not in lines:
        sys.exit("screenshot: the splash screen did not give way to a window:\n" + "\n".join(lines))
    area = union(splash, window)
    return side_by_side(crop(bmp_rows(shots[0]), area), crop(bmp_rows(shots[1]), area))


def png_picture(driver, folder, scratch):
    """The PNG splash screen at 96 DPI and at 144 DPI (150 %), side by side,
    each over the same patterned backdrop, which its soft edge lets through."""
    shots = []
    for dpi in (96, 144):
        winrun.import_registry("REGEDIT4\n\n[HKEY_CURRENT_USER\\Control Panel\\Desktop]\n"
                               "\"LogPixels\"=dword:%08x\n" % dpi, scratch)
        run_folder = os.path.join(folder, str(dpi))
        os.makedirs(run_folder)
        program = os.path.join(run_folder, "Viewer.exe")
        subprocess.run(["cp", os.path.join(winrun.dist("x64"), "tandemw.exe"), program], check=True)
        with open(os.path.join(run_folder, "Viewer.ini"), "w", newline="") as f:
            f.write(windowed_test.ini(splash="splash.png"))
        with open(os.path.join(run_folder, "splash.png"), "wb") as f:
            f.write(png_rgba(translucent()))
        runtime = os.path.join(run_folder, "jre", "bin")
        os.makedirs(os.path.join(runtime, "client"))
        open(os.path.join(runtime, "java.dll"), "wb").close()
        subprocess.run(["cp", os.path.join(winrun.testbin("x64"), "jvm.dll"), os.path.join(runtime, "client")],
                       check=True)
        with open(os.path.join(runtime, "client", "jvm.control"), "w") as f:
            f.write("main-wait=3000\r\n")
        command = b'"' + winrun.windows_path(program).encode("latin-1") + b'"'
        shot = os.path.join(scratch, "png%d.bmp" % dpi)
        behind = subprocess.Popen([winrun.WINE64, driver, "backdrop", "10000"], stdout=subprocess.PIPE, text=True)
        behind.stdout.readline()
        time.sleep(1)
        run = subprocess.Popen([winrun.WINE64, driver, "run", "60000", command.hex()], cwd=run_folder,
                               stdout=subprocess.PIPE, text=True)
        lines, splash = [], None
        for line in run.stdout:
            line = line.rstrip("\r\n")
            lines.append(line)
            if line.startswith("splash ") and " visible=1 " in line and splash is None:
                splash = rect_of(line)
                time.sleep(0.8)
                subprocess.run([winrun.WINE64, driver, "screen", winrun.windows_path(shot)], check=True, timeout=60)
        run.wait(timeout=60)
        behind.kill()
        behind.wait()
        if splash is None:
            sys.exit("screenshot: no PNG splash screen at %d DPI:\n" % dpi + "\n".join(lines))
        shots.append(crop(bmp_rows(shot), splash, margin=16))
    # Both on one backdrop, the smaller one centred in height.
    height = max(len(s) for s in shots)
    backdrop = (236, 236, 236)
    padded = []
    for shot in shots:
        top = (height - len(shot)) // 2
        blank = [backdrop] * len(shot[0])
        padded.append([blank] * top + shot + [blank] * (height - len(shot) - top))
    return side_by_side(*padded)


PICTURES = {"box": ("tandemw.png", box_picture), "gives-way": ("tandemw-gives-way.png", gives_way_picture),
            "png": ("tandemw-png-splash.png", png_picture)}


def main():
    names = sys.argv[1:] or sorted(PICTURES)
    driver = os.path.join(winrun.testbin("x64"), "windowed_driver.exe")
    with tempfile.TemporaryDirectory() as scratch:
        winrun.import_registry("REGEDIT4\n\n[HKEY_CURRENT_USER\\Software\\Wine\\X11 Driver]\n"
                               "\"Managed\"=\"N\"\n", scratch)
    for name in names:
        file_name, make = PICTURES[name]
        target = os.path.join(HERE, "..", "..", "docs", file_name)
        with tempfile.TemporaryDirectory() as folder, tempfile.TemporaryDirectory() as scratch:
            png(make(driver, folder, scratch), target)
        print("wrote", os.path.abspath(target))


if __name__ == "__main__":
    main()

"""End-to-end table for the windowed launcher, run under Wine on one build.

    windowed_test.py ARCH [CASE-NAME-SUBSTRING]

Each case lays out a scratch folder (the launcher renamed App.exe, its
settings, splash bitmaps, a private runtime whose jvm.dll is the splash probe
in front of the VM double), starts the launcher through the windowed driver,
which reads every box and the splash window, probes the splash window from
outside and presses OK, and compares what it read, the full 32-bit exit code,
and what the probe and the double recorded.
Needs a display (run-arch.sh --x). Prints "N passed, N failed". The
program's icon, version block and manifest are checked in tests/resources.
"""
import os
import re
import shutil
import struct
import subprocess
import sys
import tempfile
import time
import zlib

sys.path.insert(0, os.path.join(os.path.dirname(__file__), "..", "e2e"))
import winrun  # noqa: E402

FAILED = 0xFFFFFFFF
DOUBLE = object()  # a copy of the VM double jvm.dll
PROBE = object()   # a copy of the splash probe, in front of the double
PROBED = object()   # a splash window too short-lived to read from outside: the probe reports it
WS_POPUP, WS_VISIBLE, WS_DISABLED, WS_CLIPSIBLINGS = 0x80000000, 0x10000000, 0x08000000, 0x04000000
SHADOW_CLASS, PLAIN_CLASS = 0x20808, 0x808


# ---------------------------------------------------------------- launches

def bitmap(width, height, rows=None):
    """A 24-bit BMP file of that size; with rows, only that many rows of pixels follow its headers."""
    stride = (width * 3 + 3) & ~3
    row = bytes((x * 5) & 0xFF for x in range(width * 3)) + b"\0" * (stride - width * 3)
    pixels = row * (height if rows is None else rows)
    header = struct.pack("<IiiHHIIiiII", 40, width, height, 1, 24, 0, 0 if rows else len(pixels), 2835, 2835, 0, 0)
    return b"BM" + struct.pack("<IHHI", 14 + 40 + len(pixels), 0, 0, 54) + header + pixels


def png(width, height):
    """A PNG file of that size, grey."""
    def chunk(kind, data):
        return struct.pack(">I", len(data)) + kind + data + struct.pack(">I", zlib.crc32(kind + data))
    rows = b"".join(b"\0" + b"\x80" * width for _ in range(height))
    return (b"\x89PNG\r\n\x1a\n" + chunk(b"IHDR", struct.pack(">IIBBBBB", width, height, 8, 0, 0, 0, 0))
            + chunk(b"IDAT", zlib.compress(rows)) + chunk(b"IEND", b""))


def ini(class_path="app.jar", main="com.example.App", splash=None, shadow=None, error_log=None, params=None,
        working=None):
    lines = []
    if class_path is not None:
        lines += ["[Class Path]", "Class Path=" + class_path]
    lines.append("[Java Runtime Environment]")
    if main is not None:
        lines.append("Main Class=" + main)
    if params is not None:
        lines.append("Virtual Machine Parameters=" + params)
    if error_log is not None:
        lines.append("Error Log=" + error_log)
    if working is not None:
        lines.append("Working Directory=" + working)
    if splash is not None or shadow is not None:
        lines.append("[Display]")
        if splash is not None:
            lines.append("Splash Screen=" + splash)
        if shadow is not None:
            lines.append("Splash Screen Shadow=" + shadow)
    return "\r\n".join(lines) + "\r\n"


def half(difference):
    """Half of a signed difference, truncated toward zero."""
    return -((-difference) // 2) if difference < 0 else difference // 2


class Case:
    def __init__(self, name, settings=None, files=None, args=b"", program="App.exe", cwd="",
                 boxes=(), splash=None, code=FAILED, control=None, log=None, probe=None, probes=0, after=None,
                 gives_way=None, env=None, short=None, dpi=None, screen_dpi=96, trace=None):
        self.name = name
        self.settings = settings    # text of the settings file beside the program (winrun.Utf16: saved so)
        self.files = files or {}    # path in the case folder: bytes, DOUBLE, PROBE, or (cx, cy) -> bytes
        self.args = args            # the raw command line after the program
        self.program = program      # relative path of the launcher copy
        self.cwd = cwd              # relative current folder of the process
        self.boxes = boxes          # each box in order: APP_BOX, or the launcher's (message, owner[, log])
                                    # with owner "splash" or "none", and the double's last log line
                                    # when the box appeared
        self.splash = splash        # None: no splash window; PROBED: the probe's lines tell;
                                    # else (size (cx, cy) -> (w, h), class style)
        self.code = code
        self.control = control      # jvm.control for the double
        self.log = log              # the double's expected log
        self.probe = probe          # the probe's expected lines
        self.probes = probes        # how often the driver must at least have probed the splash window
        self.after = after or {}    # path in the case folder: its bytes once the program ended, or None: no file
        self.trace = trace          # lines the launcher's trace holds in this order (times left out)
        self.gives_way = gives_way  # the most milliseconds from the application's window to the splash's
                                    # end ("window splash=none after N ms" in the double's log), with Wine
                                    # handing windows that take the focus to a window manager, as it does
                                    # unless told otherwise; None: windows are not handed to one
        self.env = env or {}        # environment variables for the launcher ({dir} is the case folder)
        self.short = short          # a path in the case folder whose short form {short} stands for
        self.dpi = dpi              # the trace's lines on the DPI awareness, exactly; None: not traced
        self.screen_dpi = screen_dpi  # the screen's DPI (Wine's LogPixels) for the case


NO_CLASS_PATH = b"Java Class Path was not specified in INI file."
APP_BOX = object()  # the box that the double's main shows (main-box)


def unloadable(folder=""):
    """A private runtime whose VM library cannot be loaded: the launch fails once the splash screen shows."""
    return {folder + "jre/bin/java.dll": b"", folder + "jre/bin/client/jvm.dll": b""}


def unloadable_box(owner="splash", folder=""):
    library = (folder + "jre/bin/client/jvm.dll").replace("/", "\\")
    return (b"Failed to load Java VM library: {dir}\\" + library.encode() + b" (errno = 193).\n", owner)


SMALL = {"s.bmp": bitmap(40, 30)}
SPLASHED = dict(unloadable(), **SMALL)
HELD = unloadable_box()


def splash_settings(shadow="true", name="s.bmp"):
    return ini(splash=name, shadow=shadow)


def shown(style=SHADOW_CLASS, size=(40, 30), exstyle=0x88):
    return (size if callable(size) else (lambda cx, cy: size), style, exstyle)


LAYERED = 0x80088  # topmost, tool window, layered


def png_rgba(width, height):
    """A PNG file with alpha of that size: opaque in the middle, fading to transparent at the edges."""
    def chunk(kind, data):
        return struct.pack(">I", len(data)) + kind + data + struct.pack(">I", zlib.crc32(kind + data))
    rows = b""
    for y in range(height):
        row = b"\0"
        for x in range(width):
            edge = min(x, y, width - 1 - x, height - 1 - y)
            row += bytes((30, 90, 160, min(255, 40 + edge * 40)))
        rows += row
    return (b"\x89PNG\r\n\x1a\n" + chunk(b"IHDR", struct.pack(">IIBBBBB", width, height, 8, 6, 0, 0, 0))
            + chunk(b"IDAT", zlib.compress(rows)) + chunk(b"IEND", b""))


def with_runtime(files=None):
    runtime = {"jre/bin/java.dll": b"", "jre/bin/client/jvm.dll": PROBE, "jre/bin/client/double/jvm.dll": DOUBLE}
    runtime.update(files or {})
    return runtime


def launched(args=(), main=(), options=()):
    """The double's log of a whole launch; main: what main logged; options: those after the class path."""
    log = ["load {dir}\\jre\\bin\\client\\double\\jvm.dll",
           "create version=65538 options=%d ignoreUnrecognized=0" % (1 + len(options)),
           "option -Djava.class.path=app.jar"] + ["option " + o for o in options] + ["findclass com/example/App",
           "getstaticmethod main ([Ljava/lang/String;)V", "main %d" % len(args)]
    return log + ["arg %d %s" % (i, a) for i, a in enumerate(args)] + list(main) + ["detach", "destroy"]


CASES = [
    # Boxes before and under the splash screen.
    Case("no settings: unowned box, no splash", boxes=[(b"INI file {dir}\\App.ini was not found.", "none")]),
    # The splash screen shows once the runtime is found, in the DPI awareness
    # that the runtime's version asks for.
    Case("a settings failure: before the splash, unowned box", settings=ini(class_path=None, splash="s.bmp"),
         files=SPLASHED, boxes=[(NO_CLASS_PATH, "none")]),
    Case("a failure once the runtime is found: under the splash, box owned by it", settings=splash_settings(),
         files=SPLASHED, boxes=[HELD], splash=shown()),
    Case("a failure after the VM library is loaded: owned by the splash, splash shown during creation",
         settings=ini(splash="s.bmp"), files=with_runtime(SMALL), control="create-fails",
         boxes=[(b"JNI exception: failed to create the Java VM.\n", "splash")], splash=shown(PLAIN_CLASS),
         log=launched()[:3], probe=["create splash=visible"]),

    # The switch: exact whole arguments only, and it still reaches main.
    Case("-nosplash: no splash, unowned box", settings=splash_settings(), files=SPLASHED, args=b"-nosplash",
         boxes=[unloadable_box("none")]),
    Case("/nosplash among other arguments", settings=splash_settings(), files=SPLASHED, args=b"a /nosplash b",
         boxes=[unloadable_box("none")]),
    Case("-NOSPLASH is no switch", settings=splash_settings(), files=SPLASHED, args=b"-NOSPLASH",
         boxes=[HELD], splash=shown()),
    Case("-nosplashx is no switch", settings=splash_settings(), files=SPLASHED, args=b"-nosplashx",
         boxes=[HELD], splash=shown()),
    Case("the switch is passed to main", settings=ini(splash="s.bmp"), files=with_runtime(SMALL),
         args=b"-nosplash x", code=0, log=launched(("-nosplash", "x")),
         probe=["create splash=none", "destroy splash=none"]),

    # The shadow: "true" exactly.
    Case("shadow True", settings=splash_settings("True"), files=SPLASHED, boxes=[HELD],
         splash=shown(PLAIN_CLASS)),
    Case("shadow 1", settings=splash_settings("1"), files=SPLASHED, boxes=[HELD],
         splash=shown(PLAIN_CLASS)),
    Case("shadow empty", settings=splash_settings(""), files=SPLASHED, boxes=[HELD],
         splash=shown(PLAIN_CLASS)),

    # Placement.
    Case("larger than the screen: negative, truncated toward zero", settings=splash_settings(),
         files={**unloadable(), "s.bmp": lambda cx, cy: bitmap(cx + 3, cy + 3)}, boxes=[HELD],
         splash=shown(size=lambda cx, cy: (cx + 3, cy + 3))),
    Case("odd differences drop the half pixel", settings=splash_settings(),
         files={**unloadable(), "s.bmp": lambda cx, cy: bitmap(cx - 723, cy - 7)}, boxes=[HELD],
         splash=shown(size=lambda cx, cy: (cx - 723, cy - 7))),

    # The bitmap file.
    Case("a relative name is taken from the current folder", program="app/App.exe", cwd="work",
         settings=splash_settings(name="pics\\s.bmp"), files={**unloadable("app/"), "work/pics/s.bmp": bitmap(40, 30)},
         boxes=[unloadable_box(folder="app/")], splash=shown()),
    Case("%EXEDIR% names the program's folder from any current folder", program="app/App.exe", cwd="work",
         settings=splash_settings(name="%EXEDIR%\\s.bmp"), files={**unloadable("app/"), "app/s.bmp": bitmap(40, 30)},
         boxes=[unloadable_box(folder="app/")], splash=shown(),
         trace=["Splash Screen: %EXEDIR%\\s.bmp", "splash screen file: {dir}\\app\\s.bmp", "splash screen shown"]),
    # The image loader searches for a relative name: the program's folder first.
    Case("a relative name is also found in the program's folder", program="app/App.exe", cwd="work",
         settings=splash_settings(name="pics\\s.bmp"), files={**unloadable("app/"), "app/pics/s.bmp": bitmap(40, 30)},
         boxes=[unloadable_box(folder="app/")], splash=shown()),
    # The working folder is the current one before the bitmap is looked for.
    Case("Working Directory: a relative name is found in it", program="app/App.exe", cwd="work",
         settings=ini(splash="pics\\s.bmp", working="%EXEDIR%\\..\\data"),
         files={**unloadable("app/"), "data/pics/s.bmp": bitmap(40, 30), "work/x": b""},
         boxes=[unloadable_box(folder="app/")], splash=shown(PLAIN_CLASS)),
    Case("Working Directory: a folder that is not there is told, before any splash", program="app/App.exe",
         settings=ini(splash="%EXEDIR%\\s.bmp", working="%EXEDIR%\\gone"), files={"app/s.bmp": bitmap(40, 30)},
         boxes=[(b"Working Directory {dir}\\app\\gone in INI file was not found.", "none")]),
    Case("a missing bitmap: no window, unowned box", settings=splash_settings(name="none.bmp"),
         files=unloadable(), boxes=[unloadable_box("none")],
         trace=["Splash Screen: none.bmp", "splash screen file: none.bmp", "splash screen not shown: no such file: none.bmp"]),
    Case("a file that is no bitmap: no window, unowned box", settings=splash_settings(),
         files={**unloadable(), "s.bmp": b"BM but not really a bitmap\r\n"}, boxes=[unloadable_box("none")],
         trace=["Splash Screen: s.bmp", "splash screen not shown: not a whole BMP file: s.bmp"]),

    # Broken bitmaps: no splash screen, and the launch goes on to main.
    Case("a bitmap of zero bytes", settings=ini(splash="s.bmp"), files=with_runtime({"s.bmp": b""}), code=0,
         log=launched(), probe=["create splash=none", "destroy splash=none"]),
    Case("a bitmap that declares 100000 x 100000 pixels", settings=ini(splash="s.bmp"),
         files=with_runtime({"s.bmp": bitmap(100000, 100000, rows=1)}), code=0, log=launched(),
         probe=["create splash=none", "destroy splash=none"]),
    # The system's image loader trusts the headers and reads past the end of the file.
    Case("a 320 x 240 bitmap cut short after 600 bytes", settings=ini(splash="s.bmp"),
         files=with_runtime({"s.bmp": bitmap(320, 240)[:600]}), code=0, log=launched(),
         probe=["create splash=none", "destroy splash=none"]),
    # Whatever its headers say, a file over 64 MB is not read.
    Case("a bitmap of 64 MB and a byte whose headers promise 40 x 30", settings=ini(splash="s.bmp"),
         files=with_runtime({"s.bmp": lambda cx, cy: bitmap(40, 30).ljust((64 << 20) + 1, b"\0")}), code=0,
         log=launched(), probe=["create splash=none", "destroy splash=none"]),
    Case("a PNG file named .bmp", settings=ini(splash="s.bmp"), files=with_runtime({"s.bmp": png(40, 30)}), code=0,
         log=launched(), probe=["create splash=none", "destroy splash=none"]),
    Case("a folder named like the bitmap", settings=ini(splash="s.bmp"), files=with_runtime({"s.bmp/s.bmp": SMALL["s.bmp"]}),
         code=0, log=launched(), probe=["create splash=none", "destroy splash=none"]),

    # A whole launch.
    Case("a launch: splash during creation, gone before the VM ends, exit 0", settings=ini(splash="s.bmp"),
         files=with_runtime(SMALL), args=b"a b", code=0, log=launched(("a", "b")), splash=PROBED,
         probe=["create splash=visible", "destroy splash=none"]),
    Case("no main method, exception pending: described, then told in a box", settings=ini(splash="s.bmp"),
         files=with_runtime(SMALL), control="no-main",
         boxes=[(b"No main method found in specified class.\n", "splash", "describe")], splash=shown(PLAIN_CLASS),
         log=launched()[:5] + ["describe", "detach", "destroy"]),

    # main runs on a thread of its own, as under java: outside the first
    # thread's COM apartment (single-threaded), so that a library that needs
    # a multithreaded one gets it, and with the stack that -Xss asks for.
    Case("main's thread: in no COM apartment, with the stack of -Xss16m, under the splash",
         settings=ini(splash="s.bmp", params="-Xss16m"), files=with_runtime(SMALL),
         control="main-apartment\r\nmain-stack", code=0, splash=PROBED,
         log=launched(main=["stack 16777216", "apartment none"], options=["-Xss16m"]),
         probe=["create splash=visible", "destroy splash=none"]),

    # Applications that do not return from main at once. The double logs the
    # splash window's state as the launcher's own process sees it. The screen
    # has no window manager: Wine waits two seconds for one whenever it hides
    # a window that it handed to one.
    Case("main shows a window: the splash gives way within 200 ms", settings=ini(splash="s.bmp"),
         files=with_runtime(SMALL), control="main-window=3000", code=0, splash=PROBED, gives_way=200,
         log=launched(main=["main splash=visible", "window splash=none"]),
         probe=["create splash=visible", "destroy splash=none"]),
    Case("main shows a box: the splash gives way, the box is never behind it", settings=ini(splash="s.bmp"),
         files=with_runtime(SMALL), control="main-box", code=0, boxes=[APP_BOX], splash=PROBED,
         log=launched(main=["main splash=visible", "box 1"]), probe=["create splash=visible", "destroy splash=none"]),
    Case("main waits without a window: the splash stays, answers and repaints", settings=ini(splash="s.bmp"),
         files=with_runtime(SMALL), control="main-wait=2000", code=0, splash=shown(PLAIN_CLASS), probes=4,
         log=launched(main=["main splash=visible", "wait splash=visible"]),
         probe=["create splash=visible", "destroy splash=none"]),
    Case("a window while the VM starts: the splash gives way within 200 ms, a later box stands alone",
         settings=ini(splash="s.bmp"), files=with_runtime(dict(SMALL, **{"app.jar": b""})),
         control="create-window=3000\r\nno-class",
         gives_way=200,
         boxes=[(b"Could not find the main class com/example/App.\n", "none")], splash=PROBED,
         log=launched()[:3] + ["window splash=none", "findclass com/example/App", "describe", "detach", "destroy"],
         probe=["create splash=visible", "destroy splash=none"]),
]


def driver(arch, *arguments, cwd=None, timeout=180, env=None):
    """What the driver printed; the program it starts inherits winrun.environment(env)."""
    command = [winrun.WINE64, os.path.join(winrun.testbin("x64"), "windowed_driver.exe")] + list(arguments)
    # On a busy machine Wine now and then fails to start a process at all
    # (as winrun.run says): the driver never ran and printed nothing, and a
    # second start settles it.
    for attempt in range(3):
        done = subprocess.run(command, cwd=cwd, stdout=subprocess.PIPE, stderr=subprocess.PIPE,
                              env=winrun.environment(env), timeout=timeout)
        if done.returncode == 0 or done.stdout:
            break
        sys.stderr.write("windowed_test: driver failed (%d) before it printed anything: %s; starting it again\n"
                         % (done.returncode, done.stderr.decode("latin-1", "replace").strip()))
    if done.returncode != 0:
        raise RuntimeError("driver failed (%d): %s" % (done.returncode, done.stderr.decode("latin-1", "replace")))
    return done.stdout.decode("latin-1").replace("\r", "").splitlines()


# What the VM says, and how it ends, reach the user of the windowed program,
# which has no standard output or error: in its box, and in its error log.
FAILED_TO_CREATE = b"JNI exception: failed to create the Java VM.\n"
HEAP = b"Could not reserve enough space for 3145728KB object heap\n"
THROWN = (b"Exception in main: java.lang.RuntimeException: thrown by the double\n" +
          b"".join(b"    at com.example.App.step%d(App.java:%d)\n" % (i, i + 1) for i in range(10)) + b"    ...\n")
DESCRIBED = b"double: exception described\n"
PRINTED = b"printed by main\nprinted by main on System.err\n"


# Folder names that code page 1252 cannot hold.
LUKASZ, DMITRY = "\u0141ukasz \u03a9mega", "\u0414\u043c\u0438\u0442\u0440\u0438\u0439"
LOCAL = DMITRY + "/AppData/Local"


def logged_to(error_log="%EXEDIR%\\logs\\app.log", params=None):
    return ini(error_log=error_log, params=params)


class Header:
    """The header line of a run in the error log: any date, time and process id."""
    def __init__(self, runtime="{dir}\\jre\\", version=None):
        self.runtime, self.version = runtime, version

    def pattern(self, place):
        text = rb"---- \d{4}-\d\d-\d\d \d\d:\d\d:\d\d, " + re.escape(place + b"\\App.exe") + rb", process \d+"
        if self.runtime:
            text += b", runtime " + re.escape(self.runtime.encode().replace(b"{dir}", place))
            if self.version:
                text += re.escape(b" (%s)" % self.version.encode())
        return text + b"\r\n"


HEADER = Header()


class Logged:
    """An error log's expected bytes: literal parts ({dir} the case folder) and Header lines."""
    def __init__(self, *parts):
        self.parts = parts

    def matches(self, got, place):
        pattern = b"".join(p.pattern(place) if isinstance(p, Header) else re.escape(p.replace(b"{dir}", place))
                           for p in self.parts)
        return got is not None and re.fullmatch(pattern, got, re.S) is not None


def lines(text):
    """A box's text as the error log holds it: CR LF line ends."""
    return text.replace(b"\n", b"\r\n")


SEE_LOG = b"\nSee {dir}\\logs\\app.log.\n"
LONG = bytes(ord(" ") if i % 50 == 49 else ord("a") + i % 26 for i in range(5000))
FATAL = b"The Java VM ended with a fatal error.\n"


CASES += [
    Case("the VM refuses an option: its words in the box", settings=ini(), files=with_runtime(),
         control="create-fails-saying\r\nsays=Unrecognized option: -Xfoo",
         boxes=[(FAILED_TO_CREATE + b"\nUnrecognized option: -Xfoo\n", "none")], log=launched()[:3]),
    Case("the VM gives up its start through its abort hook: its words, its exit code", settings=ini(),
         files=with_runtime(), control="create-aborts\r\nsays=Error occurred during initialization of VM",
         boxes=[(FAILED_TO_CREATE + b"\nError occurred during initialization of VM\n" + HEAP, "none")],
         code=1, log=launched()[:3]),
    Case("the VM ends the process while it starts: a box, the VM's exit code", settings=ini(), files=with_runtime(),
         control="create-exits=2\r\nsays=Error: the VM ends here",
         boxes=[(FAILED_TO_CREATE + b"\nError: the VM ends here\n", "none")], code=2, log=launched()[:3]),
    # A Java agent's premain may end the program while the VM starts.
    Case("the VM ends the process with 0 while it starts: no box, exit code 0", settings=ini(),
         files=with_runtime(), control="create-exits=0", code=0, log=launched()[:3]),
    Case("System.exit once main runs: no box, its exit code", settings=ini(), files=with_runtime(),
         control="main-exits=3", code=3, log=launched()[:-2]),
    Case("a fatal error once main runs: the VM's last words in a box", settings=ini(), files=with_runtime(),
         control="main-aborts\r\nsays=# A fatal error has been detected|# hs_err_pid42.log",
         boxes=[(b"The Java VM ended with a fatal error.\n\n# A fatal error has been detected\n"
                 b"# hs_err_pid42.log\n" + HEAP, "none")], code=1, log=launched()[:-2]),
    Case("main throws: a box with the exception and ten frames, exit code 0", settings=ini(), files=with_runtime(),
         control="main-throws", boxes=[(THROWN, "none", "main 0")], code=0,
         log=launched()[:-2] + ["detach", "uncaught", "destroy"]),
    Case("main throws an exception whose toString throws: the box says what it can", settings=ini(),
         files=with_runtime(), control="main-throws\r\nto-string-throws",
         boxes=[(b"Exception in main: \n", "none")], code=0, log=launched()[:-2] + ["detach", "uncaught", "destroy"]),
    # The error log: what Java writes, the VM's description of main's
    # exception, and the box says where.
    Case("error log: Java's output and the exception, the box names the log", settings=logged_to(),
         files=with_runtime(), control="main-prints\r\nmain-throws",
         boxes=[(THROWN + SEE_LOG, "none")], code=0,
         after={"logs/app.log": Logged(HEADER, PRINTED, lines(THROWN), DESCRIBED)}),
    Case("error log: appended to, never truncated", settings=logged_to(),
         files=with_runtime({"logs/app.log": b"earlier\n"}), control="main-prints", code=0,
         after={"logs/app.log": Logged(b"earlier\n", HEADER, PRINTED)}),
    Case("error log: the VM's words when it fails to start", settings=logged_to(), files=with_runtime(),
         control="create-fails-saying\r\nsays=Unrecognized option: -Xfoo",
         boxes=[(FAILED_TO_CREATE + b"\nUnrecognized option: -Xfoo\n" + SEE_LOG, "none")],
         after={"logs/app.log": Logged(HEADER, b"Unrecognized option: -Xfoo\n",
                                       lines(FAILED_TO_CREATE + b"\nUnrecognized option: -Xfoo\n"))}),
    # A box that names the log never names an empty or a removed one: the
    # box is in the log too, after the run's header.
    Case("error log: a VM that fails without a word: the header with the runtime's version, and the box",
         settings=logged_to(), files=with_runtime({"jre/release": b'IMPLEMENTOR="x"\nJAVA_VERSION="17.0.9"\n'}),
         control="create-fails", boxes=[(FAILED_TO_CREATE + SEE_LOG, "none")],
         after={"logs/app.log": Logged(Header(version="17.0.9"), lines(FAILED_TO_CREATE))}),
    Case("error log: a box before a runtime is found: the header without one", settings=logged_to(),
         boxes=[(b"Java Runtime Environment (JRE) not found. Please download and install JRE (latest version) "
                 b"from: \nhttps://adoptium.net/" + SEE_LOG, "none")],
         after={"logs/app.log": Logged(Header(runtime=None), b"Java Runtime Environment (JRE) not found. Please "
                                       b"download and install JRE (latest version) from: \r\nhttps://adoptium.net/\r\n")}),
    Case("error log: a missing main class's box names the log", settings=logged_to(),
         files=with_runtime({"app.jar": b""}),
         control="no-class", boxes=[(b"Could not find the main class com/example/App.\n" + SEE_LOG, "none")],
         after={"logs/app.log": Logged(HEADER, DESCRIBED, b"Could not find the main class com/example/App.\r\n")}),
    Case("error log: a message of 5,000 bytes is kept whole, the box shows its start", settings=logged_to(),
         files=with_runtime(), control="create-fails-saying\r\nsays-long=5000\r\nsays=then more",
         boxes=[(FAILED_TO_CREATE + b"\n" + LONG[:1500] + b"\n" + SEE_LOG, "none")],
         after={"logs/app.log": Logged(HEADER, LONG + b"\nthen more\n",
                                       lines(FAILED_TO_CREATE + b"\n" + LONG[:1500] + b"\n"))}),
    # HotSpot names its crash report on its C runtime's standard output, not
    # through the hook: the box names it, and the banner reaches the log.
    Case("error log: a fatal error: the box names the crash report that -XX:ErrorFile asks for",
         settings=logged_to(params="-XX:ErrorFile=%EXEDIR%\\crash.log"), files=with_runtime(),
         control="main-aborts\r\ncrash-report\r\nsays=# A fatal error has been detected",
         boxes=[(FATAL + b"Its crash report: {dir}\\crash.log\n\n# the double's crash report\n"
                 b"\n# A fatal error has been detected\n" + HEAP + SEE_LOG, "none")], code=1,
         after={"crash.log": b"# the double's crash report\n",
                "logs/app.log": Logged(HEADER, b"# A fatal error has been detected\n"
                                       b"# An error report file with more information is saved as:\n"
                                       b"# {dir}\\crash.log\n" + HEAP,
                                       lines(FATAL + b"Its crash report: {dir}\\crash.log\n\n"
                                             b"# the double's crash report\n\n"
                                             b"# A fatal error has been detected\n" + HEAP))}),
    Case("error log: nothing written to a log that was there: left as it was", settings=logged_to(),
         files=with_runtime({"logs/app.log": b"earlier\n"}), code=0, after={"logs/app.log": b"earlier\n"}),
    Case("error log: nothing written, no file", settings=logged_to(), files=with_runtime(), code=0,
         after={"logs/app.log": None}),
    # It writes nothing that the user did not ask for: the folders that it
    # made for the log go with it. (The table leaves the log's own folder
    # out of its check of the case folder, not the one above it.)
    Case("error log: nothing written, no file and no folder made for it",
         settings=logged_to("%EXEDIR%\\logs\\today\\app.log"), files=with_runtime(), code=0,
         after={"logs/today/app.log": None}),
    Case("error log: nothing written before System.exit, no file", settings=logged_to(), files=with_runtime(),
         control="main-exits=3", code=3, after={"logs/app.log": None}),
    Case("error log: a relative path starts in the Working Directory", files=with_runtime({"data/x": b""}),
         settings=ini(error_log="logs\\app.log", working="%EXEDIR%\\data"), control="main-prints", code=0,
         after={"data/logs/app.log": Logged(HEADER, PRINTED), "logs/app.log": None}),
    Case("error log: a folder that cannot be made, the launch goes on", settings=logged_to("%EXEDIR%\\blocker\\app.log"),
         files=with_runtime({"blocker": b"a file, not a folder"}), control="main-prints", code=0, log=launched()),

    # Folders that the code page cannot hold are named by their short form;
    # a log that none names is no log, and the launch goes on.
    Case("error log under a user's folder outside the code page: written, the box names it",
         settings=logged_to("%USERDATA%\\Viewer\\error.log"),
         env={"USERDATA": "{dir}\\" + LOCAL.replace("/", "\\")},
         files=with_runtime({LOCAL + "/desktop.ini": b""}), short=LOCAL, control="main-prints\r\nmain-throws",
         boxes=[(THROWN + b"\nSee {short}\\Viewer\\error.log.\n", "none")], code=0,
         after={LOCAL + "/Viewer/error.log": Logged(HEADER, PRINTED, lines(THROWN), DESCRIBED)}),
    Case("error log below a missing folder outside the code page: no log, the launch goes on",
         settings=logged_to("%USERDATA%\\error.log"), env={"USERDATA": "{dir}\\" + DMITRY},
         files=with_runtime(), control="main-prints", code=0, log=launched()),
    Case("error log written in UTF-16 below a missing folder outside the code page: no log, the launch goes on",
         settings=winrun.Utf16(logged_to("{dir}\\missing\\" + DMITRY + "\\error.log")), files=with_runtime(),
         control="main-prints", code=0, log=launched()),
    Case("a splash bitmap in a folder outside the code page, written in UTF-16",
         settings=winrun.Utf16(splash_settings(name="{dir}\\" + LUKASZ + "\\s.bmp")),
         files={**unloadable(), LUKASZ + "/s.bmp": bitmap(40, 30)}, boxes=[HELD], splash=shown()),
]


def release(version):
    """A runtime whose release file names version."""
    return with_runtime({"jre/release": b'IMPLEMENTOR="Test"\nJAVA_VERSION="%s"\n' % version.encode()})


def dpi_trace(version, setting, awareness, result):
    return (["DPI Aware: " + setting,
             "runtime's feature version (0: unknown): %d" % version, "DPI awareness: " + awareness]
            + ([result] if result else []))


def dpi_aware(value):
    return ini().replace("Main Class=", "DPI Aware=%s\r\nMain Class=" % value)


# Wine makes every process aware of each monitor's DPI and refuses to change
# it (error 5): the trace shows what the launcher asked for, and that it asked.
REFUSED = "DPI awareness not set, system error: 5"

CASES += [
    # The DPI awareness asked for, per version row and per setting.
    Case("Java 8: DPI-aware at the system's DPI, as under its javaw.exe", settings=ini(), files=release("1.8.0_392"),
         code=0, log=launched(), dpi=dpi_trace(8, "", "system", REFUSED)),
    Case("Java 17: aware of each monitor's DPI", settings=ini(), files=release("17.0.2"), code=0, log=launched(),
         dpi=dpi_trace(17, "", "per monitor", REFUSED)),
    Case("Java 21 with sun.java2d.dpiaware: left to Java's AWT, nothing asked",
         settings=ini(params="-Dsun.java2d.dpiaware=false"), files=release("21.0.1"), code=0,
         log=launched(options=["-Dsun.java2d.dpiaware=false"]),
         dpi=dpi_trace(21, "", "left to Java (sun.java2d.dpiaware)", None)),
    Case("Java 20 with sun.java2d.dpiaware: aware of each monitor's DPI", settings=ini(params="-Dsun.java2d.dpiaware=false"),
         files=release("20"), code=0, log=launched(options=["-Dsun.java2d.dpiaware=false"]),
         dpi=dpi_trace(20, "", "per monitor", REFUSED)),
    Case("no release file: aware of each monitor's DPI", settings=ini(), files=with_runtime(), code=0, log=launched(),
         dpi=dpi_trace(0, "", "per monitor", REFUSED)),
    Case("DPI Aware=false with Java 17: unaware", settings=dpi_aware("false"), files=release("17"), code=0,
         log=launched(), dpi=dpi_trace(17, "false", "unaware", REFUSED)),
    Case("DPI Aware=true with Java 8: aware of each monitor's DPI", settings=dpi_aware("true"),
         files=release("1.8.0_392"), code=0, log=launched(), dpi=dpi_trace(8, "true", "per monitor", REFUSED)),

    # The splash bitmap at the screen's DPI: main waits with it up.
    Case("144 DPI: the bitmap at 150 %", screen_dpi=144, settings=ini(splash="s.bmp"), files=with_runtime(SMALL),
         control="main-wait=1000", code=0, splash=shown(PLAIN_CLASS, size=(60, 45))),
    Case("120 DPI: the bitmap at 125 %, rounded", screen_dpi=120, settings=ini(splash="s.bmp"),
         files=with_runtime(SMALL), control="main-wait=1000", code=0, splash=shown(PLAIN_CLASS, size=(50, 38))),
]


# The PNG splash screen, drawn with its transparency; and the screen's DPI.
PNG = dict(unloadable(), **{"s.png": png_rgba(40, 30)})
LAYERED_SPLASH = dict(style=PLAIN_CLASS, exstyle=LAYERED)


PNG_PICTURE = {"s.png": png_rgba(40, 30)}
BMP_PICTURE = {"s.bmp": bitmap(40, 30)}


def scaled_splash(name, size, pictures):
    """A whole launch whose main waits a second with the splash screen of that size up."""
    return dict(settings=ini(splash=name), files=with_runtime(pictures), control="main-wait=1000", code=0,
                splash=shown(size=size, **(LAYERED_SPLASH if name.endswith(".png") else {"style": PLAIN_CLASS})))


CASES += [
    Case("a PNG with alpha: a layered window of its size, no drop shadow", settings=splash_settings(name="s.png"),
         files=PNG, boxes=[HELD], splash=shown(**LAYERED_SPLASH)),
    Case("a PNG cut short: no splash, the launch goes on", settings=ini(splash="s.png"),
         files=with_runtime({"s.png": png_rgba(40, 30)[:70]}), code=0, log=launched(),
         probe=["create splash=none", "destroy splash=none"]),
    Case("a file named .png that is no picture: no splash", settings=ini(splash="s.png"),
         files=with_runtime({"s.png": b"\x89PNG but not really\r\n"}), code=0, log=launched(),
         probe=["create splash=none", "destroy splash=none"],
         trace=["Splash Screen: s.png", "splash picture: {dir}\\s.png",
                "splash screen not shown: the PNG file cannot be decoded: {dir}\\s.png"]),
    # Scaled cases: main waits with the splash screen up (a box would be
    # read slowly at another DPI: the driver knows the system's icons at 96).
    Case("144 DPI: the PNG at 150 %", screen_dpi=144, **scaled_splash("s.png", (60, 45), PNG_PICTURE)),
    Case("144 DPI: NAME@2x.png is not taken below 200 %", screen_dpi=144,
         **scaled_splash("s.png", (60, 45), dict(PNG_PICTURE, **{"s@2x.png": png_rgba(70, 50)}))),
    Case("192 DPI: NAME@2x.png taken as it is", screen_dpi=192,
         **scaled_splash("s.png", (70, 50), dict(PNG_PICTURE, **{"s@2x.png": png_rgba(70, 50)}))),
    Case("192 DPI without NAME@2x.png: the PNG doubled", screen_dpi=192, **scaled_splash("s.png", (80, 60), PNG_PICTURE)),
    Case("192 DPI: NAME@2x.bmp beside NAME.bmp is not taken: a BMP shows as ever, doubled", screen_dpi=192,
         **scaled_splash("s.bmp", (80, 60), dict(BMP_PICTURE, **{"s@2x.bmp": bitmap(70, 50)}))),

]


def fields(line):
    """The key=value fields of a driver line; texts decoded from hexadecimal."""
    result = {}
    for item in line.split(" ")[1:]:
        key, _, value = item.partition("=")
        result[key] = value
    return result


def text(hex_text):
    return b"" if hex_text == "-" else bytes.fromhex(hex_text)


def lay_out(case, arch, folder, screen):
    sources = {DOUBLE: os.path.join(winrun.testbin(arch), "jvm.dll"),
               PROBE: os.path.join(winrun.testbin(arch), "splash_probe.dll")}
    program = os.path.join(folder, case.program)
    os.makedirs(os.path.dirname(program), exist_ok=True)
    shutil.copy(os.path.join(winrun.dist(arch), "tandemw.exe"), program)
    if isinstance(case.settings, winrun.Utf16):
        with open(program[:-4] + ".ini", "wb") as f:
            f.write(case.settings.encoded(folder))
    elif case.settings is not None:
        with open(program[:-4] + ".ini", "w", newline="") as f:
            f.write(case.settings)
    for relative, content in case.files.items():
        path = os.path.join(folder, relative)
        os.makedirs(os.path.dirname(path), exist_ok=True)
        if content in sources:
            shutil.copy(sources[content], path)
        else:
            with open(path, "wb") as f:
                f.write(content(*screen) if callable(content) else content)
    if case.control:
        with open(os.path.join(folder, "jre/bin/client/double/jvm.control"), "w") as f:
            f.write(case.control + "\r\n")
    return program


def check(case, arch, folder, screen, lines, short):
    problems = []
    place = winrun.windows_path(folder).encode("latin-1")
    splash_lines = [fields(l) for l in lines if l.startswith("splash ")]
    box_lines = [(i, fields(l)) for i, l in enumerate(lines) if l.startswith("box ")]
    exits = [l for l in lines if l.startswith("exit ") or l == "timeout"]
    code = int(exits[-1].split()[1]) if exits and exits[-1] != "timeout" else None
    if code != case.code:
        problems.append("exit %r, expected %d" % (code, case.code))

    if len(box_lines) != len(case.boxes):
        problems.append("%d boxes, expected %d" % (len(box_lines), len(case.boxes)))
    for (_, box), expected in zip(box_lines, case.boxes):
        if expected is APP_BOX:
            message, owner, logged, title, icon = b"A box from main.", "none", None, b"App", "information"
        else:
            message, owner, logged = (tuple(expected) + (None,))[:3]
            title, icon = b"Error", "error"
        shown_text = text(box["text"])
        if shown_text != message.replace(b"{dir}", place).replace(b"{short}", short.encode()):
            problems.append("box text %r" % shown_text)
        # The driver tells the system's icons apart at 96 DPI only.
        if case.dpi != 96 and box["icon"] == "other":
            box["icon"] = icon
        if text(box["title"]) != title or box["icon"] != icon or box["buttons"] != b"OK".hex():
            problems.append("box title %r, icon %s, buttons %s" % (text(box["title"]), box["icon"], box["buttons"]))
        if box["owner"] != owner:
            problems.append("box owner %s, expected %s" % (box["owner"], owner))
        # A box the splash owns is active, as when both were on one thread.
        # (Under Wine a box of its own never shows active.)
        if owner == "splash" and box["caption"] != "active":
            problems.append("box caption %s, expected active" % box["caption"])
        # A box the splash owns keeps it; any other box is never left behind it.
        if box["splash"] != ("1" if owner == "splash" else "0"):
            problems.append("splash window %s while the box showed" % ("left" if box["splash"] == "1" else "gone"))
        if logged is not None and text(box["log"]) != logged.encode():
            problems.append("the double's last log line when the box appeared: %r" % text(box["log"]))

    # Whenever the splash window was probed, it answered and repainted.
    probes = [fields(l) for l in lines if l.startswith("probes ")]
    if not probes:
        problems.append("no probe count")
    else:
        n, answered, painted = (int(probes[-1][k]) for k in ("n", "answered", "painted"))
        if answered != n or painted != n or n < case.probes:
            problems.append("splash probed %d times, answered %d, repainted %d; at least %d wanted"
                            % (n, answered, painted, case.probes))

    if case.splash is None:
        if splash_lines:
            problems.append("a splash window appeared")
    elif case.splash is not PROBED:
        # The state while the first box showed, or else the first one seen
        # shown (a window being destroyed is hidden first; one just made may
        # be seen before it is shown, as under qemu now and then).
        shown_lines = [s for s in splash_lines if s["visible"] == "1"][:1] or splash_lines[:1]
        before = [fields(l) for l in lines[:box_lines[0][0]] if l.startswith("splash ")] if box_lines else shown_lines
        if not before:
            problems.append("no splash window")
        else:
            s = before[-1]
            size, class_style, exstyle = case.splash
            width, height = size(*screen)
            left, top = half(screen[0] - width), half(screen[1] - height)
            expected_rect = "%d,%d,%d,%d" % (left, top, left + width, top + height)
            style = int(s["style"])
            if s["class"] != "SplashScreenWindow" or style & ~(WS_VISIBLE | WS_DISABLED | WS_CLIPSIBLINGS) != WS_POPUP \
                    or s["visible"] != "1" or int(s["exstyle"]) != exstyle or s["owner"] != "none" or s["title"] != "-":
                problems.append("splash window %r" % s)
            if int(s["classstyle"]) != class_style:
                problems.append("class style %#x, expected %#x" % (int(s["classstyle"]), class_style))
            if s["rect"] != expected_rect:
                problems.append("splash at %s, expected %s" % (s["rect"], expected_rect))

    runtime = os.path.join(folder, "jre/bin/client")
    for expected, path in ((case.log, os.path.join(runtime, "double/jvm.log")),
                           (case.probe, os.path.join(runtime, "probe.log"))):
        if expected is None:
            continue
        got = open(path, "rb").read().decode("latin-1").replace("\r", "").splitlines() if os.path.exists(path) else []
        if expected is case.log:
            got, waits = timed(got)
            if case.gives_way is not None and waits and max(waits) > case.gives_way:
                problems.append("the splash gave way %d ms after the application's window, limit %d ms"
                                % (max(waits), case.gives_way))
        want = [line.replace("{dir}", place.decode("latin-1")) for line in expected]
        if got != want:
            problems.append("%s:\n      got  %r\n      want %r" % (os.path.basename(path), got, want))
    if case.dpi is not None:
        path = os.path.join(folder, "trace.txt")
        traced = [l.split(" ms  ", 1)[-1] for l in
                  (open(path, "rb").read().decode("latin-1").splitlines() if os.path.exists(path) else [])]
        got = [l for l in traced if l.startswith(("DPI ", "runtime's feature version"))]
        if got != case.dpi:
            problems.append("the trace on DPI awareness:\n      got  %r\n      want %r" % (got, case.dpi))
    if case.trace is not None:
        path = os.path.join(folder, "trace.txt")
        got = [l.split(" ms  ", 1)[-1] for l in
               (open(path, "rb").read().decode("latin-1").splitlines() if os.path.exists(path) else [])]
        want = [line.replace("{dir}", place.decode("latin-1")) for line in case.trace]
        at = 0
        for line in got:
            if at < len(want) and line == want[at]:
                at += 1
        if at < len(want):
            problems.append("the trace lacks %r:\n      %s" % (want[at], "\n      ".join(got)))
    for relative, expected in case.after.items():
        path = os.path.join(folder, relative)
        got = open(path, "rb").read() if os.path.isfile(path) else None
        if not expected.matches(got, place) if isinstance(expected, Logged) else got != expected:
            problems.append("%s: %r, expected %r" % (relative, got, expected))
    return problems


GONE = re.compile(r"^(window splash=none) after (\d+) ms$")


def timed(log):
    """The double's log without the times in it, and those times (ms)."""
    lines, waits = [], []
    for line in log:
        match = GONE.match(line)
        if match:
            waits.append(int(match.group(2)))
        lines.append(match.group(1) if match else line)
    return lines, waits


def race(arch, first, second, between=None):
    """Two runs, of programs in the folders a and b, that share one error log:
    the first started, then (once between(folder) has returned) the second,
    each with its double's control; the log's bytes once both ended, or None."""
    folder = tempfile.mkdtemp(prefix="tandemw-race-")
    try:
        shared = winrun.windows_path(os.path.join(folder, "shared.log"))
        commands = []
        for name, control in (("a", first), ("b", second)):
            program = os.path.join(folder, name, "App.exe")
            runtime = os.path.join(folder, name, "jre", "bin", "client")
            os.makedirs(runtime)
            shutil.copy(os.path.join(winrun.dist(arch), "tandemw.exe"), program)
            shutil.copy(os.path.join(winrun.testbin(arch), "jvm.dll"), runtime)
            open(os.path.join(folder, name, "jre", "bin", "java.dll"), "wb").close()
            with open(os.path.join(folder, name, "App.ini"), "w", newline="") as f:
                f.write(ini(error_log=shared))
            with open(os.path.join(runtime, "jvm.control"), "w") as f:
                f.write(control + "\r\n")
            line = b'"' + winrun.windows_path(program).encode("latin-1") + b'"'
            commands.append([winrun.WINE64, os.path.join(winrun.testbin("x64"), "windowed_driver.exe"), "run",
                             "60000", line.hex(), "0", "-", winrun.windows_path(os.path.join(runtime, "jvm.log"))])
        runs = [subprocess.Popen(commands[0], stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL,
                                 env=winrun.environment())]
        if between:
            between(folder)
        runs.append(subprocess.Popen(commands[1], stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL,
                                     env=winrun.environment()))
        for run in runs:
            run.wait(timeout=180)
        path = os.path.join(folder, "shared.log")
        return open(path, "rb").read() if os.path.isfile(path) else None
    finally:
        shutil.rmtree(folder, ignore_errors=True)


def rename_once_made(folder):
    """Waits until the shared log is there, then renames it away."""
    path = os.path.join(folder, "shared.log")
    for _ in range(600):
        if os.path.isfile(path):
            os.rename(path, os.path.join(folder, "renamed.log"))
            return
        time.sleep(0.05)
    raise RuntimeError("the first run made no log")


RUN_HEADER = rb"---- [^\r\n]*\r\n"


def shared_by_two_runs(arch):
    # The first run ends while the second has the log open, before it prints.
    got = race(arch, "main-wait=2000", "main-wait=5000\r\nmain-prints")
    whole = got is not None and re.fullmatch(RUN_HEADER * 2 + re.escape(PRINTED), got) is not None
    return [] if whole else ["shared.log: %r" % got]


def renamed_away(arch):
    # The first run's log renamed away, and the second writing a new file at its path.
    got = race(arch, "main-wait=4000", "main-prints", between=rename_once_made)
    whole = got is not None and re.fullmatch(RUN_HEADER + re.escape(PRINTED), got) is not None
    return [] if whole else ["shared.log: %r" % got]


# A run never removes what another run wrote, nor the file that its log's
# path names by now.
RACES = [
    ("error log shared by two runs: the one that ends first leaves the other's", shared_by_two_runs),
    ("error log renamed away: the first run leaves the new file at its path", renamed_away),
]


def hand_windows_to_a_window_manager(yes, scratch):
    """Wine's choice, for the whole prefix, whether windows that take the focus
    (and the application's framed windows) go to a window manager."""
    winrun.import_registry("REGEDIT4\n\n[HKEY_CURRENT_USER\\Software\\Wine\\X11 Driver]\n"
                           "\"Managed\"=\"%s\"\n" % ("Y" if yes else "N"), scratch)


# ---------------------------------------------------------------- single instance

class Twice:
    """Two starts in one folder: the first until it shows its window, which
    the driver minimizes and covers; then the second, with args."""
    def __init__(self, name, first, second=None, second_program="App.exe", handed=True, windowless=False,
                 method=None, control="", args="", log=None, traced=None, second_upper=False, forge=False):
        self.name = name
        self.first = first                    # the single instance name of App.exe, or None
        self.second = first if second is None else second  # that of second_program
        self.second_program = second_program
        self.handed = handed                  # the second start hands over to the first
        self.windowless = windowless          # the first shows its splash screen only, main waits
        self.method = method                  # Single Instance Method, or None
        self.control = control                # more of jvm.control for the double
        self.args = args                      # the second start's command line after the program
        self.log = log                        # lines the first's double logs from the hand-over on, in order
        self.traced = traced                  # a line that the first's trace holds, once
        self.second_upper = second_upper      # the second started by its path in upper case
        self.forge = forge                    # made-up hand-overs posted to the first before the second


OPEN_FILES = "com.example.App.openFiles"
# The double's log of the call: the thread joins the VM, finds the method,
# calls it with both arguments whole and leaves the VM.
CALLED = ["attach daemon", "findclass com/example/App", "getstaticmethod openFiles ([Ljava/lang/String;)V",
          "call openFiles 2 on another thread", "arg 0 \u03a9mega.txt", "arg 1 a b"]

TWICE = [
    Twice("single instance: a second start brings the first window forward, restored, and ends with 0",
          "com.example.viewer"),
    Twice("single instance: the name with variables: %EXEDIR% in it", "%EXEDIR%\\viewer"),
    Twice("single instance: different names run side by side", "com.example.viewer", "com.example.editor",
          "Other.exe", handed=False),
    # The mutex's name was told apart by case, the window's not: the second
    # ran as a first instance, and its later starts went to the first.
    Twice("single instance: names that differ only in case are one instance", "com.example.Viewer",
          "com.example.VIEWER", "Other.exe"),
    Twice("single instance: %EXEDIR% of a path in another case is the same instance", "%EXEDIR%\\viewer",
          second_upper=True),
    # Any process of the session may post to the window; the first freed
    # what such a message pointed to, and crashed.
    Twice("single instance: messages that the window did not queue are ignored", "com.example.viewer",
          method=OPEN_FILES, args='\u03a9mega.txt "a b"', log=CALLED + ["detach"], forge=True,
          traced="a message that the window did not queue is ignored"),
    Twice("single instance: without the key two run", None, handed=False),
    Twice("single instance: a first that shows no window yet: the second waits 2 s for it, then ends with 0",
          "com.example.viewer", windowless=True),
    Twice("Single Instance Method: the arguments reach it whole and in order, on a thread of its own",
          "com.example.viewer", method=OPEN_FILES, args='\u03a9mega.txt "a b"', log=CALLED + ["detach"]),
    Twice("Single Instance Method: an exception in it is described and ends nothing", "com.example.viewer",
          method=OPEN_FILES, control="method-throws", args='\u03a9mega.txt "a b"',
          log=CALLED + ["describe", "detach"]),
    Twice("Single Instance Method: a method that is not there is traced, and the first runs on",
          "com.example.viewer", method=OPEN_FILES, control="no-method", args="x",
          traced="Single Instance Method not found: " + OPEN_FILES),
    Twice("Single Instance Method: without it, the arguments are dropped, and the trace says so",
          "com.example.viewer", args="x", traced="no Single Instance Method: the arguments are dropped"),
]


def instance_settings(name, method=None, splash=False):
    text = ini(splash="s.bmp" if splash else None)
    if method is not None:
        text = text.replace("Main Class=", "Single Instance Method=%s\r\nMain Class=" % method)
    return text if name is None else text.replace("Main Class=", "Single Instance=%s\r\nMain Class=" % name)


def run_twice(arch, case):
    folder = tempfile.mkdtemp(prefix="tandemw-")
    try:
        control = "main-wait=7000" if case.windowless else "main-window=60000"
        lay_out(Case(case.name, settings=instance_settings(case.first, case.method, case.windowless),
                     files=with_runtime(SMALL), control=control + "\r\n" + case.control), arch, folder, None)
        if case.second_program != "App.exe":
            shutil.copy(os.path.join(folder, "App.exe"), os.path.join(folder, case.second_program))
        with open(os.path.join(folder, case.second_program[:-4] + ".ini"), "w", newline="") as f:
            f.write(instance_settings(case.second, case.method, case.windowless))
        lines = [('"%s"' % winrun.windows_path(os.path.join(folder, p)) + (" " + case.args if case.args else ""))
                 for p in ("App.exe", case.second_program)]
        lines[0] = lines[0][:lines[0].index('"', 1) + 1]
        if case.second_upper:
            end = lines[1].index('"', 1)
            lines[1] = lines[1][:end].upper() + lines[1][end:]
        command = [line.encode("utf-8").hex() for line in lines]
        # Each start traces into a file of its own: Wine writes two
        # processes' appends to one file at the same place.
        trace, second_trace = os.path.join(folder, "trace.txt"), os.path.join(folder, "trace2.txt")
        log_path = os.path.join(folder, "jre/bin/client/double/jvm.log")
        awaited = []
        if case.log:
            awaited = ["await", winrun.windows_path(log_path), ("\n".join(case.log[-2:]) + "\n").encode("utf-8").hex()]
        elif case.traced:
            awaited = ["await", winrun.windows_path(trace), case.traced.encode("latin-1").hex()]
        lines = driver(arch, "twice", "60000", command[0], command[1], *(["splash"] if case.windowless else []),
                       *(["forge"] if case.forge else []), *awaited, cwd=folder, env={"TANDEM_TRACE": winrun.windows_path(trace),
                                                  "SECOND_TANDEM_TRACE": winrun.windows_path(second_trace)})
        problems = []
        second = [l.split() for l in lines if l.startswith("second exit ")]
        first = [fields("x " + l[6:]) for l in lines if l.startswith("first iconic=")]
        def read_trace(path):
            return open(path, "rb").read().decode("latin-1") if os.path.exists(path) else ""
        traced, second_traced = read_trace(trace), read_trace(second_trace)
        if not second or second[0][2] != "0":
            problems.append("the second start did not end with 0")
        elif case.handed:
            # The second start's own time, from its first step to its end as
            # its trace times them: under qemu a process takes more than a
            # second before its first step.
            steps = [(int(l.split(" ms  ")[0]), l.split(" ms  ", 1)[1])
                     for l in second_traced.splitlines() if " ms  " in l]
            starts = [i for i, (_, what) in enumerate(steps) if what.startswith("program: ")]
            ends = [t for t, what in steps[starts[0]:] if what.startswith("exit code: ")] if len(starts) == 1 else []
            took = ends[0] - steps[starts[0]][0] if ends else None
            if took is None:
                problems.append("the trace holds no whole second start")
            elif case.windowless and not 2000 <= took <= 3000:
                problems.append("the second start took %d ms, not a little over 2 s" % took)
            elif not case.windowless and took > 2000:
                problems.append("the second start took %d ms" % took)
        if ("second window" in lines) == case.handed:
            problems.append("the second start %s a window of its own" % ("showed" if case.handed else "did not show"))
        if "exit 0" not in lines:
            problems.append("the first did not end with 0")
        if case.handed and not case.windowless and (not first or first[0] != {"iconic": "0", "foreground": "1"}):
            problems.append("the first window: %r" % (first[0] if first else None))
        if awaited and "awaited 1" not in lines:
            problems.append("the first never wrote %r" % (case.log[-2:] if case.log else case.traced))
        log = open(log_path, "rb").read().decode("utf-8", "replace").replace("\r", "").splitlines()
        creates = sum(1 for l in log if l.startswith("create "))
        if creates != (1 if case.handed else 2):
            problems.append("%d VMs created" % creates)
        if case.log is not None:
            # From the hand-over on, before main's own end.
            at = log.index(case.log[0]) if case.log[0] in log else len(log)
            if log[at:at + len(case.log)] != case.log:
                problems.append("the first's log from the hand-over on:\n      got  %r\n      want %r"
                                % (log[at:at + len(case.log)], case.log))
        if case.traced and traced.count(case.traced) != (2 if case.forge else 1):
            problems.append("the trace holds %r %d times" % (case.traced, traced.count(case.traced)))
        if case.forge and "forged 2" not in lines:
            problems.append("the driver posted no made-up hand-over")
        told = "the running instance shows no window" if case.windowless else "its window brought forward"
        if case.handed and told not in second_traced:
            problems.append("the trace does not say %r" % told)
        if problems:
            problems.append("driver said:\n      " + "\n      ".join(lines) + "\n      trace:\n" + traced
                            + "\n      second's trace:\n" + second_traced + "\n      log:\n" + "\n".join(log))
        return problems
    except Exception as error:  # a broken case must show, not end the table
        return ["%s: %s" % (type(error).__name__, error)]
    finally:
        shutil.rmtree(folder, ignore_errors=True)


def measure_screen(arch):
    metrics = [l for l in driver(arch, "metrics") if l.startswith("fullscreen ")]
    return tuple(int(v) for v in metrics[0].split()[1:])


def set_screen_dpi(dpi, scratch):
    """Wine's screen DPI (its LogPixels) for the programs started from now on."""
    winrun.import_registry("REGEDIT4\n\n[HKEY_CURRENT_USER\\Control Panel\\Desktop]\n"
                           "\"LogPixels\"=dword:%08x\n" % dpi, scratch)


def main():
    arch = sys.argv[1]
    pattern = sys.argv[2] if len(sys.argv) > 2 else ""
    report = winrun.Report()

    # Without a window manager on the display, Wine waits two seconds for
    # every managed window it hides; unmanaged windows close at once. Only
    # the timed cases keep Wine's default, which a slow splash would show.
    scratch = tempfile.mkdtemp(prefix="tandemw-registry-")
    managed = False
    hand_windows_to_a_window_manager(managed, scratch)
    screen = measure_screen(arch)

    def attempt(case):
        folder = tempfile.mkdtemp(prefix="tandemw-")
        try:
            program = lay_out(case, arch, folder, screen)
            cwd = os.path.join(folder, case.cwd)
            os.makedirs(cwd, exist_ok=True)
            before = winrun.folder_state(folder)
            command_line = b'"' + winrun.windows_path(program).encode("latin-1") + b'"'
            if case.args:
                command_line += b" " + case.args
            log = winrun.windows_path(os.path.join(folder, "jre/bin/client/double/jvm.log"))
            env = {name: value.replace("{dir}", winrun.windows_path(folder)) for name, value in case.env.items()}
            if case.dpi is not None or case.trace is not None:
                env["TANDEM_TRACE"] = winrun.windows_path(os.path.join(folder, "trace.txt"))
            short = winrun.short_form(os.path.join(folder, case.short), env) if case.short else ""
            lines = driver(arch, "run", "60000", command_line.hex(), "0", "-", log, cwd=cwd, env=env)
            problems = check(case, arch, folder, screen, lines, short)
            # Nothing is written: not the settings file, not the bitmap, not the
            # folder; only an error log (and its folder) where one is named.
            after = winrun.folder_state(folder)
            after.pop("trace.txt", None)
            for relative in case.after:
                for name in (os.path.normpath(relative), os.path.dirname(os.path.normpath(relative))):
                    before.pop(name, None)
                    after.pop(name, None)
            if after != before:
                problems.append("the case folder changed: %s" % winrun.changes(before, after))
            if problems:
                problems.append("driver said:\n      " + "\n      ".join(lines))
            return problems
        except Exception as error:  # a broken case must show, not end the table
            return ["%s: %s" % (type(error).__name__, error)]
        finally:
            shutil.rmtree(folder, ignore_errors=True)

    dpi = 96
    for case in CASES:
        if pattern not in case.name:
            continue
        started = time.time()
        if case.screen_dpi != dpi:
            dpi = case.screen_dpi
            set_screen_dpi(dpi, scratch)
            # The caption and the task bar take more pixels: the area that
            # the splash screen is centred on changes with the DPI.
            screen = measure_screen(arch)
        if managed != (case.gives_way is not None):
            managed = not managed
            hand_windows_to_a_window_manager(managed, scratch)
        problems = attempt(case)
        # A machine busy with other work can hold up the splash thread's
        # look for a while: a time over the limit is measured twice more,
        # and counts only when it holds every time (the fault this catches,
        # a wait of two seconds, is there every time).
        for _ in range(2 if case.gives_way is not None else 0):
            if not any(p.startswith("the splash gave way") for p in problems):
                break
            print("    slow once (%s); measured again" % problems[0])
            problems = attempt(case)
        report("%s (%.1f s)" % (case.name, time.time() - started), problems)
    if dpi != 96:
        set_screen_dpi(96, scratch)
    for name, function in RACES:
        if pattern in name:
            report.check(name, function, arch)
    for case in TWICE:
        if pattern not in case.name:
            continue
        started = time.time()
        problems = run_twice(arch, case)
        report("%s (%.1f s)" % (case.name, time.time() - started), problems)
    shutil.rmtree(scratch, ignore_errors=True)
    return report.end()


if __name__ == "__main__":
    sys.exit(main())

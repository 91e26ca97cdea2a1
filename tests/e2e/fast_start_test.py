"""Fast start end to end, under Wine on one build, with the VM double.

    fast_start_test.py ARCH [CASE-NAME-SUBSTRING]

Each case lays out App.exe (tandem.exe) with App.ini, app.jar and a private
runtime in jre\\ whose release file names a version, and reads the options
that the double received: which options each version gets, the folder made,
the key following the jar, the cache files renamed, deleted and locked
through the Windows calls, JDK 25's assembler started with its arguments
whole and its standard handles on the null device, two starts at once. What
the options do to a real VM is the contract tests' part. Prints "N passed,
N failed".
"""
import glob
import os
import re
import shutil
import stat
import subprocess
import sys
import tempfile
import time

sys.path.insert(0, os.path.dirname(__file__))
import winrun  # noqa: E402

KEY = re.compile(r"App-([0-9a-f]{16})")
DYNAMIC = b"\xa8\xab\x0b\xf0"
RECORDING = b"\x7c\xa0\xfe\xca"
QUIET_CDS, QUIET_AOT = "-Xlog:cds*=off", "-Xlog:aot*=off,cds*=off"


def release(version, extra=""):
    return 'IMPLEMENTOR="Test"\n%sJAVA_VERSION="%s"\n' % (extra, version)


class App:
    """A case folder: the launcher as App.exe, its settings, app.jar and jre\\."""

    def __init__(self, arch, runtime_release, java=False, fast="auto", folder="%EXEDIR%\\cache", params=""):
        self.arch = arch
        self.dir = tempfile.mkdtemp(prefix="tandem_fast_")
        self.w = winrun.windows_path(self.dir)
        self.put("App.exe", open(os.path.join(winrun.dist(arch), "tandem.exe"), "rb").read())
        self.put("jre/bin/java.dll", b"")
        shutil.copyfile(os.path.join(winrun.testbin(arch), "jvm.dll"), self.path("jre/bin/client/jvm.dll"))
        if runtime_release is not None:
            self.put("jre/release", runtime_release.encode())
        if java:
            shutil.copyfile(os.path.join(winrun.testbin(arch), "argslog.exe"), self.path("jre/bin/java.exe"))
        self.put("app.jar", b"jar, edition 1")
        lines = ["[Class Path]", "Class Path=%EXEDIR%\\app.jar", "[Java Runtime Environment]", "Main Class=app.Main"]
        if params:
            lines.append("Virtual Machine Parameters=" + params)
        if fast is not None:
            lines.append("Fast Start=" + fast)
        if folder is not None:
            lines.append("Fast Start Folder=" + folder)
        self.put("App.ini", ("\r\n".join(lines) + "\r\n").encode("latin-1"))

    def path(self, relative):
        path = os.path.join(self.dir, relative)
        os.makedirs(os.path.dirname(path), exist_ok=True)
        return path

    def put(self, relative, data):
        with open(self.path(relative), "wb") as f:
            f.write(data)

    def command(self):
        return ('"%s\\App.exe"' % self.w).encode("latin-1")

    def log_blocks(self):
        """The options of each VM the double created, in the order of the log."""
        log = self.path("jre/bin/client/jvm.log")
        blocks = []
        for line in open(log, encoding="utf-8").read().splitlines() if os.path.exists(log) else []:
            if line.startswith("load "):
                blocks.append([])
            elif line.startswith("option ") and blocks:
                blocks[-1].append(line[len("option "):].replace(self.w, "{dir}"))
        return blocks

    def run(self, env=None):
        """(stdout, exit code, the options the VM got)."""
        log = self.path("jre/bin/client/jvm.log")
        if os.path.exists(log):
            os.remove(log)
        out, _, code = winrun.run(self.command(), self.dir, env=env)
        blocks = self.log_blocks()
        return out, code, blocks[0] if blocks else None

    def cache_files(self, folder="cache"):
        folder = os.path.join(self.dir, folder)
        return sorted(os.listdir(folder)) if os.path.isdir(folder) else None

    def remove(self):
        shutil.rmtree(self.dir, ignore_errors=True)


CLASS_PATH = "-Djava.class.path={dir}\\app.jar"


def fill(options, key):
    return [o.replace("{key}", key) for o in options]


def key_of(options):
    keys = {m for o in options or [] for m in KEY.findall(o)}
    return keys.pop() if len(keys) == 1 else ""


def case_options_by_release(arch, problems):
    part = "{dir}\\cache\\App-{key}.part"
    rows = [
        ("no Fast Start key: no option, no folder", release("17.0.2"), False, None, []),
        ("Fast Start other than auto", release("17.0.2"), False, "yes", []),
        ("no release file", None, False, "auto", []),
        ("JDK 12", release("12.0.2"), False, "auto", []),
        ("JDK 17", release("17.0.2"), False, "auto", [QUIET_CDS, "-XX:ArchiveClassesAtExit=" + part]),
        ("JDK 21", release("21.0.1"), False, "auto",
         [QUIET_CDS, "-XX:+AutoCreateSharedArchive", "-XX:SharedArchiveFile=" + part]),
        ("JDK 25", release("25.0.3"), True, "auto",
         [QUIET_AOT, "-XX:+UnlockDiagnosticVMOptions", "-XX:-DisplayVMOutput", "-XX:AOTMode=record",
          "-XX:AOTConfiguration={dir}\\cache\\App-{key}.conf"]),
        ("JDK 25 without bin\\java.exe", release("25.0.3"), False, "auto", []),
        ("OpenJ9", release("17.0.9", 'JVM_VARIANT="Openj9"\n'), False, "auto",
         ["-Xshareclasses:name=App-{key},cacheDir={dir}\\cache,nonFatal,silent"]),
    ]
    for what, text, java, fast, wanted in rows:
        app = App(arch, text, java=java, fast=fast)
        try:
            out, code, options = app.run()
            folder_made = bool(wanted) or "without" in what
            wanted = [CLASS_PATH] + fill(wanted, key_of(options))
            if (out, code, options) != (b"", 0, wanted):
                problems.append("%s: %r, exit %d, options %r, wanted %r" % (what, out, code, options, wanted))
            # The folder is made only for a runtime that has a row (JDK 25
            # then finds its java program missing); the lock is gone with the
            # process.
            files = app.cache_files()
            expected = [] if folder_made else None
            if files != expected:
                problems.append("%s: cache folder %r, wanted %r" % (what, files, expected))
        finally:
            app.remove()


def case_default_folder(arch, problems):
    # Wine sets LOCALAPPDATA itself, to a folder of the prefix.
    app = App(arch, release("17.0.2"), folder=None)
    made = glob.glob(os.path.join(os.environ["WINEPREFIX"], "drive_c", "users", "*", "AppData", "Local", "App"))
    try:
        _, code, options = app.run()
        wanted = re.compile(r"^-XX:ArchiveClassesAtExit=C:\\users\\[^\\]+\\AppData\\Local\\App\\cache\\App-"
                            r"[0-9a-f]{16}\.part$")
        made = glob.glob(os.path.join(os.environ["WINEPREFIX"], "drive_c", "users", "*", "AppData", "Local", "App",
                                      "cache"))
        if code != 0 or len(options or []) != 3 or not wanted.match(options[2]) or len(made) != 1:
            problems.append("options %r; folders made %r" % (options, made))
    finally:
        app.remove()
        for folder in made:
            shutil.rmtree(os.path.dirname(folder), ignore_errors=True)


def case_key_follows_the_jar(arch, problems):
    app = App(arch, release("17.0.2"))
    try:
        keys = [key_of(app.run()[2]), key_of(app.run()[2])]
        app.put("app.jar", b"jar, edition 2, longer")
        keys.append(key_of(app.run()[2]))
        stamp = os.stat(app.path("app.jar")).st_mtime
        os.utime(app.path("app.jar"), (stamp + 10, stamp + 10))
        keys.append(key_of(app.run()[2]))
        if not all(keys) or keys[0] != keys[1] or len(set(keys[1:])) != 3:
            problems.append("keys: same settings, same again, the jar's size, the jar's time: %r" % keys)
    finally:
        app.remove()


def case_cache_files(arch, problems):
    app = App(arch, release("17.0.2"))
    try:
        key = key_of(app.run()[2])
        base = "cache/App-%s" % key
        # A finished training file becomes the cache, renamed with its size.
        app.put(base + ".part", DYNAMIC + b"\0" * 96)
        _, code, options = app.run()
        wanted = [CLASS_PATH, QUIET_CDS, "-XX:SharedArchiveFile={dir}\\cache\\App-%s-100.jsa" % key]
        if (code, options, app.cache_files()) != (0, wanted, ["App-%s-100.jsa" % key]):
            problems.append("promoted: options %r, files %r" % (options, app.cache_files()))
        # Cut short, and read-only as the VM writes its archives: deleted,
        # and trained anew.
        cache = app.path(base + "-100.jsa")
        with open(cache, "r+b") as f:
            f.truncate(50)
        os.chmod(cache, stat.S_IREAD)
        _, code, options = app.run()
        wanted = [CLASS_PATH, QUIET_CDS, "-XX:ArchiveClassesAtExit={dir}\\cache\\App-%s.part" % key]
        if (code, options, app.cache_files()) != (0, wanted, []):
            problems.append("cut short: options %r, files %r" % (options, app.cache_files()))
    finally:
        app.remove()


def case_jdk25_assembler(arch, problems):
    # Options whose quotes and backslashes the assembler's command line must
    # carry whole: a space, a quote inside, a backslash before a quote, and a
    # backslash at the end.
    # (Not the first: the profile reader would take the quotes around a whole
    # value away.)
    params = '-Xss1m "-Dspace=a b" -Dq=a"b\\"c "-Dtrail=C:\\d\\"'
    user = ["-Xss1m", "-Dspace=a b", '-Dq=a"b\\"c', "-Dtrail=C:\\d\\"]
    app = App(arch, release("25.0.3"), java=True, params=params)
    try:
        key = key_of(app.run()[2])
        base = "cache/App-%s" % key
        app.put(base + ".conf", RECORDING + b"\0" * 60)
        _, code, options = app.run()
        if (code, options) != (0, [CLASS_PATH] + user):
            problems.append("the assembling start: exit %d, options %r" % (code, options))
        log = app.path("jre/bin/args.log")
        for _ in range(200):
            if os.path.exists(log):
                break
            time.sleep(0.1)
        got = open(log, "rb").read().decode("latin-1").replace(app.w, "{dir}").splitlines() \
            if os.path.exists(log) else None
        wanted = [CLASS_PATH] + user + [QUIET_AOT, "-XX:AOTMode=create",
                                        "-XX:AOTConfiguration={dir}\\%s.input" % base.replace("/", "\\"),
                                        "-XX:AOTCache={dir}\\%s.part" % base.replace("/", "\\"), "null: in out err"]
        if got != wanted:
            problems.append("the assembler's arguments %r, wanted %r" % (got, wanted))
        if app.cache_files() != ["App-%s.input" % key]:
            problems.append("files while assembling: %r" % app.cache_files())
    finally:
        app.remove()


def case_two_at_once(arch, problems):
    app = App(arch, release("17.0.2"))
    try:
        app.put("jre/bin/client/jvm.control", b"main-wait=3000\n")
        first = subprocess.Popen([winrun.WINE64, os.path.join(winrun.testbin("x64"), "launch.exe"),
                                  winrun.windows_path(app.path("code.txt")), app.command().hex()],
                                 cwd=app.dir, env=winrun.environment(), stdout=subprocess.DEVNULL,
                                 stderr=subprocess.DEVNULL)
        log = app.path("jre/bin/client/jvm.log")
        for _ in range(300):
            if os.path.exists(log) and "\nmain " in open(log, encoding="utf-8").read():
                break
            time.sleep(0.1)
        out, _, code = winrun.run(app.command(), app.dir)
        first.wait(timeout=120)
        blocks = app.log_blocks()
        trains = [any(o.startswith("-XX:ArchiveClassesAtExit=") for o in b) for b in blocks]
        if trains != [True, False] or blocks[1] != [CLASS_PATH] or code != 0:
            problems.append("the first trains, the second starts plainly: %r, exit %d" % (blocks, code))
    finally:
        app.remove()


CASES = [(name[len("case_"):].replace("_", " "), f) for name, f in sorted(globals().items())
         if name.startswith("case_")]


def main():
    arch = sys.argv[1]
    only = sys.argv[2] if len(sys.argv) > 2 else ""
    passed = failed = 0
    for name, function in CASES:
        if only not in name:
            continue
        problems = []
        try:
            function(arch, problems)
        except Exception as e:  # a broken case must not hide the others
            problems.append("%s: %s" % (type(e).__name__, e))
        print("%s [%s] %s" % ("FAIL" if problems else "ok  ", arch, name))
        for problem in problems:
            print("    " + problem)
        sys.stdout.flush()
        failed += bool(problems)
        passed += not problems
    print("%s: %d passed, %d failed" % (arch, passed, failed))
    return 1 if failed else 0


if __name__ == "__main__":
    sys.exit(main())

"""Fast start end to end, under Wine on one build, with the VM double.

    fast_start_test.py ARCH [CASE-NAME-SUBSTRING]

Each case lays out App.exe (tandem.exe, or tandemw.exe) with App.ini, app.jar
and a private runtime in jre\\ whose release file names a version, and reads
the options that the double received and the launcher's trace: which options
each runtime gets, the folder made (by default in the user's own folder, also
one whose name the code page cannot hold), the key following the jar, the
cache files renamed and deleted through the Windows calls, the background
assembler started with its arguments whole and nothing of the launcher's
(no standard handles, no console, nothing in the error log), two starts at
once. What the options do to a real VM is the contract tests' part. Prints
"N passed, N failed".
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
# A whole class list: its VM ended normally, and loaded java.lang.Shutdown.
CLASS_LIST = b"# NOTE: Do not modify this file.\r\njava/lang/Object\r\njava/lang/Shutdown\r\n"
QUIET_CDS, QUIET_AOT = "-Xlog:cds*=off", "-Xlog:aot*=off,cds*=off"
CLASS_PATH = "-Djava.class.path={dir}\\app.jar"
WINESERVER = "/usr/lib/wine/wineserver"


def release(version, extra=""):
    return 'IMPLEMENTOR="Test"\n%sJAVA_VERSION="%s"\n' % (extra, version)


class App:
    """A case folder: the launcher as App.exe, its settings, app.jar and jre\\
    with the double as bin\\client\\jvm.dll, its own archive beside it, and
    with java the java program stand-in that logs its arguments."""

    def __init__(self, arch, runtime_release, java=False, own_archive=True, fast="auto",
                 folder="%EXEDIR%\\cache", params="", windowed=False, extra=""):
        self.arch = arch
        self.dir = tempfile.mkdtemp(prefix="tandem_fast_")
        self.w = winrun.windows_path(self.dir)
        program = "tandemw.exe" if windowed else "tandem.exe"
        shutil.copyfile(os.path.join(winrun.dist(arch), program), self.path("App.exe"))
        self.put("jre/bin/java.dll", b"")
        shutil.copyfile(os.path.join(winrun.testbin(arch), "jvm.dll"), self.path("jre/bin/client/jvm.dll"))
        if own_archive:
            self.put("jre/bin/client/classes.jsa", b"the runtime's own archive")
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
        self.put("App.ini", ("\r\n".join(lines) + "\r\n" + extra).encode("latin-1"))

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
        """(stdout, exit code, the options the VM got, the trace's fast start lines)."""
        for name in ("jre/bin/client/jvm.log", "trace.log"):
            if os.path.exists(self.path(name)):
                os.remove(self.path(name))
        env = dict(env or {}, TANDEM_TRACE=winrun.windows_path(self.path("trace.log")))
        out, _, code = winrun.run(self.command(), self.dir, env=env)
        blocks = self.log_blocks()
        return out, code, blocks[0] if blocks else None, self.traced()

    def traced(self):
        """The trace's lines about fast start, without their times."""
        lines = []
        if os.path.exists(self.path("trace.log")):
            for line in open(self.path("trace.log"), "rb").read().decode("latin-1").splitlines():
                line = line.split(" ms  ", 1)[-1].replace(self.w, "{dir}")
                if "fast start" in line or line.startswith("Fast Start"):
                    lines.append(line)
        return lines

    def cache_files(self, folder="cache"):
        folder = os.path.join(self.dir, folder)
        return sorted(os.listdir(folder)) if os.path.isdir(folder) else None

    def remove(self):
        shutil.rmtree(self.dir, ignore_errors=True)


def fill(options, key):
    return [o.replace("{key}", key) for o in options]


def key_of(options):
    keys = {m for o in options or [] for m in KEY.findall(o)}
    return keys.pop() if len(keys) == 1 else ""


def case_options_by_runtime(arch, problems):
    part, conf = "{dir}\\cache\\App-{key}.part", "{dir}\\cache\\App-{key}.conf"
    at_exit = [QUIET_CDS, "-XX:ArchiveClassesAtExit=" + part]
    auto_create = ["-XX:+AutoCreateSharedArchive", "-XX:SharedArchiveFile=" + part]
    record = [QUIET_AOT, "-XX:+UnlockDiagnosticVMOptions", "-XX:-DisplayVMOutput", "-XX:AOTMode=record",
              "-XX:AOTConfiguration=" + conf]
    # The double writes no training file: there is nothing to assemble as
    # its VM ends.
    trains_conf = ["fast start trains: " + conf, "fast start: the recording is not finished: " + conf]
    # (what, release, fast start, java program, own archive, options, trace)
    rows = [
        ("no Fast Start key: no option, no folder", release("17.0.2"), None, False, True, [], []),
        ("Fast Start other than auto or aot", release("17.0.2"), "yes", False, True, [], []),
        ("no release file", None, "auto", False, True, [],
         ["no fast start: the runtime's release file gives no version"]),
        ("Java 8", release("1.8.0_392"), "auto", True, True, [], ["no fast start: the runtime is older than JDK 13"]),
        ("JDK 17", release("17.0.2"), "auto", False, True, at_exit, ["fast start trains: " + part]),
        ("JDK 21 with aot: a class list", release("21.0.1"), "aot", True, True,
         [QUIET_CDS, "-XX:DumpLoadedClassList=" + conf], ["fast start: aot needs JDK 25: auto"] + trains_conf),
        ("JDK 21 without bin\\java.exe: renewed at exit", release("21.0.1"), "auto", False, True,
         [QUIET_CDS] + auto_create, ["fast start trains: " + part]),
        ("JDK 25 with auto", release("25.0.3"), "auto", True, True, [QUIET_AOT, "-XX:DumpLoadedClassList=" + conf],
         trains_conf),
        ("JDK 25 with aot", release("25.0.3"), "aot", True, True, record, trains_conf),
        ("JDK 25 with aot, without bin\\java.exe", release("25.0.3"), "aot", False, True,
         [QUIET_AOT] + auto_create, ["fast start: aot needs the runtime's java program: auto",
                                     "fast start trains: " + part]),
        ("no classes.jsa: a class list", release("17.0.2"), "auto", True, False,
         [QUIET_CDS, "-XX:DumpLoadedClassList=" + conf], trains_conf),
        ("no classes.jsa and no bin\\java.exe", release("17.0.2"), "auto", False, False, [],
         ["no fast start: the runtime has no class-data archive of its own (classes.jsa), and no java program "
          "to make one"]),
        ("OpenJ9", release("17.0.9", 'JVM_VARIANT="Openj9"\n'), "auto", False, False,
         ["-Xshareclasses:name=App-{key},cacheDir={dir}\\cache,nonFatal,silent"],
         ["fast start cache: -Xshareclasses:name=App-{key},cacheDir={dir}\\cache,nonFatal,silent"]),
    ]
    for what, text, fast, java, own, wanted, traced in rows:
        app = App(arch, text, java=java, own_archive=own, fast=fast)
        try:
            out, code, options, got_trace = app.run()
            key = key_of(options)
            wanted = [CLASS_PATH] + fill(wanted, key)
            if (out, code, options) != (b"", 0, wanted):
                problems.append("%s: %r, exit %d, options %r, wanted %r" % (what, out, code, options, wanted))
            # The folder is made only for a runtime that fast start serves;
            # the lock is gone with the process. A start that trains for an
            # assembly leaves the assembly's options.
            expected = ([] if not any("DumpLoadedClassList" in o or "AOTMode=record" in o for o in wanted)
                        else ["App-%s.args" % key]) if wanted[1:] else None
            if app.cache_files() != expected:
                problems.append("%s: cache folder %r, wanted %r" % (what, app.cache_files(), expected))
            # Without the settings' own lines and the folder's.
            got_trace = [l for l in got_trace if not l.startswith(("Fast Start", "fast start folder:"))]
            if got_trace != fill(traced, key):
                problems.append("%s: trace %r, wanted %r" % (what, got_trace, fill(traced, key)))
        finally:
            app.remove()


def restart_wine():
    """Ends the prefix's wineserver: the next program starts another, which
    takes the user's name and folders from the environment anew."""
    subprocess.run([WINESERVER, "-k"], stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
    subprocess.run([WINESERVER, "-w"], stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)


def case_default_folder(arch, problems):
    # By default in the user's %LOCALAPPDATA%: for the prefix's own user, and
    # for users whose names the code page cannot hold (Wine makes a user's
    # folders after $USER), where the folder is named by its short form.
    users = [None, "\u0141ukasz", "\u9648"]
    for user in users:
        env = {"USER": user, "LOGNAME": user} if user else None
        if user:
            restart_wine()
        app = App(arch, release("17.0.2"), folder=None)
        made = []
        try:
            _, code, options, traced = app.run(env=env)
            name = user or os.environ.get("USER") or "*"
            local = os.path.join(os.environ["WINEPREFIX"], "drive_c", "users", name, "AppData", "Local")
            made = glob.glob(os.path.join(glob.escape(local) if user else local, "App", "cache"))
            folder = next((l.split(": ", 1)[1] for l in traced if l.startswith("fast start folder: ")), "")
            wanted = re.compile(r"^-XX:ArchiveClassesAtExit=%s\\App-[0-9a-f]{16}\.part$" % re.escape(folder))
            short = not user or (folder.isascii() and "~" in folder)
            if code != 0 or len(options or []) != 3 or not wanted.match(options[2]) or len(made) != 1 or not short:
                problems.append("user %s: options %r; folders made %r; trace %r" % (user, options, made, traced))
        finally:
            app.remove()
            for cache in made:
                shutil.rmtree(os.path.dirname(cache), ignore_errors=True)
    # Back to the prefix's own user for the cases after.
    restart_wine()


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
        _, code, options, traced = app.run()
        cache = "{dir}\\cache\\App-%s-100.jsa" % key
        wanted = [CLASS_PATH, QUIET_CDS, "-XX:SharedArchiveFile=" + cache]
        if (code, options, app.cache_files()) != (0, wanted, ["App-%s-100.jsa" % key]) or \
                traced[-2:] != ["fast start cache made: " + cache, "fast start cache: " + cache]:
            problems.append("promoted: options %r, files %r, trace %r" % (options, app.cache_files(), traced))
        # Cut short, and read-only as the VM writes its archives: deleted,
        # and trained anew.
        path = app.path(base + "-100.jsa")
        with open(path, "r+b") as f:
            f.truncate(50)
        os.chmod(path, stat.S_IREAD)
        _, code, options, traced = app.run()
        wanted = [CLASS_PATH, QUIET_CDS, "-XX:ArchiveClassesAtExit={dir}\\cache\\App-%s.part" % key]
        if (code, options, app.cache_files()) != (0, wanted, []) or "fast start removed: " + cache not in traced:
            problems.append("cut short: options %r, files %r, trace %r" % (options, app.cache_files(), traced))
    finally:
        app.remove()


def wait_for(path):
    """Waits until the background program has written its whole log."""
    for _ in range(1200):
        if os.path.exists(path):
            return True
        time.sleep(0.1)
    return False


def argument_file(path):
    """The arguments of a java argument file as the launcher writes them:
    each in double quotes on a line, a backslash escaping the next byte."""
    arguments = []
    for line in open(path, "rb").read().decode("latin-1").splitlines():
        argument, escaped = "", False
        for c in line[1:-1]:
            if escaped or c != "\\":
                argument, escaped = argument + c, False
            else:
                escaped = True
        arguments.append(argument)
    return arguments


def check_assembler(app, label, key, user, assembly, problems):
    """The background program's arguments: the argument file, which holds
    the launch's options that shape the cache, then the assembly's ({base}
    standing for the cache files' base). Started with nothing of the
    launcher's: no handle, no console, none of the variables that steer a
    VM, and the cache folder as its working folder. The input that it
    holds; nothing in the error log."""
    base = "{dir}\\cache\\App-%s" % key
    log = app.path("jre/bin/args.log")
    got = open(log, "rb").read().decode("latin-1").replace(app.w, "{dir}").splitlines() if wait_for(log) else None
    wanted = ["@%s.args" % base, "handles: none", "console: none", "folder: {dir}\\cache", "variables: none"]
    if got != wanted:
        problems.append("%s: the assembler's arguments %r, wanted %r" % (label, got, wanted))
    arguments = app.path("cache/App-%s.args" % key)
    got = [a.replace(app.w, "{dir}") for a in argument_file(arguments)] if os.path.exists(arguments) else None
    wanted = [CLASS_PATH] + user + [a.replace("{base}", base) for a in assembly]
    if got != wanted:
        problems.append("%s: the assembly's options %r, wanted %r" % (label, got, wanted))
    if app.cache_files() != ["App-%s.args" % key, "App-%s.input" % key]:
        problems.append("%s: files while assembling: %r" % (label, app.cache_files()))
    if os.path.exists(app.path("error.log")):
        problems.append("%s: the error log: %r" % (label, open(app.path("error.log"), "rb").read()))


def case_background_assembler(arch, problems):
    # Of the launch's options, only those that shape the cache: a collector,
    # a module option whose quotes and backslashes the argument file must
    # carry whole (a space, a quote inside, a backslash before a quote, and
    # a backslash at the end), and the collector of JAVA_TOOL_OPTIONS; no
    # property, no stack size, and none of the variables themselves. The
    # windowed program has an error log, to which the assembler must not
    # write, nor keep it open.
    params = ('-Xss1m "-Dspace=a b" -XX:+UseParallelGC "--add-reads=a b" --add-opens=a"b\\"c '
              '"--add-exports=C:\\d\\" -Ddb.password=hunter2')
    user = ["-XX:+UseParallelGC", "--add-reads=a b", '--add-opens=a"b\\"c', "--add-exports=C:\\d\\",
            "-XX:+UseSerialGC"]
    env = {"JAVA_TOOL_OPTIONS": "-XX:+UseSerialGC -Dtool=1", "_JAVA_OPTIONS": "-Dmore=1",
           "JDK_JAVA_OPTIONS": "-XX:+UseZGC", "CLASSPATH": "C:\\elsewhere"}
    for what, text, fast, own, training, assembly in (
            ("JDK 25 with aot", release("25.0.3"), "aot", True, RECORDING + b"\0" * 60,
             [QUIET_AOT, "-XX:AOTMode=create", "-XX:AOTConfiguration={base}.input", "-XX:AOTCache={base}.part"]),
            ("JDK 17 without classes.jsa", release("17.0.2"), "auto", False, CLASS_LIST,
             [QUIET_CDS, "-Xshare:dump", "-XX:SharedClassListFile={base}.input", "-XX:SharedArchiveFile={base}.part"])):
        for windowed in (False, True):
            label = "%s, %s" % (what, "tandemw with an error log" if windowed else "tandem")
            app = App(arch, text, java=True, own_archive=own, fast=fast, params=params, windowed=windowed,
                      extra="Error Log=%EXEDIR%\\error.log\r\n" if windowed else "")
            try:
                key = key_of(app.run(env=env)[2])
                base = "{dir}\\cache\\App-%s" % key
                app.put("cache/App-%s.conf" % key, training)
                _, code, options, traced = app.run(env=env)
                given = ["-Xss1m", "-Dspace=a b", "-XX:+UseParallelGC", "--add-reads=a b", '--add-opens=a"b\\"c',
                         "--add-exports=C:\\d\\", "-Ddb.password=hunter2"]
                if (code, options) != (0, [CLASS_PATH] + given):
                    problems.append("%s: the assembling start: exit %d, options %r" % (label, code, options))
                if "fast start assembles in the background: %s.part" % base not in traced:
                    problems.append("%s: trace %r" % (label, traced))
                check_assembler(app, label, key, user, assembly, problems)
            finally:
                app.remove()


def case_assembled_as_the_training_start_ends(arch, problems):
    # The VM writes its class list or recording and ends: main returns, or
    # System.exit (the exit hook), in either program. The runtime's java
    # program then makes the cache from it; the next start finds it.
    for what, text, fast, training, assembly in (
            ("JDK 17: a class list", release("17.0.2"), "auto", "-XX:DumpLoadedClassList={base}.conf",
             [QUIET_CDS, "-Xshare:dump", "-XX:SharedClassListFile={base}.input", "-XX:SharedArchiveFile={base}.part"]),
            ("JDK 25 with aot", release("25.0.3"), "aot", "-XX:AOTConfiguration={base}.conf",
             [QUIET_AOT, "-XX:AOTMode=create", "-XX:AOTConfiguration={base}.input", "-XX:AOTCache={base}.part"])):
        for windowed, control in ((False, ""), (True, "main-exits=0\n")):
            label = "%s, %s" % (what, "tandemw, System.exit" if windowed else "tandem, main returns")
            app = App(arch, text, java=True, fast=fast, windowed=windowed,
                      extra="Error Log=%EXEDIR%\\error.log\r\n" if windowed else "")
            try:
                app.put("jre/bin/client/jvm.control", ("writes-training\n" + control).encode())
                _, code, options, traced = app.run()
                key = key_of(options)
                base = "{dir}\\cache\\App-%s" % key
                if code != 0 or not options or options[-1] != training.replace("{base}", base):
                    problems.append("%s: the training start: exit %d, options %r" % (label, code, options))
                if traced[-1:] != ["fast start assembles in the background: %s.part" % base]:
                    problems.append("%s: trace %r" % (label, traced))
                check_assembler(app, label, key, [], assembly, problems)
                if windowed:
                    continue
                # The stand-in makes no cache: the next start remembers
                # that, and no start after it trains again.
                wait_gone(app.path("cache/App-%s.lock" % key))
                _, code, options, traced = app.run()
                said = "fast start: the assembly made no cache; none is made again for this launch: %s.part" % base
                if (code, options, said in traced) != (0, [CLASS_PATH], True):
                    problems.append("%s: after the assembly failed: exit %d, options %r, trace %r" %
                                    (label, code, options, traced))
                _, code, options, traced = app.run()
                said = "no fast start: the cache could not be made or used for this launch before"
                if (code, options, said in traced, app.cache_files()) != \
                        (0, [CLASS_PATH], True, ["App-%s.args" % key, "App-%s.failed" % key]):
                    problems.append("%s: the start after: exit %d, options %r, trace %r, files %r" %
                                    (label, code, options, traced, app.cache_files()))
            finally:
                app.remove()


def wait_gone(path):
    """Waits until the lock's last holder has ended, which deletes it."""
    for _ in range(1200):
        if not os.path.exists(path):
            return
        time.sleep(0.1)


def acl_of(arch, path):
    """The owner and access list of a file or folder, the user written USER."""
    done = subprocess.run([winrun.WINE64, os.path.join(winrun.testbin("x64"), "acl.exe"), winrun.windows_path(path)],
                          stdout=subprocess.PIPE, stderr=subprocess.DEVNULL, env=winrun.environment(), timeout=120)
    return done.stdout.decode("latin-1").strip()


def granted(acl):
    """Whom an access list's entries that allow grant to, and what."""
    return [(entry.split(";")[4], entry.split(";")[1]) for entry in re.findall(r"\(A;([^)]*)\)", acl)]


def case_a_cache_the_vm_does_not_map(arch, problems):
    # Given a cache, the launcher asks the VM whether it maps one: a cache
    # that it does not is removed, and the next start trains anew.
    app = App(arch, release("17.0.2"))
    try:
        key = key_of(app.run()[2])
        app.put("cache/App-%s-100.jsa" % key, DYNAMIC + b"\0" * 96)
        app.put("jre/bin/client/jvm.control", b"not-sharing\n")
        cache = "{dir}\\cache\\App-%s-100.jsa" % key
        _, code, options, traced = app.run()
        if (code, options[-1:], app.cache_files()) != (0, ["-XX:SharedArchiveFile=" + cache],
                                                        ["App-%s.refused" % key]) or \
                "fast start: the VM does not map the cache: " + cache not in traced:
            problems.append("not mapped: exit %d, options %r, files %r, trace %r" %
                            (code, options, app.cache_files(), traced))
        _, code, options, traced = app.run()
        if code != 0 or not (options or [""])[-1].startswith("-XX:ArchiveClassesAtExit="):
            problems.append("the next start: exit %d, options %r" % (code, options))
    finally:
        app.remove()


def case_folder_for_the_user_alone(arch, problems):
    # The folder is made for the user alone, and a folder that someone else
    # may write is never used: anyone who may write it could plant classes
    # in a cache. (Wine keeps a folder's access list as its file mode, and
    # adds SYSTEM.)
    app = App(arch, release("17.0.2"))
    try:
        _, code, options, traced = app.run()
        acl = acl_of(arch, app.path("cache"))
        others = [sid for sid, _ in granted(acl) if sid not in ("USER", "SY")]
        if code != 0 or len(options or []) != 3 or not acl.startswith("O:USER") or \
                ("USER", "FA") not in granted(acl) or others:
            problems.append("made: exit %d, options %r, access list %r" % (code, options, acl))
    finally:
        app.remove()
    app = App(arch, release("17.0.2"))
    try:
        os.makedirs(app.path("cache"))
        os.chmod(app.path("cache"), 0o777)
        _, code, options, traced = app.run()
        said = "no fast start: others than the user may write the folder: {dir}\\cache"
        if (code, options, said in traced, app.cache_files()) != (0, [CLASS_PATH], True, []):
            problems.append("others may write it: exit %d, options %r, trace %r, access list %r" %
                            (code, options, traced, acl_of(arch, app.path("cache"))))
    finally:
        app.remove()


def case_two_at_once(arch, problems):
    app = App(arch, release("17.0.2"))
    try:
        app.put("jre/bin/client/jvm.control", b"main-reads-input\n")
        env = winrun.environment({"TANDEM_TRACE": winrun.windows_path(app.path("first.log"))})
        first = subprocess.Popen([winrun.WINE64, os.path.join(winrun.testbin("x64"), "launch.exe"),
                                  winrun.windows_path(app.path("code.txt")), app.command().hex()],
                                 cwd=app.dir, env=env, stdin=subprocess.PIPE, stdout=subprocess.DEVNULL,
                                 stderr=subprocess.DEVNULL)
        try:
            log = app.path("jre/bin/client/jvm.log")
            # The first start's main runs until its input ends.
            while first.poll() is None and not (os.path.exists(log) and
                                                "main reads its input" in open(log, encoding="utf-8").read()):
                time.sleep(0.05)
            os.remove(log)
            app.put("jre/bin/client/jvm.control", b"")
            out, code, second, traced = app.run()
        finally:
            first.stdin.close()
            first.wait(timeout=300)
        trains = any(o.startswith("-XX:ArchiveClassesAtExit=") for o in second or [])
        if trains or second != [CLASS_PATH] or code != 0 or \
                "no fast start: another start is making the cache" not in traced:
            problems.append("the second start meanwhile: options %r, exit %d, trace %r" % (second, code, traced))
    finally:
        app.remove()


def case_no_usable_folder(arch, problems):
    # The start goes on as the plain one, and the trace says why.
    for what, folder, traced in (
            ("below a file", "%EXEDIR%\\app.jar\\cache",
             "no fast start: the folder cannot be made: {dir}\\app.jar\\cache"),
            ("relative", "cache", "no fast start: the folder is not a whole path: cache"),
            # The root of whatever drive is current.
            ("from the current drive's root", "\\ViewerCache",
             "no fast start: the folder is not a whole path: \\ViewerCache"),
            ("a semicolon", "%EXEDIR%\\a;b", "no fast start: a cache's path would hold ';', ',' or '%': {dir}\\a;b")):
        app = App(arch, release("17.0.2"), folder=folder)
        try:
            out, code, options, got = app.run()
            if (out, code, options) != (b"", 0, [CLASS_PATH]) or traced not in got:
                problems.append("%s: %r, exit %d, options %r, trace %r" % (what, out, code, options, got))
        finally:
            app.remove()


def case_folders_of_classes(arch, problems):
    # HotSpot archives no classes of a folder, and a start that would ends
    # with an error: such a start is the plain one.
    for what, params, trains in (
            ("a class path folder", None, False),
            ("a module path folder of jars", "--module-path=%EXEDIR%\\mods", True),
            ("a module path folder of exploded modules", "--module-path=%EXEDIR%\\exploded", False)):
        app = App(arch, release("17.0.2"), params=params)
        try:
            app.put("classes/app/Main.class", b"class")
            app.put("mods/viewer.jar", b"module")
            app.put("exploded/org.viewer/module-info.class", b"module")
            app.put("exploded/org.viewer/org/viewer/Main.class", b"class")
            if not params:
                ini = open(app.path("App.ini"), "rb").read().replace(b"%EXEDIR%\\app.jar", b"%EXEDIR%\\classes")
                app.put("App.ini", ini)
            _, code, options, traced = app.run()
            refused = [l for l in traced if l.startswith("no fast start: the VM archives no classes of a folder: ")]
            if code != 0 or any("ArchiveClassesAtExit" in o for o in options or []) != trains or \
                    bool(refused) == trains:
                problems.append("%s: exit %d, options %r, trace %r" % (what, code, options, traced))
        finally:
            app.remove()


CASES = [(name[len("case_"):].replace("_", " "), f) for name, f in sorted(globals().items())
         if name.startswith("case_")]


def main():
    arch = sys.argv[1]
    only = sys.argv[2] if len(sys.argv) > 2 else ""
    report = winrun.Report()
    for name, function in CASES:
        if only in name:
            problems = []
            report.check("[%s] %s" % (arch, name), lambda f=function: f(arch, problems) or problems)
    return report.end(arch)


if __name__ == "__main__":
    sys.exit(main())

#!/usr/bin/env python3
"""run_contract.py [--java-home DIR] LAUNCHER CLASSES [CASE...]

Runs contract_launcher against the real Java VM, one child process per case
(a process can create only one VM), and checks exit status and output bytes.
Without CASE every case runs. The VM is the one of the Java home DIR when
given, else that of JAVA_HOME, else an installed OpenJDK 17. Exit status 77
(skipped) when that Java VM library or the compiled classes are not at hand.
"""
import fcntl
import glob
import os
import re
import shutil
import subprocess
import sys
import tempfile
import zipfile

SKIP = 77


def skip(reason):
    print("SKIPPED: " + reason)
    sys.exit(SKIP)


def find_libjvm(java_home=None):
    java_home = java_home or os.environ.get("JAVA_HOME")
    if java_home:
        path = os.path.join(java_home, "lib", "server", "libjvm.so")
        if not os.path.isfile(path):
            skip("the Java home %s holds no lib/server/libjvm.so" % java_home)
        return path
    candidates = ["/usr/lib/jvm/java-17-openjdk-amd64/lib/server/libjvm.so"]
    found = sorted(glob.glob("/usr/lib/jvm/*/lib/server/libjvm.so"))
    candidates += [p for p in found if "17" in os.path.basename(p.split("/lib/server/")[0])]
    candidates += found
    for path in candidates:
        if os.path.isfile(path):
            return path
    skip("no Java VM library: set JAVA_HOME or install OpenJDK 17 under /usr/lib/jvm")


class Launcher:
    def __init__(self, program, libjvm, classes):
        self.program, self.libjvm, self.classes = program, libjvm, classes
        self.env = dict(os.environ, LC_ALL="C.UTF-8", LANG="C.UTF-8")
        # The VM reads these itself; any of them would add options to every run.
        for name in ("JAVA_TOOL_OPTIONS", "_JAVA_OPTIONS", "JDK_JAVA_OPTIONS", "TANDEM_TRACE"):
            self.env.pop(name, None)

    def command(self, main_class, options=(), arguments=(), class_path=None, windowed=False, libjvm=None,
                fast_start=None):
        """The command line; fast_start: (mode, cache folder, runtime home or None)."""
        command = [self.program] + (["--windowed"] if windowed else [])
        command += [libjvm or self.libjvm, self.classes if class_path is None else class_path, main_class]
        for option in options:
            command += ["--opt", option]
        if fast_start:
            mode, folder, home = fast_start
            command += ["--fast-start", mode, "--cache", folder] + (["--home", home] if home else [])
        command.append("--")
        return command + [a if isinstance(a, bytes) else a.encode("utf-8") for a in arguments]

    def run(self, main_class, options=(), arguments=(), class_path=None, merged=False, locale=None,
            windowed=False, env_extra=None, libjvm=None, cwd=None, fast_start=None):
        """(exit status, stdout, stderr); class_path "": none given; libjvm: another runtime's VM
        library; cwd: the folder it starts in; merged: stderr in the stdout pipe, in the order written.
        Arguments given as bytes are passed as they are; locale sets LC_ALL and LANG; windowed:
        as the windowed program, whose boxes come out as "Box: <text>" lines; fast_start: see command."""
        command = self.command(main_class, options, arguments, class_path, windowed, libjvm, fast_start)
        env = dict(self.env, LC_ALL=locale, LANG=locale) if locale else dict(self.env)
        env.update(env_extra or {})
        done = subprocess.Popen(command, env=env, stdout=subprocess.PIPE, cwd=cwd,
                                stderr=subprocess.STDOUT if merged else subprocess.PIPE)
        out, err = done.communicate(timeout=60)
        # The process id, which names a crash report.
        self.pid = done.pid
        return done.returncode, out, err


def expect(failures, what, actual, wanted):
    if actual != wanted:
        failures.append("%s: got %r, wanted %r" % (what, actual, wanted))


def expect_in(failures, what, text, part):
    if part not in text:
        failures.append("%s: %r not found in %r" % (what, part, text))


def code_points(argument):
    return "arg" + "".join(" %x" % ord(c) for c in argument) + "\n"


ARGUMENTS = [
    "two words", '"quoted"', "", "  padded  ", "tab\there", "back\\slash\\",
    "h\u00e9llo", "\u65e5\u672c\u8a9e",
    # Outside the Basic Multilingual Plane: standard UTF-8 here, which the
    # VM's modified UTF-8 (NewStringUTF) would not decode to one code point.
    "\U0001f600",
    "-Dnot.an.option=1",
]


def case_arguments(launcher, failures):
    status, out, err = launcher.run("contract.ShowArguments", arguments=ARGUMENTS)
    wanted = "count %d\n" % len(ARGUMENTS) + "".join(code_points(a) for a in ARGUMENTS)
    expect(failures, "exit status", status, 0)
    expect(failures, "stdout", out.decode("ascii", "replace"), wanted)
    expect(failures, "stderr", err, b"")


# A locale whose character set is not UTF-8, as a Western Windows system's
# code page 1252 is not: test.sh generates it.
LATIN1 = "en_US.ISO-8859-1"


def case_latin1_arguments(launcher, failures):
    # The launcher decodes the bytes with the locale's character set (the
    # system's code page on Windows) and hands Java the characters. Java 18
    # and later would decode the bytes as UTF-8 whatever the locale.
    if LATIN1.lower().replace("-", "") not in subprocess.run(["locale", "-a"], capture_output=True,
                                                             text=True).stdout.lower().replace("-", ""):
        failures.append("the locale %s is missing (test.sh generates it)" % LATIN1)
        return
    status, out, err = launcher.run("contract.ShowArguments", arguments=[b"Caf\xe9.txt", b"\xa0\xff"],
                                    locale=LATIN1)
    expect(failures, "exit status", status, 0)
    expect(failures, "stdout", out.decode("ascii", "replace"),
           "count 2\n" + code_points("Caf\u00e9.txt") + code_points("\u00a0\u00ff"))
    expect(failures, "stderr", err, b"")


def case_no_arguments(launcher, failures):
    # main gets an empty array, not null.
    status, out, err = launcher.run("contract.ShowArguments")
    expect(failures, "exit status", status, 0)
    expect(failures, "stdout", out, b"count 0\n")
    expect(failures, "stderr", err, b"")


def case_options(launcher, failures):
    # The VM lists its options in the order received; of a repeated property
    # the last one wins.
    options = ["-Dcontract.probe=one", "-Dcontract.probe=two words", "-Xss2m"]
    status, out, err = launcher.run("contract.ShowOptions", options=options)
    wanted = ("probe two words\nclass path %s\n" % launcher.classes +
              "".join("option %s\n" % o for o in options))
    expect(failures, "exit status", status, 0)
    expect(failures, "stdout", out.decode("utf-8", "replace"), wanted)


def case_class_path_first(launcher, failures):
    # The VM lists no -Djava.class.path among its input arguments, and the
    # last one given wins. So the configured class path (a folder that does
    # not exist) must come first for a class path option given after it to
    # find the class.
    status, out, err = launcher.run("contract.ShowOptions", class_path="/nonexistent/contract",
                                    options=["-Djava.class.path=" + launcher.classes])
    expect(failures, "exit status", status, 0)
    expect_in(failures, "stdout", out.decode("utf-8", "replace"), "class path %s\n" % launcher.classes)


def case_package(launcher, failures):
    status, out, err = launcher.run("contract.pkg.Hello")
    expect(failures, "exit status", status, 0)
    expect(failures, "stdout", out, b"hello from contract.pkg.Hello\n")


def case_missing_class(launcher, failures):
    status, out, err = launcher.run("no.such.Clazz")
    expect(failures, "exit status", status, 255)
    expect(failures, "stdout", out, b"Error: Could not find the main class no/such/Clazz.\n \n")
    expect_in(failures, "stderr", err, b"java.lang.NoClassDefFoundError: no/such/Clazz")


def case_no_main(launcher, failures):
    # The VM leaves NoSuchMethodError pending: Java describes it, then the
    # launcher reports. The class's main() of the wrong signature is never called.
    status, out, _ = launcher.run("contract.NoMain", merged=True)
    report = b"Error: No main method found in specified class.\n \n"
    expect(failures, "exit status", status, 255)
    expect(failures, "the report, last", out[-len(report):], report)
    described = out[:-len(report)]
    expect_in(failures, "the description, first", described, b"java.lang.NoSuchMethodError: ")
    expect_in(failures, "the description, first", described, b"main([Ljava/lang/String;)V")


def case_uncaught_exception(launcher, failures):
    status, out, err = launcher.run("contract.Throws")
    expect(failures, "exit status", status, 0)
    expect(failures, "stdout", out, b"before the throw\n")
    expect_in(failures, "stderr", err, b"java.lang.IllegalStateException: contract: thrown from main")


def case_single_instance_method(launcher, failures):
    # A later start's arguments reach the method whole and in order, on a
    # thread of its own that leaves the VM after: main runs and ends as ever.
    status, out, err = launcher.run("contract.LaterStart", env_extra={"CONTRACT_LATER_START": "contract.LaterStart.openFiles"})
    expect(failures, "exit status", status, 0)
    expect(failures, "stdout", out.decode("ascii", "replace"),
           "openFiles 2 daemon=true\n" + code_points("\u03a9mega.txt") + code_points("a b") + "method found: 1\n"
           + "main, the method's thread was another\n")
    expect(failures, "stderr", err, b"")


def case_single_instance_method_throws(launcher, failures):
    # The exception is described on the VM's error output and ends nothing.
    status, out, err = launcher.run("contract.LaterStart", env_extra={"CONTRACT_LATER_START": "contract.LaterStart.fails"})
    expect(failures, "exit status", status, 0)
    expect(failures, "stdout", out, b"method found: 1\nmain, the method's thread was another\n")
    expect_in(failures, "stderr", err, b"java.lang.IllegalStateException: contract: thrown from the single instance method")


def case_single_instance_method_missing(launcher, failures):
    # A class or a method that is not there is traced, once, and the VM runs on.
    for method in ("contract.LaterStart.openFolders", "contract.Nowhere.openFiles", "openFiles"):
        trace = tempfile.mktemp(prefix="contract-trace-")
        try:
            status, out, err = launcher.run("contract.LaterStart", env_extra={"CONTRACT_LATER_START": method,
                                                                             "TANDEM_TRACE": trace})
            traced = open(trace, "rb").read().decode("utf-8", "replace") if os.path.exists(trace) else ""
        finally:
            if os.path.exists(trace):
                os.remove(trace)
        expect(failures, method + ": exit status", status, 0)
        expect(failures, method + ": stdout", out, b"method found: 0\nmain, the method's thread was another\n")
        expect(failures, method + ": stderr", err, b"")
        told = "names no class and method" if "." not in method else "not found"
        expect(failures, method + ": traced", len(re.findall("Single Instance Method %s: %s" % (told, re.escape(method)), traced)), 1)


def case_system_exit(launcher, failures):
    status, out, err = launcher.run("contract.ExitThree")
    expect(failures, "exit status", status, 3)
    expect(failures, "stdout", out, b"exiting with 3\n")


def case_bad_option(launcher, failures):
    status, out, err = launcher.run("contract.pkg.Hello", options=["-XX:+NoSuchOptionAtAll"])
    expect(failures, "exit status", status, 255)
    expect(failures, "stdout", out, b"Error: JNI exception: failed to create the Java VM.\n \n")
    expect_in(failures, "stderr", err, b"NoSuchOptionAtAll")


def case_late_thread(launcher, failures):
    status, out, err = launcher.run("contract.LateThread")
    expect(failures, "exit status", status, 0)
    expect(failures, "stdout", out, b"main returned\nlate thread done\n")


# How the VM fails to start, and what each program makes of it. The console
# program leaves the VM's words on standard error, as they always were; the
# windowed one (which has none) shows them in its box. The VM refuses an
# option and returns from JNI_CreateJavaVM; it ends a start that cannot
# reserve its heap itself, through its abort hook, with exit status 1.
VM_FAILURES = [
    # (what, options, exit status, the VM's words)
    ("an unknown -X option", ["-Xfoo"], 255, b"Unrecognized option: -Xfoo"),
    ("an unknown -XX flag", ["-XX:+NoSuchOptionAtAll"], 255, b"Unrecognized VM option 'NoSuchOptionAtAll'"),
    ("a heap that cannot be reserved", ["-Xmx100t"], 1, b"Could not reserve enough space for"),
]
FAILED_TO_CREATE = b"JNI exception: failed to create the Java VM.\n"


def case_vm_failures(launcher, failures):
    for what, options, code, words in VM_FAILURES:
        status, out, err = launcher.run("contract.pkg.Hello", options=options)
        expect(failures, what + ", console: exit status", status, code)
        expect(failures, what + ", console: the launcher's report", out.endswith(b"Error: " + FAILED_TO_CREATE + b" \n"),
               code == 255)
        expect_in(failures, what + ", console: the VM's words", out + err, words)

        status, out, err = launcher.run("contract.pkg.Hello", options=options, windowed=True)
        expect(failures, what + ", windowed: exit status", status, code)
        box = b"Box: " + FAILED_TO_CREATE + b"\n"
        expect(failures, what + ", windowed: the box, its heading", out[:len(box)], box)
        expect_in(failures, what + ", windowed: the box, the VM's words", out, words)
        expect(failures, what + ", windowed: one box", out.count(b"Box: "), 1)


def case_vm_exits(launcher, failures):
    # Once main runs, the program's end is its own: no box, whatever the code.
    for main_class, code, printed in (("contract.ExitThree", 3, b"exiting with 3\n"),
                                      ("contract.pkg.Hello", 0, b"hello from contract.pkg.Hello\n")):
        for windowed in (False, True):
            status, out, err = launcher.run(main_class, windowed=windowed)
            what = "%s%s" % (main_class, " windowed" if windowed else "")
            expect(failures, what + ": exit status", status, code)
            expect(failures, what + ": stdout", out, printed)
            expect(failures, what + ": stderr", err, b"")


def case_exception_handler(launcher, failures):
    # The application's own uncaught-exception handler sees what main threw,
    # as under java; nothing else describes it.
    status, out, err = launcher.run("contract.Handled")
    expect(failures, "exit status", status, 0)
    expect(failures, "stdout", out, b"handled in main: contract: for the handler\n")
    expect(failures, "stderr", err, b"")


def case_exception_box(launcher, failures):
    status, out, err = launcher.run("contract.Throws", windowed=True)
    expect(failures, "exit status", status, 0)
    box = (b"Box: Exception in main: java.lang.IllegalStateException: contract: thrown from main\n"
           b"    at contract.Throws.main(Throws.java:6)\n\n")
    expect(failures, "stdout", out, b"before the throw\n" + box)
    # The default handler still describes it, after the box.
    expect_in(failures, "stderr", err, b'Exception in thread "main" java.lang.IllegalStateException')
    # A toString() that throws leaves the box with what could be read.
    status, out, err = launcher.run("contract.BadToString", windowed=True)
    expect(failures, "toString throws: exit status", status, 0)
    expect(failures, "toString throws: stdout", out, b"Box: Exception in main: \n\n")


# main runs on a thread of its own whose stack -Xss sets, as under java. In
# the interpreter (-Xint, so that every frame has the same size whatever the
# compilers do), 70,000 frames of contract.Recurse need some 11 MB: more
# than the 8 MB of the process's first thread, whose stack -Xss never sets.
RECURSION = [
    # (the stack option, whether the recursion finishes)
    ("-Xss16m", True),
    ("-Xss8m", False),
    # What HotSpot also reads as 16 MB.
    ("-Xss0x1000000", True),
    ("-XX:ThreadStackSize=16384", True),
]


def case_deep_recursion(launcher, failures):
    for option, finishes in RECURSION:
        status, out, err = launcher.run("contract.Recurse", options=[option, "-Xint"], arguments=["70000"])
        expect(failures, option + ": exit status", status, 0)
        expect(failures, option + ": stdout", out, b"depth 70000\n" if finishes else b"")
        if not finishes:
            expect_in(failures, option + ": stderr", err, b"java.lang.StackOverflowError")


# A modular application: the launcher passes no class path when the settings
# give a module path instead (--module-path=, to which it joins java's -p),
# and the VM's options --module-path= and --add-modules= resolve the module.
MODULAR_OUT = b"module contract.modular\nclass path \n"


def modules(launcher):
    return os.path.join(os.path.dirname(launcher.classes), "modules")


def case_modular_main_class(launcher, failures):
    status, out, err = launcher.run("contract.modular.Main", class_path="",
                                    options=["--module-path=" + modules(launcher), "--add-modules=contract.modular"])
    expect(failures, "exit status", status, 0)
    expect(failures, "stdout", out, MODULAR_OUT)
    expect(failures, "stderr", err, b"")


def linked_runtime(launcher, failures):
    """A runtime image of java.base and the module, linked by the VM's own JDK with jlink; made
    once and kept beside the classes for later cases and runs, until the module is compiled anew."""
    java_home = os.path.dirname(os.path.dirname(os.path.dirname(launcher.libjvm)))
    image = os.path.join(os.path.dirname(launcher.classes), "linked", os.path.basename(java_home))
    compiled = os.path.getmtime(os.path.join(modules(launcher), "contract.modular", "module-info.class"))
    if os.path.isfile(os.path.join(image, "release")) and os.path.getmtime(os.path.join(image, "release")) > compiled:
        return image
    shutil.rmtree(image, ignore_errors=True)
    partial = image + ".partial"
    shutil.rmtree(partial, ignore_errors=True)
    done = subprocess.run([os.path.join(java_home, "bin", "jlink"), "--module-path", modules(launcher),
                           "--add-modules", "contract.modular", "--no-header-files", "--no-man-pages",
                           "--output", partial], stdout=subprocess.PIPE, stderr=subprocess.STDOUT, timeout=120)
    if done.returncode:
        failures.append("jlink failed: %r" % done.stdout)
        return None
    os.rename(partial, image)
    return image


def case_modular_runtime(launcher, failures):
    # The module is part of the runtime image: neither class path nor module path.
    image = linked_runtime(launcher, failures)
    if not image:
        return
    status, out, err = launcher.run("contract.modular.Main", class_path="",
                                    libjvm=os.path.join(image, "lib", "server", "libjvm.so"))
    expect(failures, "exit status", status, 0)
    expect(failures, "stdout", out, MODULAR_OUT)
    expect(failures, "stderr", err, b"")


def case_crash_report(launcher, failures):
    # HotSpot names its crash report on its standard output, never through
    # the hook: the windowed program's box names it, where HotSpot writes it
    # (the current folder without -XX:ErrorFile).
    folder = tempfile.mkdtemp(prefix="contract-crash-")
    try:
        for what, options, name in (("the current folder", [], "hs_err_pid{pid}.log"),
                                    ("-XX:ErrorFile", ["-XX:ErrorFile=" + folder + "/crash-%p.log"], "crash-{pid}.log")):
            status, out, err = launcher.run("contract.Crash", options=options + ["-XX:-CreateCoredumpOnCrash"],
                                            windowed=True, cwd=folder)
            report = os.path.join(folder, name.format(pid=launcher.pid))
            expect(failures, what + ": the report was written", os.path.isfile(report), True)
            # Its name, then its own summary: the VM's last words.
            expect_in(failures, what + ": the box", out, b"Box: The Java VM ended with a fatal error.\n"
                      b"Its crash report: " + report.encode() + b"\n\n"
                      b"# A fatal error has been detected by the Java Runtime Environment:\n")
            expect_in(failures, what + ": the box names the frame", out, b"# Problematic frame:\n# ")
    finally:
        shutil.rmtree(folder, ignore_errors=True)


def case_crash_report_at_start(launcher, failures):
    # A native agent that crashes the VM before JNI_CreateJavaVM returns:
    # HotSpot writes a report then too, which the box names, with its
    # summary.
    folder = tempfile.mkdtemp(prefix="contract-crash-")
    agent = os.path.join(os.path.dirname(launcher.classes), "libcrash_agent.so")
    try:
        status, out, err = launcher.run("contract.pkg.Hello", windowed=True, cwd=folder,
                                        options=["-agentpath:" + agent, "-XX:-CreateCoredumpOnCrash"])
        report = os.path.join(folder, "hs_err_pid%d.log" % launcher.pid)
        expect(failures, "the report was written", os.path.isfile(report), True)
        expect_in(failures, "the box", out, b"Box: JNI exception: failed to create the Java VM.\n"
                  b"Its crash report: " + report.encode() + b"\n\n"
                  b"# A fatal error has been detected by the Java Runtime Environment:\n")
        expect_in(failures, "the box names the frame", out, b"# Problematic frame:\n# C  [libcrash_agent.so+")
    finally:
        shutil.rmtree(folder, ignore_errors=True)


def case_agent_exit(launcher, failures):
    # A Java agent's premain that ends the program while the VM starts: with
    # 0 no failure, without a word; else the box with the VM's code.
    folder = tempfile.mkdtemp(prefix="contract-agent-")
    try:
        jar = os.path.join(folder, "agent.jar")
        with zipfile.ZipFile(jar, "w") as archive:
            archive.writestr("META-INF/MANIFEST.MF", "Manifest-Version: 1.0\r\nPremain-Class: contract.ExitAgent\r\n\r\n")
            archive.write(os.path.join(launcher.classes, "contract", "ExitAgent.class"), "contract/ExitAgent.class")
        for code in (0, 5):
            for windowed in (False, True):
                what = "exit %d%s" % (code, " windowed" if windowed else "")
                status, out, err = launcher.run("contract.pkg.Hello", options=["-javaagent:%s=%d" % (jar, code)],
                                                windowed=windowed)
                expect(failures, what + ": exit status", status, code)
                said = b"premain exits with %d\n" % code
                box = b"Box: JNI exception: failed to create the Java VM.\n"
                expect(failures, what + ": stdout", out, said + (box + b"\n" if windowed and code else b""))
    finally:
        shutil.rmtree(folder, ignore_errors=True)


# ---------------------------------------------------------------- fast start

HELLO = b"hello from contract.pkg.Hello\n"
# The options that make a training start, whatever the row.
TRAINING = ("-XX:ArchiveClassesAtExit=", "-XX:+AutoCreateSharedArchive", "-XX:AOTMode=record",
            "-XX:DumpLoadedClassList=")
CACHE_NAME = re.compile(r"^contract-[0-9a-f]{16}-(\d+)\.(jsa|aot)$")


def home_of(libjvm):
    return os.path.dirname(os.path.dirname(os.path.dirname(libjvm)))


def vm_major(libjvm):
    with open(os.path.join(home_of(libjvm), "release")) as f:
        version = re.search(r'JAVA_VERSION="(?:1\.)?(\d+)', f.read())
    return int(version.group(1))


class FastStart:
    """A work folder with the contract classes in app.jar, the cache folder
    and the class loading log, which tells where the main class came from."""

    def __init__(self, launcher, work, mode="auto"):
        self.launcher, self.work, self.mode = launcher, work, mode
        self.jar = os.path.join(work, "app.jar")
        self.folder = os.path.join(work, "cache")
        self.log = os.path.join(work, "classes.log")
        self.trace = os.path.join(work, "trace.log")
        self.libjvm, self.home = None, None
        self.windowed = False
        self.edition = 0
        self.write_jar()

    def write_jar(self):
        """A new edition of the jar: other bytes, so another size and time."""
        self.edition += 1
        with zipfile.ZipFile(self.jar, "w") as jar:
            for root, _, files in os.walk(self.launcher.classes):
                for name in files:
                    if name.endswith(".class"):
                        path = os.path.join(root, name)
                        jar.write(path, os.path.relpath(path, self.launcher.classes))
            jar.writestr("edition.txt", "edition %d\n" % self.edition * self.edition)

    def command(self, main, arguments=()):
        return self.launcher.command(main, class_path=self.jar, arguments=arguments, libjvm=self.libjvm,
                                     fast_start=(self.mode, self.folder, self.home))

    def start(self, main="contract.pkg.Hello", options=()):
        """(exit status, stdout, stderr, where the main class came from: "cache", "jar" or None)."""
        for path in (self.log, self.trace):
            if os.path.exists(path):
                os.remove(path)
        options = ["-Xlog:class+load=info:file=%s::filecount=0" % self.log] + list(options)
        # The windowed program takes all the VM prints, its log files' lines
        # too: there the trace tells whether the start was given the cache.
        status, out, err = self.launcher.run(main, options, class_path=self.jar, libjvm=self.libjvm,
                                             windowed=self.windowed, fast_start=(self.mode, self.folder, self.home),
                                             env_extra={"TANDEM_TRACE": self.trace} if self.windowed else None)
        source = None
        if self.windowed:
            traced = open(self.trace, errors="replace").read() if os.path.exists(self.trace) else ""
            source = "cache" if "fast start cache: " in traced else "jar"
        elif os.path.exists(self.log):
            for line in open(self.log, errors="replace"):
                if (" %s source: " % main) in line:
                    source = "cache" if "shared objects file" in line else "jar"
        return status, out, err, source

    def settle(self):
        """Waits until no start or background assembler holds a lock of the folder."""
        for lock in glob.glob(os.path.join(self.folder, "*.lock")):
            with open(lock) as f:
                fcntl.flock(f, fcntl.LOCK_EX)
                fcntl.flock(f, fcntl.LOCK_UN)

    def caches(self):
        return sorted(n for n in os.listdir(self.folder) if CACHE_NAME.match(n)) if os.path.isdir(self.folder) else []

    def until_cached(self, failures, what, main="contract.pkg.Hello", out=HELLO, status=0, options=()):
        """Starts until main's class comes from the cache; each start must print
        exactly what main prints and end with its status. The number of starts."""
        for count in range(1, 6):
            got_status, got_out, err, source = self.start(main, options)
            expect(failures, "%s, start %d: exit status" % (what, count), got_status, status)
            expect(failures, "%s, start %d: stdout" % (what, count), got_out, out)
            expect(failures, "%s, start %d: stderr" % (what, count), err, b"")
            self.settle()
            if source == "cache":
                return count
        failures.append("%s: never started from the cache" % what)
        return 0


def fast_start_case(mode="auto"):
    """Runs a fast start case in a work folder of its own."""
    def wrap(function):
        def case(launcher, failures):
            work = tempfile.mkdtemp(prefix="tandem-fast-")
            try:
                function(launcher, failures, FastStart(launcher, work, mode))
            finally:
                shutil.rmtree(work, ignore_errors=True)
        case.__name__ = function.__name__
        return case
    return wrap


def starts_to_cache(fast, exits=False):
    """The start that first uses the cache: the second, as the first has the
    runtime's java program make it in the background once its VM has ended.
    The third where the first ends through System.exit in the console
    program, which gives the VM no hook to tell it of its end: the second
    has the cache made."""
    return 3 if exits and not fast.windowed else 2


@fast_start_case()
def case_fast_start_trains_then_uses(launcher, failures, fast):
    expect(failures, "starts until the cache is used", fast.until_cached(failures, "first"), starts_to_cache(fast))
    expect(failures, "the next start", fast.until_cached(failures, "next"), 1)
    caches = fast.caches()
    expect(failures, "cache files", len(caches), 1)
    if caches:
        size = int(CACHE_NAME.match(caches[0]).group(1))
        expect(failures, "the size in the name", os.path.getsize(os.path.join(fast.folder, caches[0])), size)


@fast_start_case("aot")
def case_fast_start_aot(launcher, failures, fast):
    # JDK 25 records, assembles in the background, then maps the AOT cache;
    # an older VM takes aot as auto.
    expect(failures, "starts until the cache is used", fast.until_cached(failures, "aot"), starts_to_cache(fast))
    extension = "aot" if vm_major(launcher.libjvm) >= 25 else "jsa"
    expect(failures, "the cache", [CACHE_NAME.match(c).group(2) for c in fast.caches()], [extension])


@fast_start_case()
def case_fast_start_exit_code(launcher, failures, fast):
    # System.exit ends the VM without returning to the launcher: the cache is
    # made all the same, and the exit code is the program's.
    for fast.windowed in (False, True):
        fast.folder = os.path.join(fast.work, "cache-windowed" if fast.windowed else "cache")
        expect(failures, "%s: starts until the cache is used" % ("windowed" if fast.windowed else "console"),
               fast.until_cached(failures, "exit", "contract.ExitThree", b"exiting with 3\n", 3),
               starts_to_cache(fast, exits=True))


@fast_start_case()
def case_fast_start_jar_changes(launcher, failures, fast):
    fast.until_cached(failures, "edition 1")
    first = fast.caches()
    fast.write_jar()
    expect(failures, "edition 2: trains anew", fast.until_cached(failures, "edition 2"), starts_to_cache(fast))
    second = [c for c in fast.caches() if c not in first]
    expect(failures, "edition 2: a cache of its own beside edition 1's",
           (len(second), set(first) <= set(fast.caches())), (1, True))
    for edition in (3, 4, 5):
        fast.write_jar()
        fast.until_cached(failures, "edition %d" % edition)
    # The three newest other caches are kept, an older one goes.
    expect(failures, "after edition 5: edition 1's cache gone, edition 2's and three more kept",
           (set(first) & set(fast.caches()), set(second) <= set(fast.caches()), len(fast.caches())),
           (set(), True, 4))


def hello_class(launcher, greeting):
    """contract.pkg.Hello's class file, which prints greeting (five letters,
    so the class file keeps its size) instead of "hello"."""
    with open(os.path.join(launcher.classes, "contract", "pkg", "Hello.class"), "rb") as f:
        return f.read().replace(b"hello from ", greeting + b" from ")


def write_fixed_jar(path, entries, manifest=None):
    """A jar as a reproducible build makes it: every entry, and the file
    itself, of one fixed time."""
    os.makedirs(os.path.dirname(path), exist_ok=True)
    with zipfile.ZipFile(path, "w", zipfile.ZIP_DEFLATED) as jar:
        if manifest:
            jar.writestr(zipfile.ZipInfo("META-INF/MANIFEST.MF", (2020, 1, 1, 0, 0, 0)),
                         "Manifest-Version: 1.0\r\n" + manifest + "\r\n\r\n")
        for name, data in entries:
            jar.writestr(zipfile.ZipInfo(name, (2020, 1, 1, 0, 0, 0)), data)
    os.utime(path, (1577836800, 1577836800))


def modes_of(launcher):
    return ("auto", "aot") if vm_major(launcher.libjvm) >= 25 else ("auto",)


@fast_start_case()
def case_fast_start_rebuilt_jar(launcher, failures, fast):
    # One text changed, the jar of the same size and time: the VM itself
    # looks at nothing else, and ran the old classes from its cache.
    for mode in modes_of(launcher):
        fast.mode, fast.folder = mode, os.path.join(fast.work, "cache-" + mode)
        for greeting in (b"hello", b"HELLO"):
            write_fixed_jar(fast.jar, [("contract/pkg/Hello.class", hello_class(launcher, greeting))])
            fast.until_cached(failures, "%s: %s" % (mode, greeting.decode()),
                              out=greeting + b" from contract.pkg.Hello\n")


@fast_start_case()
def case_fast_start_class_path_of_the_manifest(launcher, failures, fast):
    # The classes in a jar that the jar on the class path names in its
    # manifest: replaced, then gone.
    library = os.path.join(fast.work, "lib", "hello.jar")
    write_fixed_jar(fast.jar, [], manifest="Class-Path: lib/hello.jar")
    for mode in modes_of(launcher):
        fast.mode, fast.folder = mode, os.path.join(fast.work, "cache-" + mode)
        for greeting in (b"hello", b"HELLO"):
            write_fixed_jar(library, [("contract/pkg/Hello.class", hello_class(launcher, greeting))])
            os.utime(library, (1577836800 + len(greeting.decode().strip("hel")), ) * 2)
            fast.until_cached(failures, "%s: %s" % (mode, greeting.decode()),
                              out=greeting + b" from contract.pkg.Hello\n")
        os.remove(library)
        plain = launcher.run("contract.pkg.Hello", class_path=fast.jar)
        status, out, err = launcher.run("contract.pkg.Hello", class_path=fast.jar,
                                        fast_start=(fast.mode, fast.folder, None))
        expect(failures, mode + ": gone, as the plain start", (status, out, err), plain)
        write_fixed_jar(library, [("contract/pkg/Hello.class", hello_class(launcher, b"hello"))])


@fast_start_case()
def case_fast_start_relative_class_path(launcher, failures, fast):
    # The runtime's java program runs in the cache folder: a relative class
    # path entry, read from there, named no jar, and the cache it made held
    # none of the application's classes (and was refused).
    for mode in modes_of(launcher):
        fast.mode, fast.folder = mode, os.path.join(fast.work, "cache-" + mode)
        for count in range(1, 4):
            status, out, err = launcher.run("contract.pkg.Hello", class_path="app.jar", cwd=fast.work,
                                            env_extra={"TANDEM_TRACE": fast.trace},
                                            fast_start=(fast.mode, fast.folder, None))
            fast.settle()
            expect(failures, "%s, start %d" % (mode, count), (status, out, err), (0, HELLO, b""))
        traced = open(fast.trace, errors="replace").read() if os.path.exists(fast.trace) else ""
        expect(failures, mode + ": the third start maps the cache", "fast start cache: " in traced, True)


def cache_base(fast):
    """The path of the one cache in the folder, without its size and extension."""
    caches = fast.caches()
    return os.path.join(fast.folder, caches[0].rsplit("-", 1)[0]) if len(caches) == 1 else None


@fast_start_case()
def case_fast_start_where_training_would_fail(launcher, failures, fast):
    # A nearly full drive: the VM fails as it writes (JDK 25 ends a start
    # with 1, even one that calls System.exit(3)). A training file that
    # cannot be removed: JDK 17 printed that it cannot open it. Each start is
    # the plain one, quiet.
    for mode in modes_of(launcher):
        fast.mode = mode
        fast.folder = os.path.join(fast.work, "full-" + mode)
        for count in (1, 2):
            status, out, err = launcher.run("contract.ExitThree", class_path=fast.jar, env_extra={
                "TANDEM_FREE_BYTES": str(100 << 20)}, fast_start=(fast.mode, fast.folder, None))
            expect(failures, "%s: a nearly full drive, start %d" % (mode, count), (status, out, err),
                   (3, b"exiting with 3\n", b""))
        expect(failures, mode + ": a nearly full drive: no cache", fast.caches(), [])
        fast.folder = os.path.join(fast.work, "held-" + mode)
        fast.until_cached(failures, mode + ": before")
        base = cache_base(fast)
        if not base:
            failures.append(mode + ": no cache")
            continue
        for cache in fast.caches():
            os.remove(os.path.join(fast.folder, cache))
        # A folder of that name, which no start can remove.
        os.makedirs(os.path.join(base + ".conf", "held"))
        for count in (1, 2):
            status, out, err, source = fast.start()
            expect(failures, "%s: a training file that cannot be removed, start %d" % (mode, count),
                   (status, out, err), (0, HELLO, b""))
            fast.settle()


@fast_start_case()
def case_fast_start_shaping_options(launcher, failures, fast):
    # The runtime's java program that makes the cache gets the options that
    # shape it, and none of the others: the cache is still mapped. Neither
    # the variables of the launch nor its working folder: its own VM would
    # write the application's log files, named in JAVA_TOOL_OPTIONS relative
    # to the working folder (%p: one file for each VM).
    rows = [("a collector", ["-XX:+UseSerialGC"]),
            ("no compressed pointers", ["-XX:-UseCompressedOops"]),
            ("a module option", ["--add-opens=java.base/java.lang=ALL-UNNAMED"]),
            ("JMX and a secret", ["-Dcom.sun.management.jmxremote", "-Ddb.password=hunter2"])]
    for mode in modes_of(launcher):
        fast.mode = mode
        for what, options in rows:
            fast.folder = os.path.join(fast.work, "cache-%s-%s" % (mode, what.replace(" ", "-")))
            expect(failures, "%s, %s: starts until the cache is used" % (mode, what),
                   fast.until_cached(failures, "%s, %s" % (mode, what), options=options), starts_to_cache(fast))
            base = cache_base(fast)
            arguments = open(base + ".args").read() if base and os.path.exists(base + ".args") else ""
            expect(failures, "%s, %s: the assembly's options" % (mode, what),
                   [o for o in options if o in arguments], [o for o in options if not o.startswith("-D")])
        fast.folder = os.path.join(fast.work, "cache-%s-log" % mode)
        logs = os.path.join(fast.work, "logs")
        os.makedirs(logs, exist_ok=True)
        for count in (1, 2, 3):
            status, out, err = launcher.run("contract.pkg.Hello", class_path=fast.jar, cwd=logs,
                                            env_extra={"JAVA_TOOL_OPTIONS": "-Xlog:os=info:file=app-%p.log"},
                                            fast_start=(fast.mode, fast.folder, None))
            expect(failures, "%s: a log of JAVA_TOOL_OPTIONS, start %d" % (mode, count), (status, out), (0, HELLO))
            fast.settle()
        expect(failures, "%s: the application's log files alone" % mode,
               (len(glob.glob(os.path.join(logs, "app-*.log"))), glob.glob(os.path.join(fast.folder, "app-*.log"))),
               (3, []))
        shutil.rmtree(logs)


@fast_start_case()
def case_fast_start_flight_recording(launcher, failures, fast):
    # JDK 25's recording start disables a flight recording, and says so: the
    # class list instead.
    fast.mode = "aot"
    recording = os.path.join(fast.work, "app.jfr")
    options = ["-XX:StartFlightRecording=filename=" + recording, "-Xlog:jfr+startup=off"]
    expect(failures, "starts until the cache is used", fast.until_cached(failures, "recording", options=options),
           starts_to_cache(fast))
    expect(failures, "the cache", [CACHE_NAME.match(c).group(2) for c in fast.caches()], ["jsa"])
    expect(failures, "the recording", os.path.getsize(recording) > 0 if os.path.exists(recording) else False, True)


@fast_start_case()
def case_fast_start_refused_cache(launcher, failures, fast):
    # A cache that the VM does not map (here one made without compressed
    # pointers, under this key's name) made every start slower than the
    # plain one. It is removed and made anew; refused twice, the launch makes
    # no cache any more.
    for mode in modes_of(launcher):
        fast.mode = mode
        fast.folder = os.path.join(fast.work, "other-" + mode)
        fast.until_cached(failures, mode + ": without compressed pointers", options=["-XX:-UseCompressedOops"])
        foreign = os.path.join(fast.folder, fast.caches()[0]) if fast.caches() else None
        fast.folder = os.path.join(fast.work, "cache-" + mode)
        for refusal in (1, 2):
            fast.until_cached(failures, "%s, refusal %d: before" % (mode, refusal))
            base = cache_base(fast)
            if not base or not foreign:
                failures.append("%s: no cache" % mode)
                return
            os.remove(os.path.join(fast.folder, fast.caches()[0]))
            size, extension = os.path.getsize(foreign), foreign.rsplit(".", 1)[1]
            shutil.copyfile(foreign, "%s-%d.%s" % (base, size, extension))
            status, out, err, source = fast.start()
            expect(failures, "%s, refusal %d: the start" % (mode, refusal), (status, out, err, source),
                   (0, HELLO, b"", "jar"))
            fast.settle()
            expect(failures, "%s, refusal %d: the cache removed" % (mode, refusal), fast.caches(), [])
        status, out, err, source = fast.start()
        fast.settle()
        expect(failures, mode + ": after two refusals: a plain start, and nothing trained",
               (status, out, err, source, fast.caches(), glob.glob(base + ".conf") + glob.glob(base + ".part")),
               (0, HELLO, b"", "jar", [], []))


@fast_start_case("aot")
def case_fast_start_recording_start_fails(launcher, failures, fast):
    # A start that records for the AOT cache, and whose VM cannot start: the
    # VM's reason reaches the user as without fast start. The windowed
    # program keeps the recording's line away with its print hook, and shows
    # the reason at once; the console program silences the VM as it
    # records, so the reason shows from the next start on, which records no
    # more (it used to be silenced at every start). JDK 17 takes aot as
    # auto, which silences nothing.
    options = ["-Xmx100t"]
    records = vm_major(launcher.libjvm) >= 25
    for windowed in (False, True):
        what = "windowed" if windowed else "console"
        fast.folder = os.path.join(fast.work, "cache-" + what)
        plain = launcher.run("contract.pkg.Hello", options=options, class_path=fast.jar, windowed=windowed)
        expect(failures, what + ": the reason, without fast start",
               b"Could not reserve enough space" in plain[1] + plain[2], True)
        for count in (1, 2, 3):
            got = launcher.run("contract.pkg.Hello", options=options, class_path=fast.jar, windowed=windowed,
                               fast_start=(fast.mode, fast.folder, None))
            silenced = records and not windowed and count == 1
            expect(failures, "%s, start %d" % (what, count), got, (plain[0], b"", b"") if silenced else plain)
    # A start that records and succeeds prints nothing of its own.
    fast.folder = os.path.join(fast.work, "cache")
    expect(failures, "a recording start that succeeds", fast.until_cached(failures, "recording"), 2)


@fast_start_case()
def case_fast_start_killed_training_start(launcher, failures, fast):
    # A training start ended from outside while main runs: its class list
    # began as a whole one does, and was assembled, the classes its main had
    # not yet loaded missing from the cache. The next start trains anew.
    first = subprocess.Popen(fast.command("contract.WaitForGo"), env=launcher.env, stdin=subprocess.PIPE,
                             stdout=subprocess.PIPE, stderr=subprocess.PIPE)
    try:
        for line in first.stdout:
            if line.strip() == b"ready":
                break
    finally:
        first.kill()
        first.communicate(timeout=60)
    fast.settle()
    trace = os.path.join(fast.work, "trace.log")
    got = launcher.run("contract.pkg.Hello", class_path=fast.jar, env_extra={"TANDEM_TRACE": trace},
                       fast_start=(fast.mode, fast.folder, None))
    fast.settle()
    traced = open(trace, errors="replace").read() if os.path.exists(trace) else ""
    expect(failures, "the next start", got, (0, HELLO, b""))
    # It trains (and has its own list assembled as it ends): the killed
    # start's list was not made into a cache first.
    trains, assembles = traced.find("fast start trains: "), traced.find("assembles in the background")
    expect(failures, "the next start trains, and assembles nothing before",
           (trains >= 0, assembles < 0 or assembles > trains), (True, True))


def agent_jar(launcher, work):
    """A Java agent that does nothing, in a jar of its own."""
    jar = os.path.join(work, "agent.jar")
    with zipfile.ZipFile(jar, "w") as archive:
        archive.writestr("META-INF/MANIFEST.MF", "Manifest-Version: 1.0\r\nPremain-Class: contract.QuietAgent\r\n\r\n")
        archive.write(os.path.join(launcher.classes, "contract", "QuietAgent.class"), "contract/QuietAgent.class")
    return jar


@fast_start_case()
def case_fast_start_agent_forms(launcher, failures, fast):
    # Agents that were not taken for agents, on a runtime without its java
    # program, which makes an archive at exit: -Xrun, their older form
    # (main never ran), and one in JAVA_TOOL_OPTIONS in single quotes, which
    # HotSpot takes whole (the start ended with 1).
    major = vm_major(launcher.libjvm)
    fast.home = os.path.join(fast.work, "jdk-alone")
    os.makedirs(os.path.join(fast.home, "bin"))
    with open(os.path.join(fast.home, "release"), "w") as f:
        f.write('JAVA_VERSION="%d.0.1"\n' % major)
    quoted = "'-javaagent:%s'" % agent_jar(launcher, fast.work)
    rows = [("-Xrun", ["-Xrunjdwp:transport=dt_socket,server=y,suspend=n,address=127.0.0.1:0"], {}),
            ("a quoted agent", [], {"JAVA_TOOL_OPTIONS": quoted})]
    for what, options, env in rows:
        for count in (1, 2):
            status, out, err = launcher.run("contract.pkg.Hello", options=options, class_path=fast.jar,
                                            env_extra=env, fast_start=(fast.mode, fast.folder, fast.home))
            expect(failures, "%s, start %d: status and main" % (what, count), (status, HELLO in out), (0, True))
        expect(failures, what + ": no cache", fast.caches(), [])


@fast_start_case()
def case_fast_start_broken_cache(launcher, failures, fast):
    def cut_short(path, data):
        # The header intact: JDK 17 maps it and crashes.
        return data[:len(data) // 2], path

    def garbage(path, data):
        return bytes((b * 7 + 13) & 0xFF for b in data), path

    def empty(path, data):
        return b"", path

    def half_written(path, data):
        # A training file whose writer ended before it wrote the header.
        return b"\0" * 4096 + data[4096:], os.path.join(fast.folder, os.path.basename(path).rsplit("-", 1)[0] + ".part")

    for damage in (cut_short, garbage, empty, half_written):
        what = damage.__name__
        fast.until_cached(failures, what + ": before")
        caches = fast.caches()
        if len(caches) != 1:
            failures.append("%s: no cache to damage: %s" % (what, caches))
            return
        path = os.path.join(fast.folder, caches[0])
        data = open(path, "rb").read()
        os.remove(path)
        damaged, target = damage(path, data)
        with open(target, "wb") as f:
            f.write(damaged)
        status, out, err, source = fast.start()
        expect(failures, what + ": exit status", status, 0)
        expect(failures, what + ": stdout", out, HELLO)
        expect(failures, what + ": stderr", err, b"")
        expect(failures, what + ": main's class", source, "jar")
        fast.settle()
        expect(failures, what + ": the damaged file is gone",
               os.path.exists(target) and open(target, "rb").read() == damaged, False)
        expect(failures, what + ": a new cache", fast.until_cached(failures, what + ": after") > 0, True)


@fast_start_case()
def case_fast_start_unwritable_folder(launcher, failures, fast):
    # A folder below a file can never be made: the start goes on as usual.
    blocker = os.path.join(fast.work, "file")
    open(blocker, "w").close()
    fast.folder = os.path.join(blocker, "cache")
    status, out, err, source = fast.start("contract.ShowOptions")
    expect(failures, "exit status", status, 0)
    expect(failures, "stderr", err, b"")
    options = [line for line in out.decode("utf-8", "replace").splitlines() if line.startswith("option ")]
    expect(failures, "options", options, ["option -Xlog:class+load=info:file=%s::filecount=0" % fast.log])


@fast_start_case()
def case_fast_start_two_at_once(launcher, failures, fast):
    first = subprocess.Popen(fast.command("contract.WaitForGo"), env=launcher.env, stdin=subprocess.PIPE,
                             stdout=subprocess.PIPE, stderr=subprocess.PIPE)
    try:
        first_lines = []
        for line in first.stdout:
            first_lines.append(line.decode("utf-8", "replace").rstrip("\n"))
            if first_lines[-1] == "ready":
                break
        done = subprocess.run(fast.command("contract.WaitForGo"), env=launcher.env, stdin=subprocess.DEVNULL,
                              stdout=subprocess.PIPE, stderr=subprocess.PIPE, timeout=60)
        second_lines = done.stdout.decode("utf-8", "replace").splitlines()
    finally:
        rest, first_err = first.communicate(timeout=60)
    expect(failures, "the first start trains",
           any(l.startswith("option " + t) for l in first_lines for t in TRAINING), True)
    expect(failures, "the second start meanwhile: plain", second_lines, ["ready"])
    expect(failures, "exit statuses", (first.returncode, done.returncode), (0, 0))
    expect(failures, "stderr", (first_err, done.stderr), (b"", b""))


@fast_start_case()
def case_fast_start_without_own_archive(launcher, failures, fast):
    # A runtime made by jlink without --generate-cds-archive: no archive of
    # its own, which no archive made at exit can do without. The class list
    # of the first start is archived by the runtime's java program.
    image = os.path.join(fast.work, "runtime")
    done = subprocess.run([os.path.join(home_of(launcher.libjvm), "bin", "jlink"), "--add-modules", "java.base",
                           "--no-header-files", "--no-man-pages", "--output", image],
                          stdout=subprocess.PIPE, stderr=subprocess.STDOUT, timeout=120)
    if done.returncode:
        failures.append("jlink failed: %r" % done.stdout)
        return
    fast.libjvm = os.path.join(image, "lib", "server", "libjvm.so")
    expect(failures, "the runtime has no archive of its own",
           glob.glob(os.path.join(os.path.dirname(fast.libjvm), "*.jsa")), [])
    expect(failures, "starts until the cache is used", fast.until_cached(failures, "linked"), 2)
    expect(failures, "the next start", fast.until_cached(failures, "next"), 1)


@fast_start_case()
def case_fast_start_folders(launcher, failures, fast):
    # Classes in a folder, which HotSpot does not archive: a training start
    # would print an error and end with 1 after main. Every start is the
    # plain one.
    fast.jar = launcher.classes
    for count in (1, 2):
        status, out, err, source = fast.start()
        expect(failures, "class path folder, start %d" % count, (status, out, err, source), (0, HELLO, b"", "jar"))
    expect(failures, "no cache", fast.caches(), [])
    fast.jar = ""
    for count in (1, 2):
        status, out, err = launcher.run("contract.modular.Main", options=["--module-path=" + modules(launcher),
                                                                          "--add-modules=contract.modular"],
                                        class_path="", fast_start=(fast.mode, fast.folder, None))
        expect(failures, "an exploded module, start %d" % count, (status, out, err), (0, MODULAR_OUT, b""))


@fast_start_case()
def case_fast_start_agents(launcher, failures, fast):
    # HotSpot archives nothing while an agent runs, and ends a start that
    # would with an error after main: every start is the plain one, also
    # with the agent in JAVA_TOOL_OPTIONS. The AOT cache of JDK 25 takes it.
    agent = "-javaagent:" + agent_jar(launcher, fast.work)
    # HotSpot takes an option of the variable in single quotes whole.
    for where in ("options", "JAVA_TOOL_OPTIONS", "JAVA_TOOL_OPTIONS, quoted"):
        for count in (1, 2):
            value = "'%s'" % agent if where.endswith("quoted") else agent
            env = {"JAVA_TOOL_OPTIONS": value} if where != "options" else {}
            options = [agent] if where == "options" else []
            status, out, err = launcher.run("contract.pkg.Hello", options=options, class_path=fast.jar,
                                            env_extra=env, fast_start=(fast.mode, fast.folder, None))
            said = b"Picked up JAVA_TOOL_OPTIONS: " + value.encode() + b"\n" if env else b""
            expect(failures, "%s, start %d" % (where, count), (status, out, err), (0, HELLO, said))
    expect(failures, "no cache", fast.caches(), [])
    if vm_major(launcher.libjvm) >= 25:
        fast.mode = "aot"
        expect(failures, "aot: starts until the cache is used", fast.until_cached(failures, "aot", options=[agent]),
               2)


@fast_start_case()
def case_fast_start_unarchivable_options(launcher, failures, fast):
    # Options with which HotSpot archives nothing: JDK 17 would refuse to
    # start at all. Every start is the plain one.
    patch = os.path.join(fast.work, "patch")
    os.makedirs(patch)
    for option in ("--limit-modules=java.base,java.management", "--upgrade-module-path=" + patch,
                   "--patch-module=java.base=" + patch):
        for mode in ("auto", "aot"):
            for count in (1, 2):
                status, out, err = launcher.run("contract.pkg.Hello", options=[option], class_path=fast.jar,
                                                fast_start=(mode, fast.folder, None))
                expect(failures, "%s, %s, start %d" % (option, mode, count), (status, out, err), (0, HELLO, b""))
    expect(failures, "no cache", fast.caches(), [])


@fast_start_case()
def case_fast_start_rows_on_this_vm(launcher, failures, fast):
    # Each row whose options this VM knows, chosen by a release file of that
    # version, with the runtime's java program (a class list, archived by it)
    # and without (an archive that the VM makes at exit): each trains and
    # uses a cache of its own on the real VM. JDK 25 also knows the options
    # of 13 to 24.
    major = vm_major(launcher.libjvm)
    real_home = home_of(launcher.libjvm)
    for version, mode, with_java in ((13, "auto", True), (13, "auto", False), (19, "auto", False),
                                     (24, "auto", True), (24, "auto", False), (25, "aot", True)):
        if version > major:
            continue
        what = "JDK %d%s" % (version, "" if with_java else " without java")
        fast.home = os.path.join(fast.work, "jdk%d%s" % (version, "" if with_java else "-alone"))
        os.makedirs(os.path.join(fast.home, "bin"))
        with open(os.path.join(fast.home, "release"), "w") as f:
            f.write('JAVA_VERSION="%d.0.1"\n' % version)
        if with_java:
            os.symlink(os.path.join(real_home, "bin", "java"), os.path.join(fast.home, "bin", "java"))
        fast.mode = mode
        # A folder of its own: the key is the VM library's, the same for every row here.
        fast.folder = os.path.join(fast.work, "cache-" + os.path.basename(fast.home))
        expect(failures, what + ": starts until the cache is used", fast.until_cached(failures, what), 2)
        extension = "aot" if mode == "aot" else "jsa"
        expect(failures, what + ": the cache", [CACHE_NAME.match(c).group(2) for c in fast.caches()], [extension])


CASES = {name[len("case_"):]: f for name, f in sorted(globals().items()) if name.startswith("case_")}


def main(argv):
    java_home = None
    if len(argv) > 2 and argv[1] == "--java-home":
        java_home = argv[2]
        argv = argv[:1] + argv[3:]
    if len(argv) < 3:
        print(__doc__.strip())
        return 2
    program, classes, names = argv[1], argv[2], argv[3:] or sorted(CASES)
    unknown = [n for n in names if n not in CASES]
    if unknown:
        print("unknown case: %s (known: %s)" % (", ".join(unknown), ", ".join(sorted(CASES))))
        return 2
    if not os.path.isfile(os.path.join(classes, "compiled.stamp")):
        skip("the contract classes were not compiled (javac was not found when the build was configured)")
    launcher = Launcher(os.path.abspath(program), find_libjvm(java_home), os.path.abspath(classes))
    print("Java VM library: " + launcher.libjvm)
    failed = 0
    for name in names:
        failures = []
        CASES[name](launcher, failures)
        print("%s %s" % ("FAIL" if failures else "ok  ", name))
        for failure in failures:
            print("    " + failure)
        failed += bool(failures)
    return 1 if failed else 0


if __name__ == "__main__":
    sys.exit(main(sys.argv))

"""End-to-end table for the console launcher, run under Wine on one build.

    console_test.py ARCH [CASE-NAME-SUBSTRING]

Each case lays out a scratch folder (the launcher renamed App.exe, its
settings, runtime folders holding the test double VM library), sets the
registry's runtime keys in the view that ARCH reads, starts the launcher with
a raw command line and compares standard output byte for byte, the full 32-bit
exit code and the calls the double recorded. Prints "N passed, N failed".
"""
import os
import shutil
import sys
import tempfile

sys.path.insert(0, os.path.dirname(__file__))
import winrun  # noqa: E402

FAILED = 0xFFFFFFFF
DOWNLOAD = b"https://adoptium.net/"
DOUBLE = object()  # a file that is a copy of the test double jvm.dll


def variant(name):
    """A file that is a copy of one of the double's variants."""
    return ("variant", name)


def error(message):
    """What the console shows for a message: the frame, with CR LF line ends."""
    return (b"Error: " + message + b" \n").replace(b"\n", b"\r\n")


def jre_missing(requirement):
    return error(b"Java Runtime Environment (JRE) not found. Please download and install JRE ("
                 + requirement + b") from: \n" + DOWNLOAD)


def ini(class_path="app.jar", main="com.example.App", params=None, minimum=None, maximum=None, extra=""):
    lines = []
    if class_path is not None:
        lines += ["[Class Path]", "Class Path=" + class_path]
    lines.append("[Java Runtime Environment]")
    for key, value in (("Main Class", main), ("Virtual Machine Parameters", params),
                       ("Minimum Version", minimum), ("Maximum Version", maximum)):
        if value is not None:
            lines.append("%s=%s" % (key, value))
    return "\r\n".join(lines) + "\r\n" + extra


def runtime(folder, library="client", java_dll=True):
    """Files of a runtime folder: bin\\java.dll and the double as its VM library."""
    files = {}
    if java_dll:
        files[folder + "/bin/java.dll"] = b""
    if library:
        files["%s/bin/%s/jvm.dll" % (folder, library)] = DOUBLE
    return files


def launched(library_dir, options=("-Djava.class.path=app.jar",), main="com/example/App", args=()):
    """The double's log of a launch that went all the way."""
    log = ["load {dir}\\%s\\jvm.dll" % library_dir.replace("/", "\\"),
           "create version=65538 options=%d ignoreUnrecognized=0" % len(options)]
    log += ["option " + o for o in options]
    log += ["findclass " + main, "getstaticmethod main ([Ljava/lang/String;)V", "main %d" % len(args)]
    log += ["arg %d %s" % (i, a) for i, a in enumerate(args)]
    return log + ["detach", "destroy"]


REGISTERED = [("1.5.0_22", "{dir}\\r15"), ("1.6", "{dir}\\r16"), ("1.6.0_45", "{dir}\\r1645"),
              ("1.7.0_80", "{dir}\\r17")]
REGISTERED_FILES = {}
for _name in ("r15", "r16", "r1645", "r17"):
    REGISTERED_FILES.update(runtime(_name, java_dll=False))


class Case:
    def __init__(self, name, out=b"", code=0, settings=None, files=None, registry=None, args=b"",
                 program="App.exe", log=None, log_dir=None, control=None):
        self.name = name
        self.out = out
        self.code = code
        self.settings = settings          # text of the settings file, or a (relative path, text) pair
        self.files = files or {}
        self.registry = registry or []    # (subkey, JavaHome) in the view the build reads
        self.args = args                  # the raw command line after the program
        self.program = program            # relative path of the launcher copy
        self.log = log                    # the double's expected log, or None
        self.log_dir = log_dir            # folder of the double that must have written it
        self.control = control            # jvm.control text for the double in log_dir


def private_launch(name, **kw):
    kw.setdefault("files", runtime("jre"))
    kw.setdefault("settings", ini())
    kw.setdefault("log_dir", "jre/bin/client")
    return Case(name, **kw)


CASES = [
    # Settings.
    Case("no settings file", out=error(b"Java Class Path was not specified in INI file."), code=FAILED),
    Case("no class path", settings=ini(class_path=None), code=FAILED,
         out=error(b"Java Class Path was not specified in INI file.")),
    Case("no main class", settings=ini(main=None), out=error(b"Main class was not specified in INI file."),
         code=FAILED),
    Case("program path without a dot is silent", program="plain/App", settings=ini(), code=FAILED),
    # Reading my.ini would report its missing main class.
    Case("a dot only in the folder name is silent and reads no my.ini", program="my.apps/App",
         settings=("my.ini", ini(main=None)), code=FAILED),
    Case("a value longer than 255 characters is read whole", settings=ini(class_path="c" * 700),
         files=runtime("jre"), log_dir="jre/bin/client",
         log=launched("jre/bin/client", options=("-Djava.class.path=" + "c" * 700,))),

    # Private runtime.
    Case("program folder wins over jre", settings=ini(), files=dict(runtime(""), **runtime("jre")),
         log_dir="bin/client", log=launched("bin/client")),
    Case("private runtime in jre ignores the version range", settings=ini(minimum="99", maximum="99.1"),
         files=runtime("jre"), registry=REGISTERED, log_dir="jre/bin/client", log=launched("jre/bin/client")),
    Case("private runtime without a VM library", settings=ini(), files=runtime("jre", library=None),
         registry=REGISTERED, code=FAILED,
         out=error(b"Java Virtual Machine (JVM) not found in JRE directory {dir}\\jre\\. Please reinstall JRE.")),
    Case("client before server", settings=ini(), files=dict(runtime("jre", "server"), **runtime("jre", "client")),
         log_dir="jre/bin/client", log=launched("jre/bin/client")),
    Case("server before classic", settings=ini(), files=dict(runtime("jre", "server"), **runtime("jre", "classic")),
         log_dir="jre/bin/server", log=launched("jre/bin/server")),
    Case("classic before hotspot", settings=ini(),
         files=dict(runtime("jre", "hotspot"), **runtime("jre", "classic")),
         log_dir="jre/bin/classic", log=launched("jre/bin/classic")),
    Case("hotspot alone", settings=ini(), files=runtime("jre", "hotspot"),
         log_dir="jre/bin/hotspot", log=launched("jre/bin/hotspot")),

    # Registered runtimes.
    Case("newest within 1.5 to 1.6", settings=ini(minimum="1.5", maximum="1.6"), files=REGISTERED_FILES,
         registry=REGISTERED, log_dir="r1645/bin/client", log=launched("r1645/bin/client")),
    Case("any to any takes the newest", settings=ini(minimum="any", maximum="any"), files=REGISTERED_FILES,
         registry=REGISTERED, log_dir="r17/bin/client", log=launched("r17/bin/client")),
    Case("no maximum sets no upper bound", settings=ini(minimum="1.6"), files=REGISTERED_FILES,
         registry=REGISTERED, log_dir="r17/bin/client", log=launched("r17/bin/client")),
    Case("an explicit maximum of 0 is a bound", settings=ini(maximum="0"), files=REGISTERED_FILES,
         registry=REGISTERED, code=FAILED, out=jre_missing(b"maximum 0.0.0.0")),
    Case("bounds are inclusive", settings=ini(minimum="1.6.0_45", maximum="1.6.0_45"), files=REGISTERED_FILES,
         registry=REGISTERED, log_dir="r1645/bin/client", log=launched("r1645/bin/client")),
    Case("a minimum after the maximum admits none", settings=ini(minimum="1.7", maximum="1.6"),
         files=REGISTERED_FILES, registry=REGISTERED, code=FAILED, out=jre_missing(b"between 1.7 and 1.6")),
    Case("equal versions: the first listed wins", settings=ini(minimum="any", maximum="1.6"),
         files=dict(runtime("a", java_dll=False), **runtime("b", java_dll=False)),
         registry=[("1.6", "{dir}\\a"), ("1.6.0", "{dir}\\b")], log_dir="a/bin/client", log=launched("a/bin/client")),
    Case("a name without digits is never chosen", settings=ini(minimum="any", maximum="any"),
         files=runtime("a", java_dll=False), registry=[("current", "{dir}\\a")], code=FAILED,
         out=jre_missing(b"latest version")),
    Case("JavaHome ending in a backslash", settings=ini(maximum="any"), files=runtime("a", java_dll=False),
         registry=[("1.8", "{dir}\\a\\")], log_dir="a/bin/client", log=launched("a/bin/client")),
    Case("JavaHome stored without its terminating zero", settings=ini(maximum="any"),
         files=runtime("a", java_dll=False), registry=[("1.8", ("unterminated", "{dir}\\a"))],
         log_dir="a/bin/client", log=launched("a/bin/client")),
    Case("JavaHome of REG_EXPAND_SZ is taken unexpanded", settings=ini(maximum="any"),
         files=runtime("a", java_dll=False), registry=[("1.8", ("expand", "{dir}\\a"))],
         log_dir="a/bin/client", log=launched("a/bin/client")),
    Case("an empty JavaHome is no runtime", settings=ini(maximum="any"), registry=[("1.8", "")],
         code=FAILED, out=jre_missing(b"latest version")),
    Case("a JavaHome that is no string is no runtime", settings=ini(maximum="any"),
         registry=[("1.8", ("dword", 1))], code=FAILED, out=jre_missing(b"latest version")),
    Case("only the best runtime is tried", settings=ini(maximum="any"), files=runtime("a", java_dll=False),
         registry=[("1.7", "{dir}\\a"), ("1.8", None)], code=FAILED, out=jre_missing(b"latest version")),
    Case("a registered runtime without a VM library", settings=ini(maximum="any"),
         files={"a/bin/java.dll": b""}, registry=[("1.8", "{dir}\\a")], code=FAILED,
         out=error(b"Java Virtual Machine (JVM) not found in JRE directory {dir}\\a\\. Please reinstall JRE.")),
    Case("the other registry view is not read", settings=ini(maximum="any"), files=runtime("a", java_dll=False),
         registry=[("other-view", ("1.8", "{dir}\\a"))], code=FAILED, out=jre_missing(b"latest version")),

    # The requirement text of a missing runtime.
    Case("requirement: no bounds", settings=ini(), code=FAILED, out=jre_missing(b"latest version")),
    Case("requirement: any to any", settings=ini(minimum="any", maximum="any"), code=FAILED,
         out=jre_missing(b"latest version")),
    Case("requirement: maximum", settings=ini(minimum="any", maximum="1.6"), code=FAILED,
         out=jre_missing(b"maximum 1.6")),
    Case("requirement: minimum", settings=ini(minimum="1.5.0_10", maximum="any"), code=FAILED,
         out=jre_missing(b"minimum 1.5.0.10")),
    Case("requirement: between", settings=ini(minimum="1.4.2", maximum="1.6"), code=FAILED,
         out=jre_missing(b"between 1.4.2 and 1.6")),
    Case("requirement: one version", settings=ini(minimum="1.6.0_20", maximum="1.6.0_20"), code=FAILED,
         out=jre_missing(b"version 1.6.0.20 is required")),
    Case("requirement: the keyword is case-sensitive", settings=ini(minimum="Any", maximum="1.6"), code=FAILED,
         out=jre_missing(b"maximum 1.6")),

    # Creating the VM and calling main.
    private_launch("options in order and arguments byte for byte",
                   settings=ini(params='-Xmx64m "-Dapp.title=A B"  -Djava.class.path=other'),
                   args=b'one "two three" "" x\\"y -nosplash /nosplash',
                   log=launched("jre/bin/client",
                                options=("-Djava.class.path=app.jar", "-Xmx64m", "-Dapp.title=A B",
                                         "-Djava.class.path=other"),
                                args=("one", "two three", "", 'x\\"y', "-nosplash", "/nosplash"))),
    private_launch("bytes outside ASCII reach main unchanged", args=b"caf\xe9 \xa0x",
                   log=launched("jre/bin/client", args=("caf\xe9", "\xa0x"))),
    private_launch("a class name with slashes passes unchanged", settings=ini(main="com/example/App"),
                   log=launched("jre/bin/client")),
    private_launch("no arguments give an empty array", args=b"   ", log=launched("jre/bin/client")),
    private_launch("creation fails", control="create-fails", code=FAILED,
                   out=error(b"JNI exception: failed to create the Java VM.\n"),
                   log=["load {dir}\\jre\\bin\\client\\jvm.dll", "create version=65538 options=1 ignoreUnrecognized=0",
                        "option -Djava.class.path=app.jar"]),
    private_launch("a failed creation that leaves a VM pointer is not destroyed", control="create-fails-dirty",
                   code=FAILED, out=error(b"JNI exception: failed to create the Java VM.\n"),
                   log=["load {dir}\\jre\\bin\\client\\jvm.dll", "create version=65538 options=1 ignoreUnrecognized=0",
                        "option -Djava.class.path=app.jar"]),
    private_launch("the class name cannot be made a string", control="string-fails", code=FAILED,
                   out=error(b"Failed to load Main Class: com/example/App.\n"), log=launched("jre/bin/client")[:3] + ["destroy"]),
    private_launch("the class name has no UTF text", control="utf-fails", code=FAILED,
                   log=launched("jre/bin/client")[:3] + ["describe", "destroy"]),
    private_launch("the main class is missing", control="no-class", code=FAILED,
                   out=error(b"Could not find the main class com/example/App.\n"),
                   log=launched("jre/bin/client")[:4] + ["describe", "destroy"]),
    private_launch("no main method, exception pending", control="no-main", code=FAILED,
                   log=launched("jre/bin/client")[:5] + ["describe", "destroy"]),
    private_launch("no main method, nothing pending", control="no-main-quiet", code=FAILED,
                   out=error(b"No main method found in specified class.\n"),
                   log=launched("jre/bin/client")[:5] + ["destroy"]),
    private_launch("the argument array cannot be built", control="array-fails", code=FAILED, args=b"a",
                   log=launched("jre/bin/client")[:5] + ["describe", "destroy"]),
    private_launch("main throws: described, still 0", control="main-throws", args=b"a",
                   log=launched("jre/bin/client", args=("a",))[:-2] + ["describe", "detach", "destroy"]),
    private_launch("System.exit ends the process with its code", control="main-exits=3", code=3, args=b"a",
                   log=launched("jre/bin/client", args=("a",))[:-2]),
    private_launch("the thread fails to detach", control="detach-fails", code=FAILED,
                   log=launched("jre/bin/client")),

    # Loading the VM library.
    private_launch("the library lacks JNI_GetDefaultJavaVMInitArgs", files=dict(runtime("jre", library=None),
                   **{"jre/bin/client/jvm.dll": variant("jvm_noinit.dll")}), code=FAILED,
                   out=error(b"Windows exception: cannot find CreateJavaVM JNI (errno = 127).\n")),
    private_launch("the library lacks JNI_CreateJavaVM", files=dict(runtime("jre", library=None),
                   **{"jre/bin/client/jvm.dll": variant("jvm_nocreate.dll")}), code=FAILED,
                   out=error(b"Windows exception: cannot find CreateJavaVM JNI (errno = 127).\n")),
    private_launch("a dependency of the library is missing", files=dict(runtime("jre", library=None),
                   **{"jre/bin/client/jvm.dll": variant("jvm_missingdep.dll")}), code=FAILED,
                   out=error(b"Failed to load Java VM library: {dir}\\jre\\bin\\client\\jvm.dll (errno = 126).\n")),
    private_launch("the library is no image", files=dict(runtime("jre", library=None),
                   **{"jre/bin/client/jvm.dll": b"not a library\r\n"}), code=FAILED,
                   out=error(b"Failed to load Java VM library: {dir}\\jre\\bin\\client\\jvm.dll (errno = 193).\n")),
    private_launch("a dependency in the runtime's bin folder is found", files=dict(runtime("jre", library=None),
                   **{"jre/bin/client/jvm.dll": variant("jvm_bindep.dll"), "jre/bin/jvmdep.dll": variant("jvmdep.dll")}),
                   log=launched("jre/bin/client")),
]


def reg_string(text):
    return '"%s"' % text.replace("\\", "\\\\").replace('"', '\\"')


def reg_hex(kind, data):
    return "hex(%d):%s" % (kind, ",".join("%02x" % b for b in data))


def registry_text(arch, entries, folder):
    """A .reg text that clears both views' runtime keys and writes the case's entries."""
    native = "HKEY_LOCAL_MACHINE\\Software\\JavaSoft"
    wow = "HKEY_LOCAL_MACHINE\\Software\\Wow6432Node\\JavaSoft"
    own, other = (wow, native) if arch == "x86" else (native, wow)
    lines = ["REGEDIT4", "", "[-%s]" % native, "", "[-%s]" % wow, ""]
    for name, home in entries:
        root = own
        if name == "other-view":
            root = other
            name, home = home
        lines.append("[%s\\Java Runtime Environment\\%s]" % (root, name))
        if isinstance(home, str):
            lines.append('"JavaHome"=' + reg_string(home.replace("{dir}", folder)))
        elif isinstance(home, tuple):
            kind, value = home
            if kind == "dword":
                lines.append('"JavaHome"=dword:%08x' % value)
            elif kind == "unterminated":
                lines.append('"JavaHome"=' + reg_hex(1, value.replace("{dir}", folder).encode("latin-1")))
            elif kind == "expand":
                lines.append('"JavaHome"=' + reg_hex(2, value.replace("{dir}", folder).encode("latin-1") + b"\0"))
        lines.append("")
    return "\r\n".join(lines) + "\r\n"


def lay_out(case, arch, folder):
    def place(relative, content):
        path = os.path.join(folder, relative)
        os.makedirs(os.path.dirname(path), exist_ok=True)
        if content is DOUBLE:
            content = ("variant", "jvm.dll")
        if isinstance(content, tuple):
            shutil.copyfile(os.path.join(winrun.testbin(arch), content[1]), path)
        else:
            with open(path, "wb") as f:
                f.write(content)

    place(case.program, open(os.path.join(winrun.dist(arch), "tandem.exe"), "rb").read())
    for relative, content in case.files.items():
        place(relative.lstrip("/"), content)
    if case.settings is not None:
        relative, text = case.settings if isinstance(case.settings, tuple) else (
            os.path.splitext(case.program)[0] + ".ini", case.settings)
        place(relative, text.encode("latin-1"))
    if case.control is not None:
        place(os.path.join(case.log_dir, "jvm.control"), (case.control + "\n").encode())


def check(case, arch):
    folder = tempfile.mkdtemp(prefix="tandem_e2e_")
    try:
        lay_out(case, arch, folder)
        wfolder = winrun.windows_path(folder)
        winrun.import_registry(registry_text(arch, case.registry, wfolder), folder)
        program = winrun.windows_path(os.path.join(folder, case.program)).encode("latin-1")
        command = b'"' + program + b'"' + (b" " + case.args if case.args else b"")
        out, err, code = winrun.run(command, folder)
        problems = []
        expected_out = case.out.replace(b"{dir}", wfolder.encode("latin-1"))
        if out != expected_out:
            problems.append("stdout %r, expected %r" % (out, expected_out))
        if code != case.code:
            problems.append("exit code %d, expected %d" % (code, case.code))
        if case.log is not None:
            log_path = os.path.join(folder, case.log_dir, "jvm.log")
            got = open(log_path, encoding="latin-1").read().splitlines() if os.path.exists(log_path) else None
            want = [line.replace("{dir}", wfolder) for line in case.log]
            if got != want:
                problems.append("log %r, expected %r" % (got, want))
        if problems and err:
            problems.append("stderr %r" % err[-400:])
        return problems
    finally:
        shutil.rmtree(folder, ignore_errors=True)


def main():
    arch = sys.argv[1]
    only = sys.argv[2] if len(sys.argv) > 2 else ""
    passed = failed = 0
    for case in CASES:
        if only not in case.name:
            continue
        try:
            problems = check(case, arch)
        except Exception as e:  # a broken case must not hide the others
            problems = ["%s: %s" % (type(e).__name__, e)]
        if problems:
            failed += 1
            print("FAIL [%s] %s" % (arch, case.name))
            for p in problems:
                print("    " + p)
        else:
            passed += 1
            print("ok   [%s] %s" % (arch, case.name))
        sys.stdout.flush()
    print("%s: %d passed, %d failed" % (arch, passed, failed))
    return 1 if failed else 0


if __name__ == "__main__":
    sys.exit(main())

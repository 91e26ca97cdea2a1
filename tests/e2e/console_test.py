"""End-to-end table for the console launcher, run under Wine on one build.

    console_test.py ARCH [CASE-NAME-SUBSTRING]

Each case lays out a scratch folder (the launcher renamed App.exe, its
settings, runtime folders holding the test double VM library), sets the
registry's runtime keys in the view that ARCH reads, starts the launcher with
a raw command line and compares standard output byte for byte, the full 32-bit
exit code and the calls the double recorded. Prints "N passed, N failed".
"""
import os
import re
import shutil
import struct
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


# What the double writes on standard error for ExceptionDescribe.
DESCRIBED = b"double: exception described\n"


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


def other_arch(name="jvm.dll"):
    """A copy of the double built for the other architecture."""
    return ("other", name)


ARM64 = ("arm64",)  # the double with its image header saying ARM64


def newer(path, value, home, version):
    """A runtime registered where today's installers write, under HKLM."""
    return ("HKLM", path.format(v=version), value, home)


def jdk(version, home):
    return newer(r"JavaSoft\JDK\{v}", "JavaHome", home, version)


class Case:
    def __init__(self, name, out=b"", code=0, settings=None, files=None, registry=None, args=b"",
                 program="App.exe", log=None, log_dir=None, control=None, keys=None, env=None, cwd="",
                 merged=False, trace=None, drive=None):
        self.name = name
        self.out = out
        self.code = code
        self.settings = settings          # text of the settings file, or a (relative path, text) pair
        self.files = files or {}
        self.registry = registry or []    # (subkey, JavaHome) in the view the build reads
        self.args = args                  # the raw command line after the program: bytes in the code page, or
                                          # a str, given in UTF-16 (CreateProcessW)
        self.program = program            # relative path of the launcher copy
        self.log = log                    # the double's expected log, or None
        self.log_dir = log_dir            # folder of the double that must have written it
        self.control = control            # jvm.control text for the double in log_dir
        self.keys = keys or []            # (root, key below Software, value name, data) in the view the build reads
        self.env = env or {}              # environment variables for the launcher ({dir} is the case folder)
        self.cwd = cwd                    # current folder of the launcher, relative to the case folder
        self.merged = merged              # out holds standard error too, in the order written
        self.trace = trace                # the lines of TANDEM_TRACE's file (set to trace.txt), times left out
        self.drive = drive                # a drive letter that stands for the case folder ({dir} is then "E:")


def private_launch(name, **kw):
    kw.setdefault("files", runtime("jre"))
    kw.setdefault("settings", ini())
    kw.setdefault("log_dir", "jre/bin/client")
    return Case(name, **kw)


CASES = [
    # Settings.
    # The file that was looked for is named, from any current folder.
    Case("no settings file", out=error(b"INI file {dir}\\App.ini was not found."), code=FAILED),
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
                   out=error(b"Failed to load Main Class: com/example/App.\n"), log=launched("jre/bin/client")[:3] + ["detach", "destroy"]),
    private_launch("the class name has no UTF text", control="utf-fails", code=FAILED,
                   log=launched("jre/bin/client")[:3] + ["describe", "detach", "destroy"]),
    # With each class path entry that is not there.
    private_launch("the main class is missing", control="no-class", code=FAILED,
                   out=error(b"Could not find the main class com/example/App.\nThese class path entries are not "
                             b"there:\napp.jar\n"),
                   log=launched("jre/bin/client")[:4] + ["describe", "detach", "destroy"]),
    private_launch("the main class is missing: a jar left out is named, the jar that is there not",
                   settings=ini(class_path="%EXEDIR%\\lib\\missing.jar;app.jar"), control="no-class", code=FAILED,
                   files=dict(runtime("jre"), **{"app.jar": b""}),
                   out=error(b"Could not find the main class com/example/App.\nThese class path entries are not "
                             b"there:\n{dir}\\lib\\missing.jar\n"),
                   log=launched("jre/bin/client", options=("-Djava.class.path={dir}\\lib\\missing.jar;app.jar",))[:4] +
                   ["describe", "detach", "destroy"]),
    # The most common mistake in shipping a runtime, in words.
    private_launch("a private runtime of the other architecture", log=None, code=FAILED,
                   files={"jre/bin/java.dll": b"", "jre/bin/client/jvm.dll": other_arch()},
                   out=error(b"Failed to load Java VM library: {dir}\\jre\\bin\\client\\jvm.dll: a {other} library, "
                             b"which this {arch} program cannot load. Ship a {arch} Java runtime with this program, "
                             b"or this runtime with the {other} programs (errno = 193).\n")),
    # Only the programs that the project builds are named.
    private_launch("a private runtime for ARM64", log=None, code=FAILED,
                   files={"jre/bin/java.dll": b"", "jre/bin/client/jvm.dll": ARM64},
                   out=error(b"Failed to load Java VM library: {dir}\\jre\\bin\\client\\jvm.dll: a 64-bit ARM (arm64) "
                             b"library, which this {arch} program cannot load. Ship a {arch} Java runtime with this "
                             b"program (errno = 193).\n")),
    private_launch("no main method, exception pending: described, then reported", control="no-main", code=FAILED,
                   merged=True, out=DESCRIBED + error(b"No main method found in specified class.\n"),
                   log=launched("jre/bin/client")[:5] + ["describe", "detach", "destroy"]),
    private_launch("no main method, nothing pending", control="no-main-quiet", code=FAILED,
                   out=error(b"No main method found in specified class.\n"),
                   log=launched("jre/bin/client")[:5] + ["detach", "destroy"]),
    private_launch("the argument array cannot be built", control="array-fails", code=FAILED, args=b"a",
                   log=launched("jre/bin/client")[:5] + ["describe", "detach", "destroy"]),
    # The exception stays pending when the thread detaches: the VM hands it
    # to the thread's uncaught-exception handler, whose default describes it.
    private_launch("main throws: described by the VM as the thread detaches, still 0", control="main-throws",
                   args=b"a", log=launched("jre/bin/client", args=("a",))[:-1] + ["uncaught", "destroy"]),
    private_launch("System.exit ends the process with its code", control="main-exits=3", code=3, args=b"a",
                   log=launched("jre/bin/client", args=("a",))[:-2]),
    private_launch("the thread fails to detach", control="detach-fails", code=FAILED,
                   log=launched("jre/bin/client")),

    # main runs on a thread of its own, whose stack the last -Xss sets, as
    # under java; without one it is the program's default (2 MB). The first
    # thread's stack is the program's own, whatever the options say. (Wine
    # reserves at least 1 MB for a thread's stack.)
    private_launch("main's thread: -Xss16m sets its stack", control="main-stack", settings=ini(params="-Xss16m"),
                   log=launched("jre/bin/client", options=("-Djava.class.path=app.jar", "-Xss16m"))[:-2] +
                   ["stack 16777216", "detach", "destroy"]),
    private_launch("main's thread: the last -Xss counts", control="main-stack",
                   settings=ini(params="-Xss16m -Xmx64m -Xss4m"),
                   log=launched("jre/bin/client", options=("-Djava.class.path=app.jar", "-Xss16m", "-Xmx64m",
                                                           "-Xss4m"))[:-2] + ["stack 4194304", "detach", "destroy"]),
    private_launch("main's thread: the program's default stack without -Xss", control="main-stack",
                   log=launched("jre/bin/client")[:-2] + ["stack 2097152", "detach", "destroy"]),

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

# ---------------------------------------------------------------- the newer places

# Where today's installers register, as (key with {v} for the version, value, a version name).
NEWER_PLACES = [
    (r"JavaSoft\JRE\{v}", "JavaHome", "17.0.2"),
    (r"JavaSoft\JDK\{v}", "JavaHome", "21.0.1"),
    (r"JavaSoft\Java Development Kit\{v}", "JavaHome", "1.8.0_392"),
    (r"Eclipse Adoptium\JRE\{v}\hotspot\MSI", "Path", "17.0.9.9"),
    (r"Eclipse Adoptium\JDK\{v}\hotspot\MSI", "Path", "21.0.1.12"),
    (r"AdoptOpenJDK\JRE\{v}\hotspot\MSI", "Path", "11.0.11.9"),
    (r"AdoptOpenJDK\JDK\{v}\hotspot\MSI", "Path", "16.0.1.9"),
    (r"Eclipse Foundation\JRE\{v}\hotspot\MSI", "Path", "11.0.12.7"),
    (r"Eclipse Foundation\JDK\{v}\hotspot\MSI", "Path", "17.0.1.12"),
    (r"Microsoft\JDK\{v}\hotspot\MSI", "Path", "17.0.9.8"),
    (r"Semeru\JRE\{v}\openj9\MSI", "Path", "17.0.9.9"),
    (r"Semeru\JDK\{v}\openj9\MSI", "Path", "21.0.1.12"),
    (r"Azul Systems\Zulu\{v}", "InstallationPath", "zulu-17"),
    (r"Azul Systems\Zulu 32-bit\{v}", "InstallationPath", "zulu-8-jre"),
    (r"BellSoft\Liberica\{v}", "InstallationPath", "jdk-17"),
]

for _path, _value, _version in NEWER_PLACES:
    # OpenJ9 runtimes keep their jvm.dll in bin\j9vm.
    _library = "j9vm" if _path.startswith("Semeru") else "client"
    CASES.append(Case("found alone: " + _path.split("{")[0].rstrip("\\"), settings=ini(maximum="any"),
                      files=runtime("r", _library), keys=[newer(_path, _value, "{dir}\\r", _version)],
                      log_dir="r/bin/" + _library, log=launched("r/bin/" + _library)))


def registered(*homes):
    """Runtime folders r<name> for the given names, each with bin\java.dll and the double."""
    files = {}
    for home in homes:
        files.update(runtime(home))
    return files


def chosen(home, library="client"):
    folder = (home + "/" if home else "") + "bin/" + library
    return dict(log_dir=folder, log=launched(folder))


ADOPTIUM = r"Eclipse Adoptium\JDK\{v}\hotspot\MSI"
ZULU = r"Azul Systems\Zulu\{v}"

CASES += [
    # The classic key comes first, whatever is registered elsewhere.
    Case("the classic key wins when it has a runtime in range", settings=ini(maximum="any"),
         files=registered("old", "new"), registry=[("1.8", "{dir}\\old")], keys=[jdk("21.0.1", "{dir}\\new")],
         **chosen("old")),
    Case("the newer places when the classic key has none in range", settings=ini(minimum="1.8", maximum="any"),
         files=registered("old", "new"), registry=[("1.6", "{dir}\\old")], keys=[jdk("17.0.2", "{dir}\\new")],
         **chosen("new")),
    # HKEY_CURRENT_USER after HKEY_LOCAL_MACHINE.
    Case("HKCU is found when HKLM has none", settings=ini(maximum="any"), files=registered("user"),
         keys=[("HKCU", ADOPTIUM.format(v="17.0.9.9"), "Path", "{dir}\\user")], **chosen("user")),
    Case("equal versions: HKLM wins over HKCU", settings=ini(maximum="any"), files=registered("machine", "user"),
         keys=[("HKCU", r"JavaSoft\JDK\17.0.2", "JavaHome", "{dir}\\user"), jdk("17.0.2", "{dir}\\machine")],
         **chosen("machine")),
    Case("a newer runtime in HKCU beats HKLM", settings=ini(maximum="any"), files=registered("machine", "user"),
         keys=[("HKCU", r"JavaSoft\JDK\21.0.1", "JavaHome", "{dir}\\user"), jdk("17.0.2", "{dir}\\machine")],
         **chosen("user")),
    # The newest in range across the places; among equals the earlier place.
    Case("the newest in range across places", settings=ini(maximum="17"), files=registered("a", "b", "c"),
         keys=[jdk("11.0.21", "{dir}\\a"), newer(ADOPTIUM, "Path", "{dir}\\b", "17.0.9.9"),
               newer(ZULU, "InstallationPath", "{dir}\\c", "zulu-21")], **chosen("b")),
    Case("equal versions: the earlier place wins", settings=ini(maximum="any"), files=registered("a", "b"),
         keys=[newer(r"Microsoft\JDK\{v}\hotspot\MSI", "Path", "{dir}\\a", "17.0.2"), jdk("17.0.2", "{dir}\\b")],
         **chosen("b")),
    # Today's numbering: 1.8 is 8, for the bounds as for the runtimes.
    Case("Minimum 1.8 admits 8.0.392.8", settings=ini(minimum="1.8", maximum="any"), files=registered("a"),
         keys=[newer(ADOPTIUM, "Path", "{dir}\\a", "8.0.392.8")], **chosen("a")),
    Case("Minimum 1.8 admits 17.0.2", settings=ini(minimum="1.8", maximum="any"), files=registered("a"),
         keys=[jdk("17.0.2", "{dir}\\a")], **chosen("a")),
    Case("Maximum 1.8 admits 8.0.392.8, not 11.0.1", settings=ini(maximum="1.8"), files=registered("a", "b"),
         keys=[jdk("11.0.1", "{dir}\\a"), newer(ADOPTIUM, "Path", "{dir}\\b", "8.0.392.8")], **chosen("b")),
    Case("Maximum 1.8 admits 1.8.0_392", settings=ini(maximum="1.8"), files=registered("a", "b"),
         keys=[jdk("11.0.1", "{dir}\\a"), newer(r"JavaSoft\JRE\{v}", "JavaHome", "{dir}\\b", "1.8.0_392")],
         **chosen("b")),
    Case("Maximum 11 admits 11.0.21.9, not 17", settings=ini(maximum="11"), files=registered("a", "b"),
         keys=[jdk("17", "{dir}\\a"), newer(ADOPTIUM, "Path", "{dir}\\b", "11.0.21.9")], **chosen("b")),
    Case("no runtime in range in the newer places", settings=ini(minimum="22", maximum="any"), files=registered("a"),
         keys=[jdk("21.0.1", "{dir}\\a")], code=FAILED, out=jre_missing(b"minimum 22")),
    # What is skipped, so that the next one is used.
    Case("no value, an empty one, one of another type, a folder without a runtime: skipped",
         settings=ini(maximum="any"), files=dict(registered("ok"), **{"empty/bin/client/jvm.dll": DOUBLE}),
         keys=[jdk("21", None), jdk("20", ""), jdk("19", ("dword", 1)), jdk("18", "{dir}\\empty"),
               jdk("17", "{dir}\\ok")], **chosen("ok")),
    Case("a Java 8 JDK is used through its jre folder", settings=ini(maximum="any"),
         files=runtime("jdk8/jre", "server"),
         keys=[newer(r"JavaSoft\Java Development Kit\{v}", "JavaHome", "{dir}\\jdk8", "1.8.0_392")],
         **chosen("jdk8/jre", "server")),
    Case("a name without digits is never chosen in the newer places", settings=ini(maximum="any"), files=registered("a"),
         keys=[jdk("current", "{dir}\\a")], code=FAILED, out=jre_missing(b"latest version")),
    # The machine type of the VM library.
    Case("a runtime of the other architecture is skipped", settings=ini(maximum="any"),
         files=dict(registered("ok"), **{"other/bin/java.dll": b"", "other/bin/server/jvm.dll": other_arch()}),
         keys=[jdk("21.0.1", "{dir}\\other"), jdk("17.0.2", "{dir}\\ok")], **chosen("ok")),
    Case("an ARM64 runtime is skipped", settings=ini(maximum="any"),
         files=dict(registered("ok"), **{"arm/bin/java.dll": b"", "arm/bin/server/jvm.dll": ARM64}),
         keys=[jdk("21.0.1", "{dir}\\arm"), jdk("17.0.2", "{dir}\\ok")], **chosen("ok")),
    Case("only a runtime of the other architecture: not found", settings=ini(maximum="any"),
         files={"other/bin/java.dll": b"", "other/bin/server/jvm.dll": other_arch()},
         keys=[jdk("21.0.1", "{dir}\\other")], code=FAILED, out=jre_missing(b"latest version")),
    Case("a VM library that is no image is taken and fails to load", settings=ini(maximum="any"),
         files={"bad/bin/java.dll": b"", "bad/bin/server/jvm.dll": b"not a library\r\n"},
         keys=[jdk("21.0.1", "{dir}\\bad")], code=FAILED,
         out=error(b"Failed to load Java VM library: {dir}\\bad\\bin\\server\\jvm.dll (errno = 193).\n")),
    # A private runtime in runtime\.
    Case("runtime folder", settings=ini(), files=runtime("runtime"), **chosen("runtime")),
    Case("jre before runtime", settings=ini(), files=dict(runtime("jre"), **runtime("runtime")), **chosen("jre")),
    Case("the program's folder before runtime", settings=ini(), files=dict(runtime(""), **runtime("runtime")),
         **chosen("")),
    # JAVA_HOME, last.
    Case("JAVA_HOME with a release file in range", settings=ini(minimum="11", maximum="any"),
         files=dict(registered("jh"), **{"jh/release": b'IMPLEMENTOR="Test"\nJAVA_VERSION="17.0.2"\n'}),
         env={"JAVA_HOME": "{dir}\\jh"}, **chosen("jh")),
    Case("JAVA_HOME with a release file out of range", settings=ini(minimum="21", maximum="any"),
         files=dict(registered("jh"), **{"jh/release": b'JAVA_VERSION="17.0.2"\r\n'}),
         env={"JAVA_HOME": "{dir}\\jh"}, code=FAILED, out=jre_missing(b"minimum 21")),
    Case("JAVA_HOME in old numbering, release of a Java 8 JDK", settings=ini(minimum="1.8", maximum="1.8"),
         files=dict(runtime("jh/jre"), **{"jh/release": b'JAVA_VERSION="1.8.0_392"\n'}),
         env={"JAVA_HOME": "{dir}\\jh\\"}, **chosen("jh/jre")),
    Case("JAVA_HOME without a release file and no bounds", settings=ini(), files=registered("jh"),
         env={"JAVA_HOME": "{dir}\\jh"}, **chosen("jh")),
    Case("JAVA_HOME without a release file and a bound", settings=ini(minimum="11"), files=registered("jh"),
         env={"JAVA_HOME": "{dir}\\jh"}, code=FAILED, out=jre_missing(b"minimum 11")),
    Case("JAVA_HOME only when the registry has nothing", settings=ini(maximum="any"), files=registered("jh", "reg"),
         keys=[jdk("11.0.21", "{dir}\\reg")], env={"JAVA_HOME": "{dir}\\jh"}, **chosen("reg")),
    Case("JAVA_HOME of the other architecture is skipped", settings=ini(),
         files={"jh/bin/java.dll": b"", "jh/bin/server/jvm.dll": other_arch()}, env={"JAVA_HOME": "{dir}\\jh"},
         code=FAILED, out=jre_missing(b"latest version")),

    # Libraries that the VM loads later find their dependencies in bin\, and
    # never a copy planted in the current folder.
    private_launch("a library loaded late finds its dependency in bin", control="load-late=latelib.dll",
                   files=dict(runtime("jre"), **{"jre/bin/latelib.dll": variant("latelib.dll"),
                                                 "jre/bin/latedep.dll": variant("latedep.dll")}),
                   cwd="work", log=launched("jre/bin/client")[:-2] + ["late 1", "detach", "destroy"]),
    private_launch("a dependency planted in the current folder is never loaded", control="load-late=latelib.dll",
                   files=dict(runtime("jre"), **{"jre/bin/latelib.dll": variant("latelib.dll"),
                                                 "jre/bin/latedep.dll": variant("latedep.dll"),
                                                 "work/latedep.dll": variant("planted/latedep.dll")}),
                   cwd="work", log=launched("jre/bin/client")[:-2] + ["late 1", "detach", "destroy"]),
    private_launch("only a planted copy: the late library fails to load", control="load-late=latelib.dll",
                   files=dict(runtime("jre"), **{"jre/bin/latelib.dll": variant("latelib.dll"),
                                                 "work/latedep.dll": variant("planted/latedep.dll")}),
                   cwd="work", log=launched("jre/bin/client")[:-2] + ["late failed 126", "detach", "destroy"]),

    # Variables in settings values.
    # Wine sets LOCALAPPDATA itself; a variable of the test's own stands in for it.
    Case("variables: the example works from another current folder", program="app/App.exe",
         settings=ini(class_path="%EXEDIR%\\lib\\viewer.jar", params='"-Dviewer.data=%TANDEM_DATA%\\Viewer"'),
         files=runtime("app/jre"), cwd="elsewhere", env={"TANDEM_DATA": "C:\\Users\\u\\AppData\\Local"},
         log_dir="app/jre/bin/client",
         log=launched("app/jre/bin/client", options=("-Djava.class.path={dir}\\app\\lib\\viewer.jar",
                                                      "-Dviewer.data=C:\\Users\\u\\AppData\\Local\\Viewer"))),
    Case("variables: a quoted option with spaces stays one option", program="my app/App.exe",
         settings=ini(params='"-Dapp.home=%EXEDIR%\\My Files" -Xmx64m'), files=runtime("my app/jre"),
         log_dir="my app/jre/bin/client",
         log=launched("my app/jre/bin/client", options=("-Djava.class.path=app.jar",
                                                         "-Dapp.home={dir}\\my app\\My Files", "-Xmx64m"))),
    private_launch("variables: unset names and a lone % stay as written",
                   settings=ini(params="-Da=%TANDEM_UNSET% -Db=50% -Dc=%% -Dd=%exedir% -De=%TANDEM_SET%x"),
                   env={"TANDEM_SET": "set"},
                   log=launched("jre/bin/client", options=("-Djava.class.path=app.jar", "-Da=%TANDEM_UNSET%",
                                                           "-Db=50%", "-Dc=%%", "-Dd={dir}", "-De=setx"))),
    # At a drive's root the folder is "E:\\": "E:" alone would name the
    # current folder of drive E:.
    private_launch("variables: %EXEDIR% at a drive's root keeps its backslash", drive="E",
                   settings=ini(params="-Dapp.home=%EXEDIR%"),
                   log=launched("jre/bin/client", options=("-Djava.class.path=app.jar", "-Dapp.home=E:\\"))),
    Case("variables: %EXEDIR% below a drive's root has no trailing backslash", drive="E", program="app/App.exe",
         settings=ini(params="-Dapp.home=%EXEDIR%"), files=runtime("app/jre"), log_dir="app/jre/bin/client",
         log=launched("app/jre/bin/client", options=("-Djava.class.path=app.jar", "-Dapp.home=E:\\app"))),
    private_launch("variables: a class path expanded past 32 KB reaches the VM whole",
                   settings=ini(class_path="%TANDEM_BIG%;%TANDEM_BIG%"), env={"TANDEM_BIG": "b" * 20000},
                   log=launched("jre/bin/client", options=("-Djava.class.path=" + "b" * 20000 + ";" + "b" * 20000,))),

    # Text reaches Java decoded with the system's code page (1252 here).
    private_launch("the code page decodes the arguments", args=b"\x80 caf\xe9",
                   log=launched("jre/bin/client", args=("\u20ac", "caf\xe9"))),
    private_launch("the code page decodes the main class", settings=ini(main="app.Caf\xe9"),
                   log=launched("jre/bin/client", main="app/Caf\xe9")),
    # Characters outside the code page reach main whole: the ANSI command
    # line would give the look-alikes Archive.txt and Omega.txt, and '?' for
    # the rest.
    private_launch("arguments outside the code page reach main whole",
                   args='\u0100rchive.txt \u03a9mega.txt "\u65e5\u672c \U0001f600" \u0100',
                   log=launched("jre/bin/client", args=("\u0100rchive.txt", "\u03a9mega.txt",
                                                        "\u65e5\u672c \U0001f600", "\u0100"))),
]


# Quoted values, in ANSI and in UTF-16. The profile reader takes the quotes
# off a value that starts and ends with one, and so does the launcher's
# reader, but in Virtual Machine Parameters, which keeps them as written, so that the
# options split as the README says: a quote groups only at the start of an
# option.
QUOTED = [
    # (what, the settings, the VM's options after the class path)
    ("the whole value quoted, one option", ini(params='"-Dapp.title=My Viewer"'), ["-Dapp.title=My Viewer"]),
    ("the first and the last option quoted", ini(params='"-Dapp.title=My Viewer" "-Dapp.data=C:\\My Data"'),
     ["-Dapp.title=My Viewer", "-Dapp.data=C:\\My Data"]),
    ("the first option quoted", ini(params='"-Dapp.title=My Viewer" -Xmx64m'), ["-Dapp.title=My Viewer", "-Xmx64m"]),
    ("the last option quoted", ini(params='-Xmx64m "-Dapp.data=C:\\My Data"'), ["-Xmx64m", "-Dapp.data=C:\\My Data"]),
    ("unquoted", ini(params="-Xmx64m -Dapp.title=Viewer"), ["-Xmx64m", "-Dapp.title=Viewer"]),
    ("blanks around the key and the value",
     ini(extra='Virtual Machine Parameters \t=  "-Dapp.title=My Viewer" "-Da=b"  \r\n'), ["-Dapp.title=My Viewer", "-Da=b"]),
    # The first of two keys is read, quoted or not.
    ("a quoted value after the first key of its name",
     ini(params="-Da=b", extra='Virtual Machine Parameters="-Dc=d e"\r\n'), ["-Da=b"]),
]
for _what, _settings, _options in QUOTED:
    for _encoding, _bytes in (("ANSI", _settings.encode("latin-1")),
                              ("UTF-16", b"\xff\xfe" + _settings.encode("utf-16-le"))):
        CASES.append(private_launch("quoted values (%s): %s" % (_encoding, _what), settings=_bytes,
                                    log=launched("jre/bin/client", options=["-Djava.class.path=app.jar"] + _options)))
# Paths are read as they always were: quotes around a whole value are taken
# off, and a class path with spaces quoted by its user goes on working.
CASES.append(private_launch("quoted values: a quoted class path loses its quotes, as before",
                            settings=ini(class_path='"my app.jar"'),
                            log=launched("jre/bin/client", options=('-Djava.class.path=my app.jar',))))
CASES.append(private_launch("quoted values: an empty quoted value gives no option", settings=ini(params='""'),
                            log=launched("jre/bin/client")))


def in_folder(folder, **kw):
    """The double's log of a launch whose VM started in folder (the double's log-folder)."""
    log = launched("jre/bin/client", **kw)
    return log[:log.index("findclass com/example/App")] + ["folder " + folder] + log[log.index("findclass com/example/App"):]


WORKING = "Working Directory=%EXEDIR%\\data\r\n"
CASES += [
    # The VM takes a relative class path from the current folder.
    private_launch("Working Directory: the VM starts in it, whatever the caller's folder", cwd="work",
                   settings=ini(extra=WORKING), files=dict(runtime("jre"), **{"data/app.jar": b"", "work/x": b""}),
                   control="log-folder", log=in_folder("{dir}\\data")),
    private_launch("no Working Directory: the VM starts in the caller's folder", cwd="work",
                   files=dict(runtime("jre"), **{"work/x": b""}), control="log-folder", log=in_folder("{dir}\\work")),
    private_launch("Working Directory: a folder that is not there is told, naming the key", code=FAILED,
                   settings=ini(extra="Working Directory=%EXEDIR%\\gone\r\n"),
                   out=error(b"Working Directory {dir}\\gone in INI file was not found.")),
    # A modular application: no class path option, java's "-p PATH" joined.
    private_launch("an empty Class Path with a module path: no class path option",
                   settings=ini(class_path="", params="-p mods --add-modules=app"),
                   log=launched("jre/bin/client", options=("--module-path=mods", "--add-modules=app"))),
    private_launch("an empty Class Path without a module path: today's message", code=FAILED,
                   settings=ini(class_path="", params="--add-modules=app"),
                   out=error(b"Java Class Path was not specified in INI file.")),
]


def reg_string(text):
    return '"%s"' % text.replace("\\", "\\\\").replace('"', '\\"')


def reg_hex(kind, data):
    return "hex(%d):%s" % (kind, ",".join("%02x" % b for b in data))


# Every key below Software where the launcher looks for runtimes; each case
# starts with none of them, in every view and hive.
RUNTIME_KEYS = ["JavaSoft", "Eclipse Adoptium", "AdoptOpenJDK", "Eclipse Foundation", "Microsoft\\JDK", "Semeru",
                "Azul Systems", "BellSoft"]


def reg_value(name, data, folder):
    """One value line of a .reg file: a string, or (kind, data) for other types."""
    name = '"%s"=' % name
    if isinstance(data, str):
        return name + reg_string(data.replace("{dir}", folder))
    kind, value = data
    if isinstance(value, str):
        value = value.replace("{dir}", folder).encode("latin-1")
    if kind == "dword":
        return name + "dword:%08x" % value
    if kind == "unterminated":
        return name + reg_hex(1, value)
    if kind == "expand":
        return name + reg_hex(2, value + b"\0")
    if kind == "binary":
        return name + reg_hex(3, value)
    if kind == "multi":
        return name + reg_hex(7, value + b"\0\0")
    raise ValueError(kind)


def registry_text(arch, entries, keys, folder):
    """A .reg text that clears every runtime key in both views and both hives,
    then writes the case's entries: entries under the classic key, keys
    anywhere below Software (HKLM in the view the build reads, or HKCU)."""
    native = "HKEY_LOCAL_MACHINE\\Software"
    wow = "HKEY_LOCAL_MACHINE\\Software\\Wow6432Node"
    user = "HKEY_CURRENT_USER\\Software"
    own, other = (wow, native) if arch == "x86" else (native, wow)
    lines = ["REGEDIT4", ""]
    for root in (native, wow, user):
        for key in RUNTIME_KEYS:
            lines += ["[-%s\\%s]" % (root, key), ""]
    for name, home in entries:
        root = own
        if name == "other-view":
            root = other
            name, home = home
        lines.append("[%s\\JavaSoft\\Java Runtime Environment\\%s]" % (root, name))
        if home is not None:
            lines.append(reg_value("JavaHome", home, folder))
        lines.append("")
    for hive, path, value, data in keys:
        lines.append("[%s\\%s]" % (user if hive == "HKCU" else own, path))
        if data is not None:
            lines.append(reg_value(value, data, folder))
        lines.append("")
    return "\r\n".join(lines) + "\r\n"


def lay_out(case, arch, folder):
    def place(relative, content):
        path = os.path.join(folder, relative)
        os.makedirs(os.path.dirname(path), exist_ok=True)
        if content is DOUBLE:
            content = ("variant", "jvm.dll")
        if content == ARM64:
            image = bytearray(open(os.path.join(winrun.testbin(arch), "jvm.dll"), "rb").read())
            pe = struct.unpack_from("<I", image, 0x3C)[0]
            struct.pack_into("<H", image, pe + 4, 0xAA64)
            content = bytes(image)
        if isinstance(content, tuple):
            source_arch = ("x64" if arch == "x86" else "x86") if content[0] == "other" else arch
            source = content[1] if content[0] in ("variant", "other") else content[1]
            shutil.copyfile(os.path.join(winrun.testbin(source_arch), source), path)
        else:
            with open(path, "wb") as f:
                f.write(content)

    place(case.program, open(os.path.join(winrun.dist(arch), "tandem.exe"), "rb").read())
    for relative, content in case.files.items():
        place(relative.lstrip("/"), content)
    if case.settings is not None:
        relative, text = case.settings if isinstance(case.settings, tuple) else (
            os.path.splitext(case.program)[0] + ".ini", case.settings)
        place(relative, text if isinstance(text, bytes) else text.encode("latin-1"))
    if case.control is not None:
        place(os.path.join(case.log_dir, "jvm.control"), (case.control + "\n").encode())


def settings_trace(class_path="app.jar", minimum="", maximum="", user_options="", expanded=None):
    """The trace's lines for the settings of ini()."""
    # The case folders hold no app.jar: the trace names it as missing.
    return ["settings file: {dir}\\App.ini", "Class Path: " + class_path, "Virtual Machine Parameters: ",
            "Main Class: com.example.App", "Minimum Version: " + minimum, "Maximum Version: " + maximum,
            "User VM Options: " + user_options] + (expanded or ["expanded: -Djava.class.path=" + class_path,
                                                               "class path entry not found: " + class_path])


def vm_trace(library, main="com/example/App", code=0):
    """The trace's lines from the VM library to the end of a launch of the double."""
    folder = library.rsplit("\\", 2)[0]
    return (["VM library: " + library, "DLL folder: " + folder + "\\", "VM option: -Djava.class.path=app.jar",
             "the VM was created, in ms: N", "main class: " + main, "main starts", "main returned",
             "exit code: %d" % code])


CASES += [
    # The trace of a launch: every place looked at, and why each runtime was
    # taken or passed over.
    private_launch("trace: a private runtime", args=b"a", log=launched("jre/bin/client", args=("a",)),
                   trace=["program: {dir}\\App.exe", "argument: a"] + settings_trace() +
                   ["looking for a private runtime", "{dir}\\: no bin\\java.dll", "{dir}\\jre\\: taken",
                    "runtime found by: private runtime", "runtime: {dir}\\jre\\"] +
                   vm_trace("{dir}\\jre\\bin\\client\\jvm.dll")),
    Case("trace: a registry choice with candidates passed over", settings=ini(minimum="17", maximum="any"),
         files=dict(registered("a", "b"), **{"other/bin/java.dll": b"", "other/bin/server/jvm.dll": other_arch()}),
         keys=[jdk("11.0.22", "{dir}\\a"), jdk("17.0.9", "{dir}\\b"), newer(ADOPTIUM, "Path", "{dir}\\other", "21.0.1")],
         **chosen("b"),
         trace=["program: {dir}\\App.exe"] + settings_trace(minimum="17", maximum="any") +
         ["looking for a private runtime", "{dir}\\: no bin\\java.dll", "{dir}\\jre\\: no bin\\java.dll",
          "{dir}\\runtime\\: no bin\\java.dll",
          "looking under HKLM: Software\\JavaSoft\\Java Runtime Environment",
          "looking where today's installers register",
          "HKLM\\Software\\JavaSoft\\JDK\\11.0.22 (version 11.0.22): out of range",
          "HKLM\\Software\\JavaSoft\\JDK\\17.0.9 (version 17.0.9): taken",
          "HKLM\\Software\\Eclipse Adoptium\\JDK\\21.0.1 (version 21.0.1): a VM library of another architecture",
          "runtime found by: where today's installers register", "runtime: {dir}\\b\\"] +
         vm_trace("{dir}\\b\\bin\\client\\jvm.dll")),
    Case("trace: no runtime", settings=ini(minimum="1.6", maximum="1.6"), registry=[("1.5.0_22", "{dir}\\r15")],
         code=FAILED, out=jre_missing(b"between 1.6 and 1.6"),
         trace=["program: {dir}\\App.exe"] + settings_trace(minimum="1.6", maximum="1.6") +
         ["looking for a private runtime", "{dir}\\: no bin\\java.dll", "{dir}\\jre\\: no bin\\java.dll",
          "{dir}\\runtime\\: no bin\\java.dll",
          "looking under HKLM: Software\\JavaSoft\\Java Runtime Environment",
          "1.5.0_22: out of range, or not the newest",
          "looking where today's installers register", "looking at JAVA_HOME", "no runtime found", "exit code: -1"]),
    # A runtime whose folder the code page cannot hold is passed over, and
    # the trace says why; best fit would have taken the folder beside it. A
    # runtime after it without a value is passed over for that reason.
    Case("trace: runtimes outside the code page", settings=ini(maximum="any"), files=runtime("Java"),
         registry=[("1.8", "{dir}\\J\u0101va")], keys=[("HKCU", r"JavaSoft\JDK\25", "JavaHome", "{dir}\\J\u0101va"),
                                                       ("HKCU", r"JavaSoft\Java Development Kit\21", "Other", "x")],
         env={"JAVA_HOME": "{dir}\\J\u0101va"},
         code=FAILED, out=jre_missing(b"latest version"),
         trace=["program: {dir}\\App.exe"] + settings_trace(maximum="any") +
         ["looking for a private runtime", "{dir}\\: no bin\\java.dll", "{dir}\\jre\\: no bin\\java.dll",
          "{dir}\\runtime\\: no bin\\java.dll",
          "looking under HKLM: Software\\JavaSoft\\Java Runtime Environment",
          "1.8: the newest in range", "1.8: outside the code page",
          "looking where today's installers register",
          "HKCU\\Software\\JavaSoft\\JDK\\25 (version 25): outside the code page",
          "HKCU\\Software\\JavaSoft\\Java Development Kit\\21 (version 21): no value names its folder",
          "looking at JAVA_HOME", "JAVA_HOME: outside the code page", "no runtime found", "exit code: -1"]),
    # The trace masks secrets: the values of options, arguments and
    # variables whose names say they are one.
    private_launch("trace: secrets masked", args=b"--password=pw x",
                   settings=ini(params='-Ddb.password=hunter2 "-Dapi.token=a b" -Dplain=%MY_SECRET_KEY%'),
                   env={"MY_SECRET_KEY": "xyzzy"},
                   log=launched("jre/bin/client", args=("--password=pw", "x"), options=(
                       "-Djava.class.path=app.jar", "-Ddb.password=hunter2", "-Dapi.token=a b", "-Dplain=xyzzy")),
                   trace=["program: {dir}\\App.exe", "argument: --password=***", "argument: x",
                          "settings file: {dir}\\App.ini", "Class Path: app.jar",
                          'Virtual Machine Parameters: -Ddb.password=*** "-Dapi.token=***" -Dplain=%MY_SECRET_KEY%',
                          "Main Class: com.example.App", "Minimum Version: ", "Maximum Version: ",
                          "User VM Options: ", "expanded: -Djava.class.path=app.jar",
                          "class path entry not found: app.jar", "expanded: -Ddb.password=***",
                          "expanded: -Dapi.token=***", "expanded: -Dplain=***",
                          "looking for a private runtime", "{dir}\\: no bin\\java.dll", "{dir}\\jre\\: taken",
                          "runtime found by: private runtime", "runtime: {dir}\\jre\\"] +
                   vm_trace("{dir}\\jre\\bin\\client\\jvm.dll")[:3] +
                   ["VM option: -Ddb.password=***", "VM option: -Dapi.token=***", "VM option: -Dplain=***"] +
                   vm_trace("{dir}\\jre\\bin\\client\\jvm.dll")[3:]),
    # A user's option is one item, spaces and all; a quote inside an option
    # groups nothing, as the split of the options takes it.
    private_launch("trace: a user's option masked whole, the raw options as they are split",
                   settings=ini(params='-Dlabel.inch=12" -Ddb.password=hunter2',
                                extra="User VM Options=%EXEDIR%\\App.vmoptions\r\n"),
                   files=dict(runtime("jre"), **{"App.vmoptions":
                                                 b"-Djavax.net.ssl.keyStorePassword=correct horse battery staple\r\n"}),
                   log=launched("jre/bin/client", options=(
                       "-Djava.class.path=app.jar", '-Dlabel.inch=12"', "-Ddb.password=hunter2",
                       "-Djavax.net.ssl.keyStorePassword=correct horse battery staple")),
                   trace=["program: {dir}\\App.exe", "settings file: {dir}\\App.ini", "Class Path: app.jar",
                          'Virtual Machine Parameters: -Dlabel.inch=12" -Ddb.password=***',
                          "Main Class: com.example.App", "Minimum Version: ", "Maximum Version: ",
                          "User VM Options: %EXEDIR%\\App.vmoptions", "expanded: -Djava.class.path=app.jar",
                          "class path entry not found: app.jar", 'expanded: -Dlabel.inch=12"',
                          "expanded: -Ddb.password=***", "user VM options file: {dir}\\App.vmoptions",
                          "user VM option: -Djavax.net.ssl.keyStorePassword=***",
                          "looking for a private runtime", "{dir}\\: no bin\\java.dll", "{dir}\\jre\\: taken",
                          "runtime found by: private runtime", "runtime: {dir}\\jre\\"] +
                   vm_trace("{dir}\\jre\\bin\\client\\jvm.dll")[:3] +
                   ['VM option: -Dlabel.inch=12"', "VM option: -Ddb.password=***",
                    "VM option: -Djavax.net.ssl.keyStorePassword=***"] +
                   vm_trace("{dir}\\jre\\bin\\client\\jvm.dll")[3:]),
    # The error log is the windowed program's: a console's output is the
    # shell's to redirect.
    private_launch("the console program ignores Error Log", control="main-prints", merged=True,
                   settings=ini(extra="Error Log=%EXEDIR%\\error.log\r\n"),
                   out=b"printed by main\nprinted by main on System.err\n", log=launched("jre/bin/client")),
    # Not even read: a value that the windowed program would refuse does not
    # stop the console program.
    private_launch("the console program ignores an Error Log outside the code page",
                   settings=b"\xff\xfe" + ini(extra="Error Log=C:\\\u0100pp\\error.log\r\n").encode("utf-16-le"),
                   log=launched("jre/bin/client")),
    # A trace that cannot be written (a folder of its name) is no trace; the
    # launch goes on.
    private_launch("trace: a trace file that cannot be opened", files=dict(runtime("jre"), **{"trace.txt/x": b""}),
                   env={"TANDEM_TRACE": "{dir}\\trace.txt"}, log=launched("jre/bin/client")),
    # Traced, the VM gets its exit hook, and the exit code of System.exit
    # is the process's all the same.
    private_launch("trace: System.exit", control="main-exits=3", code=3, log=launched("jre/bin/client")[:-2],
                   trace=["program: {dir}\\App.exe"] + settings_trace() +
                   ["looking for a private runtime", "{dir}\\: no bin\\java.dll", "{dir}\\jre\\: taken",
                    "runtime found by: private runtime", "runtime: {dir}\\jre\\"] +
                   vm_trace("{dir}\\jre\\bin\\client\\jvm.dll")[:-2] +
                   ["the VM ends the process with exit code: 3"]),
]

# Class path wildcards, as under java -cp: the .jar and .JAR files directly in
# the folder, in name order.
JARS = {"lib/b.jar": b"", "lib/A.JAR": b"", "lib/c.jar": b"", "lib/d.Jar": b"", "lib/notes.txt": b"",
        "lib/sub/e.jar": b"", "lib/f.jar/g.jar": b""}
# The user's own VM options, after the application's.
USER_OPTIONS = ini(params="-Xmx256m", extra="User VM Options=%EXEDIR%\\user\\App.vmoptions\r\n")


def user_launch(name, content, **kw):
    """A launch whose user options file user\\App.vmoptions holds content (None: no such file)."""
    files = kw.pop("files", dict(runtime("jre")))
    if content is not None:
        files["user/App.vmoptions"] = content
    kw.setdefault("settings", USER_OPTIONS)
    return private_launch(name, files=files, **kw)


CASES += [
    private_launch("class path: a folder of jars, in name order, without sub-folders",
                   settings=ini(class_path="%EXEDIR%\\lib\\*"), files=dict(runtime("jre"), **JARS),
                   log=launched("jre/bin/client", options=(
                       "-Djava.class.path={dir}\\lib\\A.JAR;{dir}\\lib\\b.jar;{dir}\\lib\\c.jar",))),
    private_launch("class path: a folder without jars adds nothing", settings=ini(class_path="lib\\*;app.jar"),
                   files=dict(runtime("jre"), **{"lib/notes.txt": b""}), log=launched("jre/bin/client")),
    private_launch("class path: * alone is the current folder's jars", settings=ini(class_path="*"),
                   files=dict(runtime("jre"), **{"work/x.jar": b"", "work/y.txt": b""}), cwd="work",
                   log=launched("jre/bin/client", options=("-Djava.class.path=x.jar",))),
    private_launch("class path: a '*' elsewhere is taken as written", settings=ini(class_path="lib\\a*.jar"),
                   files=dict(runtime("jre"), **JARS),
                   log=launched("jre/bin/client", options=("-Djava.class.path=lib\\a*.jar",))),
    user_launch("user VM options: a missing file adds nothing", None,
                log=launched("jre/bin/client", options=("-Djava.class.path=app.jar", "-Xmx256m"))),
    user_launch("user VM options: one a line, after the application's, comments and blank lines skipped",
                b"# more memory\r\n\r\n   -Xmx4g \t\r\n#-Xmx8g\r\n-Dviewer.user=a b\n",
                log=launched("jre/bin/client", options=("-Djava.class.path=app.jar", "-Xmx256m", "-Xmx4g",
                                                        "-Dviewer.user=a b"))),
    user_launch("user VM options: a file that cannot be read", None,
                files=dict(runtime("jre"), **{"user/App.vmoptions/x": b""}), code=FAILED,
                out=error(b"User VM Options file {dir}\\user\\App.vmoptions cannot be read (errno = 5).\n")),
    # Naming the option and its first character that the code page lacks.
    user_launch("user VM options: an option outside the code page", "-Dviewer.home=C:\\\u0100pp\r\n".encode(),
                code=FAILED, out=error(b"User VM Options file {dir}\\user\\App.vmoptions has characters outside "
                                       b"the system's code page: U+0100 in -Dviewer.home=C:\\?pp.\n")),
    private_launch("trace: class path files and user VM options",
                   settings=ini(class_path="lib\\*", extra="User VM Options=%EXEDIR%\\App.vmoptions\r\n"),
                   files=dict(runtime("jre"), **{"lib/a.jar": b"", "lib/b.jar": b"", "App.vmoptions": b"-Xmx4g\n"}),
                   log=launched("jre/bin/client", options=("-Djava.class.path=lib\\a.jar;lib\\b.jar", "-Xmx4g")),
                   trace=["program: {dir}\\App.exe"] + settings_trace(
                       class_path="lib\\*", user_options="%EXEDIR%\\App.vmoptions",
                       expanded=["class path file: lib\\a.jar", "class path file: lib\\b.jar",
                                 "expanded: -Djava.class.path=lib\\a.jar;lib\\b.jar",
                                 "user VM options file: {dir}\\App.vmoptions", "user VM option: -Xmx4g"]) +
                   ["looking for a private runtime", "{dir}\\: no bin\\java.dll", "{dir}\\jre\\: taken",
                    "runtime found by: private runtime", "runtime: {dir}\\jre\\"] +
                   vm_trace("{dir}\\jre\\bin\\client\\jvm.dll")[:2] +
                   ["VM option: -Djava.class.path=lib\\a.jar;lib\\b.jar", "VM option: -Xmx4g"] +
                   vm_trace("{dir}\\jre\\bin\\client\\jvm.dll")[3:]),
]


def trace_problems(expected, path, wfolder):
    """The trace's lines, each as "   123 ms  what: detail", against expected
    (times and durations left out)."""
    if not os.path.exists(path):
        return ["no trace file"]
    lines = open(path, "rb").read().decode("latin-1").split("\r\n")
    if lines[-1] != "":
        return ["the trace does not end with a line end: %r" % lines[-1]]
    got = []
    for line in lines[:-1]:
        match = re.match(r"^ *\d+ ms  (.*)$", line)
        if not match:
            return ["a trace line without its time: %r" % line]
        got.append(re.sub(r"in ms: \d+$", "in ms: N", match.group(1)))
    want = [line.replace("{dir}", wfolder) for line in expected]
    return [] if got == want else ["trace %r, expected %r" % (got, want)]


def check(case, arch):
    folder = tempfile.mkdtemp(prefix="tandem_e2e_")
    drive = None
    try:
        lay_out(case, arch, folder)
        wfolder = winrun.windows_path(folder)
        if case.drive:
            drive = winrun.map_drive(case.drive, folder)
            wfolder = case.drive + ":"
        winrun.import_registry(registry_text(arch, case.registry, case.keys, wfolder), folder)
        program = (wfolder + "\\" + case.program.replace("/", "\\")).encode("latin-1")
        wide = isinstance(case.args, str)
        args = case.args.encode("utf-8") if wide else case.args
        command = b'"' + program + b'"' + (b" " + args if args else b"")
        cwd = os.path.join(folder, case.cwd)
        os.makedirs(cwd, exist_ok=True)
        env = {name: value.replace("{dir}", wfolder) for name, value in case.env.items()}
        if case.trace is not None:
            env["TANDEM_TRACE"] = wfolder + "\\trace.txt"
        out, err, code = winrun.run(command, cwd, env=env, merged=case.merged, wide=wide)
        problems = []
        names = {"x64": b"64-bit (x64)", "x86": b"32-bit (x86)"}
        expected_out = case.out.replace(b"{dir}", wfolder.encode("latin-1")).replace(b"{arch}", names[arch]).replace(
            b"{other}", names["x86" if arch == "x64" else "x64"])
        if out != expected_out:
            problems.append("stdout %r, expected %r" % (out, expected_out))
        if code != case.code:
            problems.append("exit code %d, expected %d" % (code, case.code))
        if case.log is not None:
            log_path = os.path.join(folder, case.log_dir, "jvm.log")
            # The double logs the strings it was given as UTF-8.
            got = open(log_path, encoding="utf-8", errors="replace").read().splitlines() \
                if os.path.exists(log_path) else None
            want = [line.replace("{dir}", wfolder) for line in case.log]
            if got != want:
                problems.append("log %r, expected %r" % (got, want))
        if case.trace is not None:
            problems += trace_problems(case.trace, os.path.join(folder, "trace.txt"), wfolder)
        if problems and err:
            problems.append("stderr %r" % err[-400:])
        return problems
    finally:
        if drive:
            os.remove(drive)
        shutil.rmtree(folder, ignore_errors=True)


def main():
    arch = sys.argv[1]
    only = sys.argv[2] if len(sys.argv) > 2 else ""
    report = winrun.Report()
    for case in CASES:
        if only in case.name:
            report.check("[%s] %s" % (arch, case.name), check, case, arch)
    return report.end(arch)


if __name__ == "__main__":
    sys.exit(main())

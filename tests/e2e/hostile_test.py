"""Hostile input for the console launcher, under Wine on one build.

    hostile_test.py ARCH [--ansi 932] [CASE-NAME-SUBSTRING]

Settings files that editors and accidents make, registry data that old
installers leave, program paths longer than 260 characters, and folders outside
the system's code page, which the launcher names by their short (8.3) forms
(tests/tools/shortpath.c tells the table which). With --ansi 932 the table of double-byte folders, file names,
arguments and registry names runs instead, under a Japanese locale, in which
Wine gives Windows programs code page 932 (Shift-JIS): its trail bytes include
0x5C, the backslash.

Each case lays out a scratch folder as console_test.py does, starts the
launcher and compares standard output, the exit code and the VM double's log.
After each case the case folder (the settings file with it) and every
registry key that the runtime search reads must be exactly as they were
before the launcher ran. Prints "N passed, N failed".
"""
import os
import re
import shutil
import subprocess
import sys
import tempfile

sys.path.insert(0, os.path.dirname(__file__))
import winrun  # noqa: E402
from winrun import Utf16  # noqa: E402
from console_test import (ADOPTIUM, DOUBLE, FAILED, RUNTIME_KEYS, ZULU, Case, chosen, error, ini,  # noqa: E402
                          jdk, jre_missing, launched, newer, registered, registry_text, runtime)

FOLDER = object()  # the settings file's name taken by a folder
NO_CLASS_PATH = error(b"Java Class Path was not specified in INI file.")
# A Japanese locale of the Unix side, made by test.sh with localedef.
JAPANESE_LOCALE = "ja_JP.UTF-8"


def outside(path):
    """What the launcher says when its own path leaves the code page."""
    return error(b"Path " + path + b" has characters outside the system's code page: move the program, or change "
                 b"the language for non-Unicode programs.\n")


def outside_value(key, detail):
    """What the launcher says of a value outside the code page: its key, the
    first character that the code page lacks, and the option or path."""
    return error(key + b" in INI file has characters outside the system's code page: " + detail + b".\n")


def java8_outside(folder):
    return error(b"Java 8 cannot run from the folder " + folder + b": its name has characters outside the system's "
                 b"code page. Move the application to a folder whose name has none, or ship it with Java 9 or "
                 b"later, which runs from any folder.\n")


class Capped(bytes):
    """A message that the formatter cuts to its first 1023 characters, once
    {dir} in it is the case folder."""


def shown(out, folder):
    """What the console shows for out in the case folder."""
    whole = out.replace(b"{dir}", folder)
    return error(whole[:1023]) if isinstance(out, Capped) else whole


class Hostile(Case):
    def __init__(self, name, direct=False, extra_settings=None, short=None, traced=(), **kw):
        super().__init__(name, **kw)
        # Started by the Wine loader from its Linux path, not by CreateProcess,
        # which Wine refuses for a program path of 260 characters or more.
        # The exit code then keeps its low 8 bits only.
        self.direct = direct
        self.extra_settings = extra_settings  # (relative path, text) of one more settings file
        self.short = short    # a path in the case folder whose short form {short} stands for
        self.traced = traced  # lines that TANDEM_TRACE's file (in a folder outside the code page) must
                              # hold, times left out



def private(name, **kw):
    kw.setdefault("files", runtime("jre"))
    kw.setdefault("settings", ini())
    kw.setdefault("log_dir", "jre/bin/client")
    return Hostile(name, **kw)


def garbage(size, seed=8):
    """Bytes nobody wrote on purpose, the same in every run."""
    out, state = bytearray(), seed
    for _ in range(size):
        state = (state * 1103515245 + 12345) & 0x7FFFFFFF
        out.append(state >> 16 & 0xFF)
    return bytes(out)


MEGABYTE = "m" * (1 << 20)
HALF = "h" * (1 << 19)
# A folder path that reaches past 260 (and 1,000) characters below the case folder.
LONG300 = "/".join(["d" * 60] * 5)
LONG1000 = "/".join(["e" * 100] * 10)


# Registry data of other types that names a usable runtime: a launcher that
# misread the type would take it.
def bad_type(kind):
    return (kind, "{dir}\\bad")


def other_types(kind, hive="HKLM"):
    """The three value names of the newer places, each holding data of kind,
    each for a newer runtime than the one plain string that must be chosen."""
    keys = [jdk("21.0.1", bad_type(kind)), newer(ADOPTIUM, "Path", bad_type(kind), "20.0.2.9"),
            newer(ZULU, "InstallationPath", bad_type(kind), "zulu-19")]
    if hive == "HKCU":
        keys = [("HKCU",) + key[1:] for key in keys]
    return keys + [jdk("17.0.2", "{dir}\\ok")]


NAME255 = "17.0.2-" + "x" * 248

# Folder names that code page 1252 cannot hold.
LUKASZ, CHEN, DMITRY = "\u0141ukasz \u03a9mega", "\u9648", "\u0414\u043c\u0438\u0442\u0440\u0438\u0439"


def short_launch(library_dir, options=("-Djava.class.path=app.jar",)):
    """The double's log of a launch whose VM library lies below {short}."""
    return [line.replace("{dir}", "{short}") for line in launched(library_dir, options)]


def short_name(name, folder, **kw):
    """The program in folder, with its private runtime: everything found from
    the program's path reaches the VM in the folder's short form."""
    options = ("-Djava.class.path={short}\\lib\\app.jar", "-Dapp.home={short}")
    return private(name, program=folder + "/App.exe",
                   files=dict(runtime(folder + "/jre"), **{folder + "/lib/app.jar": b""}),
                   settings=ini(class_path="%EXEDIR%\\lib\\app.jar", params="-Dapp.home=%EXEDIR%"), short=folder,
                   log_dir=folder + "/jre/bin/client", log=short_launch("jre/bin/client", options), **kw)

CASES = [
    # Settings files.
    private("values of 1 MB reach the VM whole", settings=ini(class_path=MEGABYTE, params="-Da=%s -Db=%s" % (HALF, HALF)),
            log=launched("jre/bin/client", options=("-Djava.class.path=" + MEGABYTE, "-Da=" + HALF, "-Db=" + HALF))),
    private("a value longer than 16 M characters is refused", settings=ini(class_path="v" * (1 << 24)), code=FAILED,
            out=error(b"Cannot read Class Path from INI file: too long, or out of memory.\n")),
    private("binary garbage", settings=garbage(4096), code=FAILED, out=NO_CLASS_PATH),
    private("no sections", settings="Class Path=app.jar\r\nMain Class=com.example.App\r\n", code=FAILED,
            out=NO_CLASS_PATH),
    private("UTF-16 with a byte order mark is read", settings=b"\xff\xfe" + ini(main="app.Caf\xe9").encode("utf-16-le"),
            log=launched("jre/bin/client", main="app/Caf\xe9")),
    private("UTF-16 big-endian with a byte order mark is read",
            settings=b"\xfe\xff" + ini(main="app.Caf\xe9").encode("utf-16-be"),
            log=launched("jre/bin/client", main="app/Caf\xe9")),
    # The launcher reads the file itself, so the mark means the same on
    # Windows as under Wine.
    private("UTF-8 with a byte order mark is read", settings=b"\xef\xbb\xbf" + ini(main="app.Caf\xe9").encode(),
            log=launched("jre/bin/client", main="app/Caf\xe9")),
    private("UTF-8 without a byte order mark is read as UTF-8",
            settings=ini(main="app.Caf\xe9", params="-Dviewer.title=Caf\xe9").encode(),
            log=launched("jre/bin/client", options=("-Djava.class.path=app.jar", "-Dviewer.title=Caf\xe9"),
                         main="app/Caf\xe9")),
    private("UTF-8 without a byte order mark: a value outside the code page is refused, naming its key",
            settings=ini(params="-Dapp.home=C:\\\u0100pp").encode(), code=FAILED,
            out=outside_value(b"Virtual Machine Parameters", b"U+0100 in -Dapp.home=C:\\?pp")),
    # A 1252 byte alone is no UTF-8: the file is ANSI.
    private("invalid UTF-8 is read as ANSI", settings=ini(params="-Dviewer.title=Caf\xe9").encode("latin-1"),
            log=launched("jre/bin/client", options=("-Djava.class.path=app.jar", "-Dviewer.title=Caf\xe9"))),
    private("user VM options: UTF-8 without a byte order mark",
            settings=ini(extra="User VM Options=%EXEDIR%\\App.vmoptions\r\n"),
            files=dict(runtime("jre"), **{"App.vmoptions": b"-Dviewer.user=Caf\xc3\xa9\r\n"}),
            log=launched("jre/bin/client", options=("-Djava.class.path=app.jar", "-Dviewer.user=Caf\xe9"))),
    private("duplicate keys and sections: the first is read",
            settings=ini(class_path="first", extra="[Class Path]\r\nClass Path=second\r\n").replace(
                "Class Path=first\r\n", "Class Path=first\r\nClass Path=third\r\n"),
            log=launched("jre/bin/client", options=("-Djava.class.path=first",))),
    private("CR-only line ends are read", settings=ini().replace("\r\n", "\r"), log=launched("jre/bin/client")),
    private("a folder named like the settings file", settings=FOLDER, code=FAILED,
            out=error(b"Windows exception: {dir}\\App.ini (errno = 5).\n")),
    # The message names the class in the code page it was written in, not in
    # the modified UTF-8 that the VM takes.
    private("a main class name outside ASCII is reported as written", settings=ini(main="app.Caf\xe9"),
            control="no-class", code=FAILED,
            out=error(b"Could not find the main class app/Caf\xe9.\nThese class path entries are not there:\napp.jar\n"),
            log=launched("jre/bin/client", main="app/Caf\xe9")[:4] + ["describe", "detach", "destroy"]),

    # Paths outside the code page (1252): '?' or a look-alike would name other
    # files. A folder is named by its short (8.3) form, which is ASCII.
    short_name("a program in a folder outside the code page: private runtime, class path and %EXEDIR% short",
               LUKASZ + "/app", traced=["short form of {dir}\\?ukasz ?mega\\app\\: {short}\\",
                                         "program: {short}\\App.exe"]),
    short_name("a program in a Chinese folder: the same", CHEN + "/app"),
    # The program goes by its short name, and finds its settings file by
    # that file's own.
    private("a Chinese program name: its settings file is found by its own short name",
            program="\u4e2d\u6587.exe", log=launched("jre/bin/client"), short="\u4e2d\u6587.exe",
            traced=["program: {dir}\\{shortname}"]),
    # Best fit would read \u0100pp as App, the folder beside it, and start its runtime.
    private("no best-fit look-alike: not the folder beside it", program="\u0100pp/App.exe",
            files=runtime("App/jre"), log_dir="App/jre/bin/client", log=None, code=FAILED,
            out=jre_missing(b"latest version"), extra_settings=("App/App.ini", ini())),
    Hostile("a registered runtime in a folder outside the code page (HKCU)", settings=ini(maximum="any"),
            files=runtime(LUKASZ + "/Java"),
            keys=[("HKCU", r"JavaSoft\JDK\25", "JavaHome", "{dir}\\" + LUKASZ + "\\Java")], short=LUKASZ + "/Java",
            log_dir=LUKASZ + "/Java/bin/client", log=short_launch("bin/client")),
    Hostile("JAVA_HOME in a folder outside the code page", settings=ini(), files=runtime(CHEN + "/Java"),
            env={"JAVA_HOME": "{dir}\\" + CHEN + "\\Java"}, short=CHEN + "/Java", log_dir=CHEN + "/Java/bin/client",
            log=short_launch("bin/client")),
    private("a class path entry outside the code page, written in UTF-16",
            settings=Utf16(ini(class_path="{dir}\\" + LUKASZ + "\\lib\\app.jar;plain.jar")),
            files=dict(runtime("jre"), **{LUKASZ + "/lib/app.jar": b""}), short=LUKASZ + "/lib",
            log=launched("jre/bin/client", options=("-Djava.class.path={short}\\app.jar;plain.jar",))),
    private("a variable whose value is a folder outside the code page reaches the VM short",
            settings=ini(params="-Dapp.data=%USERDATA%\\Viewer"), env={"USERDATA": "{dir}\\" + DMITRY},
            files=dict(runtime("jre"), **{DMITRY + "/Viewer/settings": b""}), short=DMITRY,
            log=launched("jre/bin/client", options=("-Djava.class.path=app.jar", "-Dapp.data={short}\\Viewer"))),
    private("a class path entry with no short form (below a missing folder) is refused, naming its key",
            settings=Utf16(ini(class_path="{dir}\\missing\\\u03a9lib.jar")), code=FAILED,
            out=outside_value(b"Class Path", b"U+03A9 in {dir}\\missing\\?lib.jar")),
    # Only paths have a second name.
    private("a -D option outside the code page is refused, naming its key, from such a folder",
            program=LUKASZ + "/app/App.exe", files=runtime(LUKASZ + "/app/jre"),
            log_dir=LUKASZ + "/app/jre/bin/client",
            settings=Utf16(ini(params="-Xmx64m -Dviewer.title=\u03a9mega -Ddb.password=\u03a9")), code=FAILED,
            out=outside_value(b"Virtual Machine Parameters", b"U+03A9 in -Dviewer.title=?mega")),
    # A secret is masked in the message too.
    private("an option outside the code page is named, its secret masked",
            settings=Utf16(ini(params="-Xmx64m -Ddb.password=\u03a9mega")), code=FAILED,
            out=outside_value(b"Virtual Machine Parameters", b"U+03A9 in -Ddb.password=***")),
    # Text read from the environment, the registry and a UTF-16 settings file,
    # naming no folder that exists, so that no short form names it either:
    # best fit would read \u0101 and \u0100 as a and A, and name the folder
    # beside the one written.
    Hostile("JAVA_HOME outside the code page is passed over, not taken as the folder beside it",
            settings=ini(), files=runtime("Java"), env={"JAVA_HOME": "{dir}\\J\u0101va"}, log_dir="Java/bin/client", code=FAILED,
            out=jre_missing(b"latest version")),
    Hostile("a registered folder outside the code page is passed over (HKCU)", settings=ini(maximum="any"),
            files=runtime("Java"), keys=[("HKCU", r"JavaSoft\JDK\25", "JavaHome", "{dir}\\J\u0101va")],
            log_dir="Java/bin/client", code=FAILED, out=jre_missing(b"latest version")),
    private("a variable outside the code page is refused, naming its key",
            settings=ini(class_path="%APPHOME%\\lib\\app.jar"), env={"APPHOME": "{dir}\\\u0100pp"},
            files=dict(runtime("jre"), **{"App/lib/app.jar": b""}), code=FAILED,
            out=outside_value(b"Class Path", b"U+0100 in {dir}\\?pp\\lib\\app.jar")),
    private("a variable of an option outside the code page is refused, naming the option",
            settings=ini(params="-Dapp.home=%APPHOME%"), env={"APPHOME": "{dir}\\\u0100pp"}, code=FAILED,
            out=outside_value(b"Virtual Machine Parameters", b"U+0100 in -Dapp.home={dir}\\?pp")),
    private("a UTF-16 value outside the code page is refused, naming its key",
            settings=b"\xff\xfe" + ini(params="-Dapp.home=C:\\\u0100pp").encode("utf-16-le"), code=FAILED,
            out=outside_value(b"Virtual Machine Parameters", b"U+0100 in -Dapp.home=C:\\?pp")),
    # A variable and characters outside the code page in one path: the
    # variable is replaced first, then the whole path is named by its short
    # form.
    private("a variable and a folder outside the code page in one class path entry",
            settings=Utf16(ini(class_path="%EXEDIR%\\\u0141ib\\a.jar")),
            files=dict(runtime("jre"), **{"\u0141ib/a.jar": b""}), short="\u0141ib",
            log=launched("jre/bin/client", options=("-Djava.class.path={short}\\a.jar",))),
    # Only jars count in a wildcard's folder: a file of another kind may
    # have any name, and a jar outside the code page comes by its short name.
    private("a wildcard folder with a file and a jar outside the code page",
            settings=ini(class_path="%EXEDIR%\\lib\\*;%EXEDIR%\\lib2\\*"),
            files=dict(runtime("jre"), **{"lib/app.jar": b"", "lib/\u03a9mega-readme.txt": b"",
                                          "lib2/\u03a9mega.jar": b""}), short="lib2/\u03a9mega.jar",
            log=launched("jre/bin/client", options=("-Djava.class.path={dir}\\lib\\app.jar;"
                                                    "{dir}\\lib2\\{shortname}",))),
    # Java 8 names its own files by the long form of its folder, with
    # look-alikes for what the code page lacks, and cannot start there: the
    # user hears it in words before the VM is made.
    private("a private Java 8 runtime in a folder outside the code page: told in words",
            program=LUKASZ + "/Viewer/App.exe", log_dir=None, code=FAILED,
            files=dict(runtime(LUKASZ + "/Viewer/jre"),
                       **{LUKASZ + "/Viewer/jre/release": b'JAVA_VERSION="1.8.0_181"\n'}),
            out=java8_outside(b"{dir}\\?ukasz ?mega\\Viewer\\jre\\")),
    Hostile("a registered Java 8 in a folder outside the code page (HKCU): told in words",
            settings=ini(maximum="any"), files=runtime(LUKASZ + "/Java"),
            keys=[("HKCU", r"JavaSoft\JRE\1.8", "JavaHome", "{dir}\\" + LUKASZ + "\\Java")],
            log_dir=LUKASZ + "/Java/bin/client", log=None, code=FAILED,
            out=java8_outside(b"{dir}\\?ukasz ?mega\\Java\\")),
    private("a private Java 9 runtime in such a folder starts", program=LUKASZ + "/Viewer/App.exe",
            files=dict(runtime(LUKASZ + "/Viewer/jre"), **{LUKASZ + "/Viewer/jre/release": b'JAVA_VERSION="9.0.4"\n'}),
            short=LUKASZ + "/Viewer", log_dir=LUKASZ + "/Viewer/jre/bin/client", log=short_launch("jre/bin/client")),
    private("a UTF-16 value inside the code page reaches the VM as written",
            settings=b"\xff\xfe" + ini(params="-Dapp.home=C:\\\xc4pp").encode("utf-16-le"),
            log=launched("jre/bin/client", options=("-Djava.class.path=app.jar", "-Dapp.home=C:\\\xc4pp"))),

    # Long paths. Wine's file functions refuse paths of 260 characters or more,
    # so the settings file cannot be opened under Wine; that it is named whole
    # shows that the program read its whole path.
    private("a program path of 300 characters", program=LONG300 + "/App.exe", direct=True,
            files=runtime(LONG300 + "/jre"), log_dir=None,
            code=FAILED, out=error(b"Windows exception: {dir}\\" + LONG300.replace("/", "\\").encode()
                                   + b"\\App.ini (errno = 206).\n")),
    private("a program path of 1,000 characters", program=LONG1000 + "/App.exe", direct=True,
            files=runtime(LONG1000 + "/jre"), log_dir=None,
            code=FAILED, out=Capped(b"Windows exception: {dir}\\" + LONG1000.replace("/", "\\").encode()
                                    + b"\\App.ini (errno = 206).\n")),

    # Registry data under the classic key, whose best version alone is tried.
    Hostile("classic key: JavaHome of REG_BINARY without a zero is no runtime", settings=ini(maximum="any"),
            files=registered("bad"), registry=[("1.8", bad_type("binary"))], code=FAILED,
            out=jre_missing(b"latest version")),
    Hostile("classic key: JavaHome of REG_MULTI_SZ is no runtime", settings=ini(maximum="any"),
            files=registered("bad"), registry=[("1.8", bad_type("multi"))], code=FAILED,
            out=jre_missing(b"latest version")),
    Hostile("classic key: a JavaHome of 64 KB is read whole", settings=ini(maximum="any"),
            registry=[("1.8", "{dir}\\" + "k" * 65536)], code=FAILED,
            out=Capped(b"Java Virtual Machine (JVM) not found in JRE directory {dir}\\" + b"k" * 65536
                       + b"\\. Please reinstall JRE.")),
    # A name of 255 characters is listed whole, but the path of its key then
    # passes 260 characters, which Wine's ANSI registry functions cannot open:
    # the runtime is passed over, as a key without its value is. Under the
    # classic key it is the best version, the only one tried.
    Hostile("classic key: a runtime under a name of 255 characters cannot be opened", settings=ini(maximum="any"),
            files=registered("long", "short"), registry=[(NAME255, "{dir}\\long"), ("1.7", "{dir}\\short")],
            code=FAILED, out=jre_missing(b"latest version")),

    # Registry data in the newer places, under HKLM and HKCU.
    Hostile("newer places: REG_BINARY without a zero is passed over", settings=ini(maximum="any"),
            files=registered("bad", "ok"), keys=other_types("binary"), **chosen("ok")),
    Hostile("newer places: REG_MULTI_SZ is passed over (HKCU)", settings=ini(maximum="any"),
            files=registered("bad", "ok"), keys=other_types("multi", "HKCU"), **chosen("ok")),
    Hostile("newer places: a value of 64 KB is passed over", settings=ini(maximum="any"), files=registered("ok"),
            keys=[newer(ADOPTIUM, "Path", "{dir}\\" + "k" * 65536, "21.0.1.12"), jdk("17.0.2", "{dir}\\ok")],
            **chosen("ok")),
    Hostile("newer places: a runtime under a name of 255 characters is passed over", settings=ini(maximum="any"),
            files=registered("long", "short"),
            keys=[jdk(NAME255, "{dir}\\long"), jdk("11.0.21", "{dir}\\short")], **chosen("short")),
    Hostile("newer places: 3,000 subkeys before the runtime", settings=ini(maximum="any"), files=registered("ok"),
            keys=[jdk("1.%d" % i, None) for i in range(3000)] + [jdk("9", "{dir}\\ok")], **chosen("ok")),
    Hostile("newer places: equal versions in one key, the first listed wins", settings=ini(maximum="any"),
            files=registered("a", "b"), keys=[jdk("17.0.2", "{dir}\\b"), jdk("17.0.02", "{dir}\\a")],
            **chosen("a")),
]

# ---------------------------------------------------------------- code page 932

# Both characters end in the byte 0x5C: 表 is 95 5C, ソ is 83 5C.
HYO, SO = "\u8868", "\u30bd"
JA = "\u8868\u30bd"

CASES_932 = [
    # The program's folder is found by characters: a trail byte is no backslash.
    private("a folder and a name ending in 0x5C: settings and private runtime found",
            program=JA + "/" + SO + HYO + ".exe", files=runtime(JA + "/jre"), log_dir=JA + "/jre/bin/client",
            log=launched(JA + "/jre/bin/client")),
    # The file name's '.' comes after a trail byte 0x5C; the folder's '.' is not the file name's.
    private("the file name's '.' after a trail byte, a '.' in the folder", program=HYO + "." + SO + "/App." + HYO,
            files=runtime(HYO + "." + SO + "/jre"), log_dir=HYO + "." + SO + "/jre/bin/client",
            log=launched(HYO + "." + SO + "/jre/bin/client")),
    private("an extensionless program in a double-byte folder with a '.' is silent",
            program=HYO + "." + SO + "/" + SO + HYO, settings=None, extra_settings=(HYO + ".ini", ini(main=None)),
            log_dir=None, code=FAILED),
    # Only in code page 932 do these bytes decode to 表 and ソ.
    private("arguments with 0x5C trail bytes beside quotes and backslashes reach main unchanged",
            args=('"%s %s" %s\\"%s \\%s\\ "%s"%s' % (HYO, SO, SO, HYO, HYO, SO, HYO)).encode("cp932"),
            log=launched("jre/bin/client", args=(HYO + " " + SO, SO + '\\"' + HYO, "\\" + HYO + "\\", SO, HYO))),
    private("a double-byte main class name is reported as written", settings=ini(main=HYO + "." + SO),
            control="no-class", code=FAILED, files=dict(runtime("jre"), **{"app.jar": b""}), out=error(("Could not find the main class %s/%s.\n" % (HYO, SO)).encode("cp932")),
            log=launched("jre/bin/client", main=HYO + "/" + SO)[:4] + ["describe", "detach", "destroy"]),
    # 255 double-byte characters take 510 bytes: more than the enumeration's
    # 260. The name is passed over and the scan goes on to the next name.
    Hostile("a subkey name of 255 double-byte characters is passed over", settings=ini(maximum="any"),
            files=registered("ok"), keys=[jdk("10" + HYO * 253, "{dir}\\long"), jdk("11.0.2", "{dir}\\ok")],
            **chosen("ok")),
]


# ---------------------------------------------------------------- running

def lay_out(case, arch, folder, codepage):
    def place(relative, content):
        path = os.path.join(folder, relative)
        os.makedirs(os.path.dirname(path), exist_ok=True)
        if content is DOUBLE:
            shutil.copyfile(os.path.join(winrun.testbin(arch), "jvm.dll"), path)
        elif content is FOLDER:
            os.makedirs(os.path.join(path, "inside"))
        elif isinstance(content, Utf16):
            with open(path, "wb") as f:
                f.write(content.encoded(folder))
        else:
            with open(path, "wb") as f:
                f.write(content if isinstance(content, bytes) else content.encode(codepage))

    place(case.program, open(os.path.join(winrun.dist(arch), "tandem.exe"), "rb").read())
    for relative, content in case.files.items():
        place(relative.lstrip("/"), content)
    if case.settings is not None:
        place(os.path.splitext(case.program)[0] + ".ini", case.settings)
    if case.extra_settings:
        place(*case.extra_settings)
    if case.control is not None:
        place(os.path.join(case.log_dir, "jvm.control"), case.control + "\n")


def registry_state(cwd):
    """Every key and value that the runtime search reads, in both registry views and both hives."""
    done = subprocess.run([winrun.WINE64, os.path.join(winrun.testbin("x64"), "regdump.exe")] + RUNTIME_KEYS,
                          cwd=cwd, stdout=subprocess.PIPE, stderr=subprocess.PIPE, timeout=300)
    if done.returncode != 0:
        raise RuntimeError("regdump failed: %s" % done.stderr.decode("latin-1", "replace")[-300:])
    return done.stdout


def traced_problems(expected, path):
    """The lines expected that the trace file at path does not hold (times left out)."""
    if not os.path.exists(path):
        return ["no trace file"]
    got = [re.sub(r"^ *\d+ ms  ", "", line) for line in open(path, "rb").read().decode("latin-1").split("\r\n")]
    return ["the trace holds no line %r; it holds %r" % (line, got) for line in expected if line not in got]


def decode_log(data, codepage):
    """The double's log: paths and options as the launcher gave them (the ANSI
    code page), class names and arguments as Java strings (UTF-8)."""
    lines = []
    for line in data.decode("latin-1").replace("\r", "").splitlines():
        raw = line.encode("latin-1")
        ansi = line.startswith("load ") or line.startswith("option ")
        lines.append(raw.decode(codepage if ansi else "utf-8", "replace"))
    return lines


def check(case, arch, codepage, env):
    folder = tempfile.mkdtemp(prefix="tandem_hostile_")
    trace_folder = tempfile.mkdtemp(prefix="tandem_trace_")
    try:
        lay_out(case, arch, folder, codepage)
        wfolder = winrun.windows_path(folder)
        short = winrun.short_form(os.path.join(folder, case.short), env) if case.short else ""

        def expand(text):
            # {shortname}: the short name of the file alone, in its folder as written.
            return text.replace("{dir}", wfolder).replace("{short}", short).replace(
                "{shortname}", short.rsplit("\\", 1)[-1])
        winrun.import_registry(registry_text(arch, case.registry, case.keys, wfolder), folder)
        before = winrun.folder_state(folder), registry_state(folder)
        program = os.path.join(folder, case.program)
        run_env = dict(env, **{name: value.replace("{dir}", wfolder) for name, value in case.env.items()})
        # The trace is a file to be made in a folder outside the code page too.
        trace_file = os.path.join(trace_folder, DMITRY, "trace.txt")
        os.makedirs(os.path.dirname(trace_file))
        if case.traced:
            run_env["TANDEM_TRACE"] = winrun.windows_path(trace_file)
        if case.direct:
            # The loader of the program's own architecture: wine64 hands a
            # 32-bit program to CreateProcess, which refuses the long path.
            loader = winrun.WINE64 if arch == "x64" else os.path.join(os.path.dirname(winrun.WINE64), "wine")
            done = subprocess.run([loader, program], cwd=folder, stdout=subprocess.PIPE,
                                  stderr=subprocess.PIPE, env=winrun.environment(run_env), timeout=120)
            out, err, code, want_code = done.stdout, done.stderr, done.returncode, case.code & 0xFF
        else:
            try:
                command, wide = b'"' + winrun.windows_path(program).encode(codepage) + b'"', False
            except UnicodeEncodeError:
                # A path that the code page cannot hold.
                command, wide = b'"' + winrun.windows_path(program).encode("utf-8") + b'"', True
            command += b" " + case.args if case.args else b""
            out, err, code = winrun.run(command, folder, env=run_env, wide=wide)
            want_code = case.code
        problems = []
        expected_out = shown(case.out, wfolder.encode(codepage)).replace(b"{short}", short.encode())
        if out != expected_out:
            problems.append("stdout %r, expected %r" % (out[-100:], expected_out[-100:]))
        if code != want_code:
            problems.append("exit code %d, expected %d" % (code, want_code))
        if case.log is not None:
            log_path = os.path.join(folder, case.log_dir, "jvm.log")
            got = decode_log(open(log_path, "rb").read(), codepage) if os.path.exists(log_path) else None
            want = [expand(line) for line in case.log]
            if got != want:
                problems.append("log %r, expected %r" % (got and [l[:300] for l in got],
                                                          [l[:300] for l in want]))
        elif case.log_dir and os.path.exists(os.path.join(folder, case.log_dir, "jvm.log")):
            problems.append("a VM library was loaded from %s" % case.log_dir)
        if case.traced:
            problems += traced_problems([expand(line) for line in case.traced], trace_file)
        # Nothing is written: not the settings file, not the folder, not the registry.
        after = winrun.folder_state(folder), registry_state(folder)
        if after[0] != before[0]:
            problems.append("the case folder changed: %s" % winrun.changes(before[0], after[0]))
        if after[1] != before[1]:
            problems.append("the registry changed")
        if problems and err:
            problems.append("stderr %r" % err[-400:])
        return problems
    finally:
        shutil.rmtree(folder, ignore_errors=True)
        shutil.rmtree(trace_folder, ignore_errors=True)


def japanese_environment():
    """The environment in which Wine gives Windows programs code page 932, or
    None when this machine has no Japanese locale."""
    listed = subprocess.run(["locale", "-a"], stdout=subprocess.PIPE, universal_newlines=True).stdout.split()
    if not any(name.lower().replace("-", "") == "ja_jp.utf8" for name in listed):
        return None
    return {"LC_ALL": JAPANESE_LOCALE, "LANG": JAPANESE_LOCALE}


def main():
    args = sys.argv[1:]
    arch = args.pop(0)
    # A UTF-8 locale: Wine then names Linux files in UTF-8, and gives Windows
    # programs code page 1252.
    codepage, cases, env = "cp1252", CASES, {"LC_ALL": "C.UTF-8", "LANG": "C.UTF-8"}
    if args[:2] == ["--ansi", "932"]:
        del args[:2]
        env = japanese_environment()
        if env is None:
            print("SKIPPED: no %s locale on this machine (test.sh makes it: localedef -i ja_JP -f UTF-8 %s)"
                  % (JAPANESE_LOCALE, JAPANESE_LOCALE))
            return 77
        codepage, cases = "cp932", CASES_932
    only = args[0] if args else ""
    report = winrun.Report()
    for case in cases:
        if only in case.name:
            report.check("[%s %s] %s" % (arch, codepage, case.name), check, case, arch, codepage, env)
    return report.end("%s %s" % (arch, codepage))


if __name__ == "__main__":
    sys.exit(main())

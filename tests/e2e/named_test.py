"""A signed build under an application's name, end to end.

    named_test.py build OUT     makes a code-signing certificate with openssl in OUT/signer,
                                and with it the signed build of NAME in OUT/x64 and OUT/x86
    named_test.py signing OUT   checks the four signatures with osslsigncode verify, and that
                                a build that cannot sign fails and installs nothing
    named_test.py ARCH OUT CONSOLE_NAMED
                                under Wine, with a display: which settings file each program
                                reads, here and in the console-named build in CONSOLE_NAMED
                                (tests/resources makes it), and the windowed program's box title

The name holds a character outside ASCII and an ampersand, the description
quotes and a backslash, so that each reaches the programs whole. No key is
kept: the certificate is made anew for every run. Prints "N passed, N failed".
"""
import os
import shutil
import subprocess
import sys
import tempfile

HERE = os.path.dirname(os.path.abspath(__file__))
sys.dont_write_bytecode = True  # no caches in the source tree
sys.path.insert(0, HERE)
sys.path.insert(0, os.path.join(HERE, "..", "windowed"))
sys.path.insert(0, os.path.join(HERE, "..", "resources"))
import winrun  # noqa: E402
from resources_test import BRAND  # noqa: E402

NAME = "Caf\u00e9 & Co"
DESCRIPTION = 'Caf\u00e9 "Viewer" \\ \u00e9dition'
URL = "https://example.com/viewer"
# The programs' code page under Wine here.
ANSI = "cp1252"
FAILED = 0xFFFFFFFF


def signer(out):
    folder = os.path.join(out, "signer")
    return {"folder": folder, "pfx": os.path.join(folder, "signer.pfx"), "cert": os.path.join(folder, "cert.pem"),
            "password": os.path.join(folder, "password"), "wrong": os.path.join(folder, "wrong-password")}


def build_command(files, out, *extra):
    return [os.path.join(winrun.ROOT, "build.sh"), "--name", NAME, "--description", DESCRIPTION,
            "--sign", files["pfx"], "--sign-password-file", files["password"], "--sign-url", URL,
            "--out", out] + list(extra)


def build(out):
    files = signer(out)
    shutil.rmtree(out, ignore_errors=True)
    os.makedirs(files["folder"])
    with open(files["password"], "w") as f:
        f.write("a pass phrase\n")
    with open(files["wrong"], "w") as f:
        f.write("another one\n")
    key = os.path.join(files["folder"], "key.pem")
    for command in (["openssl", "req", "-x509", "-newkey", "rsa:2048", "-nodes", "-days", "2", "-keyout", key,
                     "-out", files["cert"], "-subj", "/CN=tandem test signer",
                     "-addext", "extendedKeyUsage=codeSigning"],
                    ["openssl", "pkcs12", "-export", "-inkey", key, "-in", files["cert"], "-out", files["pfx"],
                     "-passout", "file:" + files["password"]]):
        done = subprocess.run(command, stdout=subprocess.DEVNULL, stderr=subprocess.PIPE)
        if done.returncode:
            print("openssl failed: %s" % done.stderr.decode("latin-1", "replace"))
            return 1
    os.remove(key)
    done = subprocess.run(build_command(files, out), stdout=subprocess.PIPE)
    sys.stdout.buffer.write(done.stdout)
    # What it said, for the signing check.
    with open(os.path.join(files["folder"], "build.log"), "wb") as f:
        f.write(done.stdout)
    return done.returncode


def programs(out):
    return [os.path.join(out, arch, NAME + suffix + ".exe") for arch in ("x64", "x86") for suffix in ("", "c")]


# ---------------------------------------------------------------- signatures

def verify(program, cert):
    done = subprocess.run(["osslsigncode", "verify", "-CAfile", cert, "-in", program],
                          stdout=subprocess.PIPE, stderr=subprocess.STDOUT)
    text = done.stdout.decode("utf-8", "replace")
    lines = [line.strip() for line in text.splitlines()]
    wanted = ["Message digest algorithm  : SHA256", "Signature verification: ok", "Number of verified signatures: 1",
              "Text description: " + DESCRIPTION, "URL description: " + URL, "Subject: /CN=tandem test signer"]
    problems = ["verify lacks %r" % line for line in wanted if line not in lines]
    if done.returncode:
        problems.append("verify exit %d" % done.returncode)
    if problems:
        problems.append("verify said:\n      " + "\n      ".join(lines[-25:]))
    return problems


def failing_builds(out, files):
    """(case, extra build.sh options, part of the message): each fails, whatever it is that fails."""
    missing = os.path.join(files["folder"], "missing")
    return [
        ("a wrong password", ["--sign-password-file", files["wrong"]], "cannot sign x64/"),
        ("a certificate file that is not there", ["--sign", missing], "--sign %s: no such file" % missing),
        ("a password file that is not there", ["--sign-password-file", missing],
         "--sign-password-file %s: no such file" % missing),
        ("a timestamp server that does not answer", ["--timestamp", "http://127.0.0.1:9/"],
         "or the timestamp server http://127.0.0.1:9/); nothing was installed"),
    ]


def said_lines(out, files):
    """build.sh names each architecture as it builds it, and each program it signed."""
    said = open(os.path.join(files["folder"], "build.log"), "rb").read().decode("utf-8").splitlines()
    wanted = ["build.sh: building %s (%s) into %s/%s" % (arch, triple, out, arch)
              for arch, triple in (("x64", "x86_64"), ("x86", "i686"))]
    wanted += ["build.sh: signed %s with %s" % (p, files["pfx"]) for p in programs(out)]
    return ["no line %r" % line for line in wanted if line not in said]


def signing(out):
    files = signer(out)
    report = winrun.Report()
    report("build.sh says what it builds and what it signed", said_lines(out, files))
    for program in programs(out):
        name = os.path.relpath(program, out)
        report(name + ": signed", verify(program, files["cert"]) if os.path.exists(program) else ["missing"])
    stage = os.path.join(winrun.ROOT, "build", "named", "stage")
    for case, extra, message in failing_builds(out, files):
        target = os.path.join(out, "failed")
        shutil.rmtree(target, ignore_errors=True)
        done = subprocess.run(build_command(files, target, *extra), stdout=subprocess.DEVNULL,
                              stderr=subprocess.PIPE)
        said = done.stderr.decode("utf-8", "replace")
        problems = [] if done.returncode else ["build.sh succeeded"]
        if message not in said:
            problems.append("no %r in what build.sh said:\n      %s" % (message, said[-600:].replace("\n", "\n      ")))
        # Nothing is installed, and no program is left half signed.
        if os.path.exists(target):
            problems.append("installed: %r" % sorted(os.listdir(target)))
        if os.path.exists(stage):
            problems.append("left behind: %r" % sorted(os.listdir(stage)))
        report("fails and installs nothing: " + case, problems)
    return report.end()


# ---------------------------------------------------------------- under Wine

def settings(class_path="app.jar", bom=False):
    lines = (["[Class Path]", "Class Path=" + class_path] if class_path else []) + \
        ["[Java Runtime Environment]", "Main Class=com.example.App"]
    return (b"\xef\xbb\xbf" if bom else b"") + "\r\n".join(lines).encode(ANSI) + b"\r\n"


def error(message):
    return (b"Error: " + message + b" \n").replace(b"\n", b"\r\n")


def launched(class_path):
    return ["load {dir}\\jre\\bin\\client\\jvm.dll", "create version=65538 options=1 ignoreUnrecognized=0",
            "option -Djava.class.path=" + class_path, "findclass com/example/App",
            "getstaticmethod main ([Ljava/lang/String;)V", "main 0", "detach", "destroy"]


CONSOLE = NAME + "c.exe"
OWN, SHARED = NAME + "c.ini", NAME + ".ini"
# The console-named build: the console program is TOOL.exe, the windowed one TOOLw.exe.
TOOL = BRAND["name"]
TOOL_INI, TOOLW_INI = TOOL + ".ini", TOOL + "w.ini"


def tool(name):
    return ("console-named", name, name)


# (case, the named console program copied under this name, or (build, program, copied as) for the
# default or the console-named build's, files beside it, standard output, exit code, the double's log)
CONSOLE_CASES = [
    ("no settings file of its own: NAME.ini is read", CONSOLE, {SHARED: settings("shared.jar")},
     b"", 0, launched("shared.jar")),
    ("both files: its own wins", CONSOLE, {OWN: settings("own.jar"), SHARED: settings("shared.jar")},
     b"", 0, launched("own.jar")),
    ("renamed, it still reads the application's NAME.ini", "Tool.exe", {SHARED: settings("shared.jar")},
     b"", 0, launched("shared.jar")),
    ("NAME.ini with a UTF-8 byte order mark is read", CONSOLE, {SHARED: settings("shared.jar", bom=True)},
     b"", 0, launched("shared.jar")),
    # Its own file is there, so it is the one named, and NAME.ini is not read.
    ("its own file cannot be opened: named with the error", CONSOLE,
     {OWN + "/x": b"", SHARED: settings("shared.jar")},
     error(b"Windows exception: {dir}\\" + OWN.encode(ANSI) + b" (errno = 5).\n"), FAILED, None),
    # Neither file: both files it looked for are named, its own first.
    ("neither file: both are named", CONSOLE, {},
     error(b"INI files {dir}\\" + OWN.encode(ANSI) + b" and {dir}\\" + SHARED.encode(ANSI) + b" were not found."),
     FAILED, None),
    ("renamed, neither file: both are named", "Tool.exe", {},
     error(b"INI files {dir}\\Tool.ini and {dir}\\" + SHARED.encode(ANSI) + b" were not found."), FAILED, None),
    # The default build has no application's settings file to share.
    ("the default tandem.exe does not read tandemw.ini", ("default", "tandem.exe", "tandem.exe"),
     {"tandemw.ini": settings("shared.jar")}, error(b"INI file {dir}\\tandem.ini was not found."), FAILED, None),
    # The console-named build: TOOL.exe reads TOOL.ini, and the windowed
    # TOOLw.exe reads it too when it has no TOOLw.ini.
    ("console-named: TOOL.exe reads TOOL.ini", tool(TOOL + ".exe"), {TOOL_INI: settings("shared.jar")},
     b"", 0, launched("shared.jar")),
    ("console-named: TOOLw.exe without TOOLw.ini reads TOOL.ini", tool(TOOL + "w.exe"),
     {TOOL_INI: settings("shared.jar")}, b"", 0, launched("shared.jar")),
    ("console-named: TOOLw.exe's own TOOLw.ini wins", tool(TOOL + "w.exe"),
     {TOOLW_INI: settings("own.jar"), TOOL_INI: settings("shared.jar")}, b"", 0, launched("own.jar")),
    ("console-named: TOOL.exe does not read TOOLw.ini", tool(TOOL + ".exe"), {TOOLW_INI: settings("own.jar")},
     error(b"INI file {dir}\\" + TOOL_INI.encode(ANSI) + b" was not found."), FAILED, None),
]


def console_case(arch, out, console_named, program, files, wanted_out, wanted_code, wanted_log):
    folder = tempfile.mkdtemp(prefix="tandem-named-")
    try:
        if isinstance(program, tuple):
            build = winrun.dist(arch) if program[0] == "default" else os.path.join(console_named, arch)
            source, name = os.path.join(build, program[1]), program[2]
        else:
            source, name = os.path.join(out, arch, CONSOLE), program
        shutil.copy(source, os.path.join(folder, name))
        os.makedirs(os.path.join(folder, "jre", "bin", "client"))
        open(os.path.join(folder, "jre", "bin", "java.dll"), "wb").close()
        shutil.copy(os.path.join(winrun.testbin(arch), "jvm.dll"), os.path.join(folder, "jre", "bin", "client"))
        for relative, content in files.items():
            path = os.path.join(folder, relative)
            os.makedirs(os.path.dirname(path), exist_ok=True)
            with open(path, "wb") as f:
                f.write(content)
        place = winrun.windows_path(folder)
        command = b'"' + winrun.windows_path(os.path.join(folder, name)).encode(ANSI) + b'"'
        stdout, stderr, code = winrun.run(command, folder)
        problems = []
        wanted_out = wanted_out.replace(b"{dir}", place.encode(ANSI))
        if stdout != wanted_out:
            problems.append("stdout %r, expected %r" % (stdout, wanted_out))
        if code != wanted_code:
            problems.append("exit code %d, expected %d" % (code, wanted_code))
        log = os.path.join(folder, "jre", "bin", "client", "jvm.log")
        got = open(log, encoding="utf-8").read().splitlines() if os.path.exists(log) else None
        want = [line.replace("{dir}", place) for line in wanted_log] if wanted_log else None
        if got != want:
            problems.append("the double's log %r, expected %r" % (got, want))
        return problems
    finally:
        shutil.rmtree(folder, ignore_errors=True)


def box_title(arch, out):
    """The windowed program's box, read back by the windowed driver."""
    from windowed_test import driver, fields, text  # noqa: E402
    folder = tempfile.mkdtemp(prefix="tandemw-named-")
    try:
        program = os.path.join(folder, NAME + ".exe")
        shutil.copy(os.path.join(out, arch, NAME + ".exe"), program)
        command = b'"' + winrun.windows_path(program).encode(ANSI) + b'"'
        lines = driver(arch, "run", "60000", command.hex(), "0", cwd=folder)
        boxes = [fields(line) for line in lines if line.startswith("box ")]
        exits = [line for line in lines if line.startswith("exit ")]
        problems = [] if exits == ["exit %d" % FAILED] else ["ended %r" % exits]
        if len(boxes) != 1:
            return problems + ["%d boxes, expected 1: %r" % (len(boxes), lines)]
        title, message = text(boxes[0]["title"]), text(boxes[0]["text"])
        if title != DESCRIPTION.encode(ANSI):
            problems.append("title %r, expected %r" % (title, DESCRIPTION.encode(ANSI)))
        wanted = b"INI file " + winrun.windows_path(program[:-4]).encode(ANSI) + b".ini was not found."
        if message != wanted:
            problems.append("text %r, expected %r" % (message, wanted))
        return problems
    finally:
        shutil.rmtree(folder, ignore_errors=True)


def under_wine(arch, out, console_named):
    for variable in ("JAVA_HOME", "TANDEM_TRACE"):
        os.environ.pop(variable, None)
    report = winrun.Report()
    for case, program, files, wanted_out, wanted_code, wanted_log in CONSOLE_CASES:
        try:
            problems = console_case(arch, out, console_named, program, files, wanted_out, wanted_code, wanted_log)
        except Exception as e:  # a broken case must not hide the others
            problems = ["%s: %s" % (type(e).__name__, e)]
        report("[%s] %s" % (arch, case), problems)
    # Without a window manager, Wine waits for every managed window it hides.
    with tempfile.TemporaryDirectory() as scratch:
        winrun.import_registry("REGEDIT4\n\n[HKEY_CURRENT_USER\\Software\\Wine\\X11 Driver]\n"
                               "\"Managed\"=\"N\"\n", scratch)
    try:
        problems = box_title(arch, out)
    except Exception as e:
        problems = ["%s: %s" % (type(e).__name__, e)]
    report("[%s] the windowed program's box is titled with the description" % arch, problems)
    return report.end()


def main():
    command, out = sys.argv[1], os.path.abspath(sys.argv[2])
    if command == "build":
        return build(out)
    if command == "signing":
        return signing(out)
    return under_wine(command, out, os.path.abspath(sys.argv[3]))


if __name__ == "__main__":
    sys.exit(main())

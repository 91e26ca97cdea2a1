"""Running Windows programs under Wine from the end-to-end tests.

The scripts that import this run inside tests/e2e/run-arch.sh, which provides
WINEPREFIX (and DISPLAY when asked) for the architecture under test. Exit codes
are read on the Windows side, by the launch helper, because a Linux exit status
keeps only 8 bits.
"""
import hashlib
import os
import subprocess
import sys
import tempfile

WINE64 = "/usr/lib/wine/wine64"
ROOT = os.path.abspath(os.path.join(os.path.dirname(__file__), "..", ".."))


def windows_path(path):
    """The Wine path of a Linux path (drive Z: is the root)."""
    return "Z:" + os.path.abspath(path).replace("/", "\\")


def map_drive(letter, folder):
    """Makes drive letter (such as "E") of the test's Wine prefix stand for
    folder, as a substituted drive does; returns the link to remove after."""
    link = os.path.join(os.environ["WINEPREFIX"], "dosdevices", letter.lower() + ":")
    if os.path.lexists(link):
        os.remove(link)
    os.symlink(folder, link)
    return link


def testbin(arch):
    """Folder of the Windows-side test helpers built for arch (x86 or x64)."""
    return os.path.join(ROOT, "build", "i686" if arch == "x86" else "x86_64", "testbin")


def dist(arch):
    return os.path.join(ROOT, "dist", arch)


# Variables that would steer the launcher: no test inherits them by accident.
STEERING = ("JAVA_HOME", "TANDEM_TRACE")


def environment(extra=None):
    """The environment for a Windows program: ours without what steers the
    launcher, plus extra (name: value)."""
    env = {k: v for k, v in os.environ.items() if k not in STEERING}
    env.update(extra or {})
    return env


def run(command_line, cwd, timeout=120, stdin=None, env=None, merged=False, wide=False):
    """Starts a raw Windows command line (bytes) in cwd, exactly as given,
    with environment(env). With merged, standard error goes into standard output.
    With wide, the bytes are UTF-8 and the program is started through
    CreateProcessW: for a path that the ANSI code page cannot hold.

    Returns (stdout bytes, stderr bytes, full 32-bit exit code). The launch
    helper is a 64-bit program, so it runs natively on wine64 and starts 32-bit
    and 64-bit programs alike. merged: standard error goes into the same pipe
    as standard output, so that the order of the two shows (stderr is then
    empty).
    """
    if isinstance(command_line, str):
        command_line = command_line.encode("latin-1")
    launcher = os.path.join(testbin("x64"), "launch.exe")
    # On a busy machine Wine now and then fails to start a process at all
    # (error 1359, or the helper ends before it could start it): the program
    # never ran, nothing of it shows, and a second start settles it.
    for attempt in range(3):
        with tempfile.TemporaryDirectory() as scratch:
            code_file = os.path.join(scratch, "code.txt")
            completed = subprocess.run(
                [WINE64, launcher] + (["-w"] if wide else []) + [windows_path(code_file), command_line.hex()],
                cwd=cwd, stdout=subprocess.PIPE, stderr=subprocess.STDOUT if merged else subprocess.PIPE,
                env=environment(env),
                stdin=subprocess.DEVNULL if stdin is None else stdin, timeout=timeout)
            if os.path.exists(code_file):
                with open(code_file) as f:
                    code = int(f.read().strip())
                return completed.stdout, completed.stderr, code
        failure = "launch helper failed (%d): %s" % (completed.returncode,
                                                     completed.stderr.decode("latin-1", "replace"))
        if completed.stdout or stdin is not None:
            break
        sys.stderr.write("winrun: %s; starting it again\n" % failure.strip())
    raise RuntimeError(failure)


def import_registry(text, cwd):
    """Imports a .reg file text (REGEDIT4 syntax) with the 64-bit regedit; in
    Unicode when its names or values need more than ASCII."""
    path = os.path.join(cwd, "import.reg")
    with open(path, "wb") as f:
        if text.isascii():
            f.write(text.replace("\r\n", "\n").replace("\n", "\r\n").encode("ascii"))
        else:
            f.write(b"\xff\xfe" + text.replace("REGEDIT4", "Windows Registry Editor Version 5.00", 1)
                    .replace("\r\n", "\n").replace("\n", "\r\n").encode("utf-16-le"))
    # regedit now and then fails while Wine's services start; one more try settles it.
    for attempt in range(3):
        done = subprocess.run([WINE64, "regedit", "/S", windows_path(path)], cwd=cwd,
                              stdout=subprocess.DEVNULL, stderr=subprocess.PIPE, timeout=120)
        if done.returncode == 0:
            break
    else:
        raise RuntimeError("regedit failed: %s" % done.stderr.decode("latin-1", "replace")[-300:])
    os.remove(path)


def short_form(path, env=None):
    """The short (8.3) form that the system gives the Linux path, as a Windows
    path, read with environment(env)."""
    done = subprocess.run([WINE64, os.path.join(testbin("x64"), "shortpath.exe"), windows_path(path)],
                          stdout=subprocess.PIPE, stderr=subprocess.PIPE, env=environment(env), timeout=120)
    short = done.stdout.decode("utf-8").strip()
    if done.returncode != 0 or short in ("", "-"):
        raise RuntimeError("no short form of %s: %r" % (path, done.stderr[-300:]))
    return short


class Utf16(str):
    """The text of a settings file to be saved in UTF-16 with its byte order
    mark, in which {dir} stands for the case folder."""

    def encoded(self, folder):
        return b"\xff\xfe" + self.replace("{dir}", windows_path(folder)).encode("utf-16-le")


# What the test doubles write beside themselves: no part of what the launcher leaves.
DOUBLE_LOGS = ("jvm.log", "probe.log")


def folder_state(folder):
    """Every file and folder below folder, with a digest of each file's bytes,
    but for the test doubles' logs: equal before and after a run when the
    program wrote nothing there."""
    state = {}
    for root, dirs, files in os.walk(folder):
        for name in dirs:
            state[os.path.relpath(os.path.join(root, name), folder)] = "folder"
        for name in files:
            if name in DOUBLE_LOGS:
                continue
            path = os.path.join(root, name)
            with open(path, "rb") as f:
                state[os.path.relpath(path, folder)] = hashlib.sha256(f.read()).hexdigest()
    return state


def changes(before, after):
    """What differs between two folder states, as a short text."""
    changed = sorted(name for name in set(before) | set(after) if before.get(name) != after.get(name))
    return ", ".join(changed[:5])


class Report:
    """Prints each case's outcome of a table ("ok   name", or "FAIL name" and
    its problems) and counts them."""

    def __init__(self):
        self.passed = self.failed = 0

    def __call__(self, name, problems):
        if problems:
            self.failed += 1
            print("FAIL " + name)
            for problem in problems:
                print("    " + problem)
        else:
            self.passed += 1
            print("ok   " + name)
        sys.stdout.flush()

    def check(self, name, function, *args):
        """Reports what function(*args) found; a broken case must not hide the others."""
        try:
            problems = function(*args)
        except Exception as e:
            problems = ["%s: %s" % (type(e).__name__, e)]
        self(name, problems)

    def end(self, prefix=""):
        """Prints "[prefix: ]N passed, N failed"; the exit status of the table."""
        print("%s%d passed, %d failed" % (prefix + ": " if prefix else "", self.passed, self.failed))
        return 1 if self.failed else 0

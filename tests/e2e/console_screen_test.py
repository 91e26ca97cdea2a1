"""The console launcher's messages on a console and redirected, under Wine on one build.

    console_screen_test.py ARCH [CASE-NAME-SUBSTRING]

The launcher holds its messages in the system's ANSI code page, and a console
shows the characters of its own (the OEM code page: 437 or 850 on a Western
system). Each case runs the launcher twice: sharing a fresh console with
console_screen.exe, which reads the console's characters back once the
launcher has ended; and with standard output redirected to a pipe, which must
get the message's bytes in the ANSI code page. Both runs must end with the
case's exit code. Needs a display (run-arch.sh --x): Wine's console host
makes a window. Prints "N passed, N failed".
"""
import os
import shutil
import subprocess
import sys
import tempfile

sys.path.insert(0, os.path.dirname(__file__))
import winrun  # noqa: E402
from console_test import DESCRIBED, FAILED, error, ini, jre_missing, registry_text, runtime  # noqa: E402
from hostile_test import Hostile, japanese_environment, lay_out, private  # noqa: E402

WESTERN = ("cp1252", {"LC_ALL": "C.UTF-8", "LANG": "C.UTF-8"})


class Shown:
    def __init__(self, case, screen, codepage=WESTERN):
        self.case = case          # the launch, with what standard output gets when redirected
        self.screen = screen      # the console's rows, without trailing blanks ({dir}: the case folder)
        self.codepage = codepage  # (ANSI code page, environment), or None when this machine has no such locale


JAPANESE = ("cp932", japanese_environment())

CASES = [
    Shown(private("a main class name outside ASCII", settings=ini(main="app.Caf\xe9"), control="no-class",
                  files=dict(runtime("jre"), **{"app.jar": b""}),
                  code=FAILED, out=error(b"Could not find the main class app/Caf\xe9.\n")),
          [DESCRIBED.decode().rstrip("\n"), "Error: Could not find the main class app/Caf\xe9.", ""]),
    Shown(Hostile("a message of two lines", settings=ini(), code=FAILED, out=jre_missing(b"latest version")),
          ["Error: Java Runtime Environment (JRE) not found. Please download and install JRE (latest version) from:",
           "https://adoptium.net/"]),
    # Double-byte characters convert whole, whatever their trail bytes.
    Shown(private("code page 932: a double-byte main class name", settings=ini(main="\u8868.\u30bd"),
                  control="no-class", code=FAILED, files=dict(runtime("jre"), **{"app.jar": b""}),
                  out=error("Could not find the main class \u8868/\u30bd.\n".encode("cp932"))),
          [DESCRIBED.decode().rstrip("\n"), "Error: Could not find the main class \u8868/\u30bd.", ""],
          codepage=JAPANESE),
]


def on_console(command, folder, env):
    """The exit code and the console's rows of a run sharing a fresh console."""
    with tempfile.TemporaryDirectory() as scratch:
        result = os.path.join(scratch, "screen.txt")
        done = subprocess.run([winrun.WINE64, os.path.join(winrun.testbin("x64"), "console_screen.exe"),
                               winrun.windows_path(result), command.hex()], cwd=folder, stdin=subprocess.DEVNULL,
                              stdout=subprocess.PIPE, stderr=subprocess.PIPE, env=winrun.environment(env),
                              timeout=120)
        if done.returncode != 0 or not os.path.exists(result):
            raise RuntimeError("console_screen failed (%d): %s" % (done.returncode,
                                                                   done.stderr.decode("latin-1", "replace")[-300:]))
        lines = open(result, "rb").read().decode("utf-8").split("\n")
    return int(lines[0]), lines[1:-1]


def check(shown, arch):
    case = shown.case
    codepage, env = shown.codepage
    folder = tempfile.mkdtemp(prefix="tandem_screen_")
    try:
        lay_out(case, arch, folder, codepage)
        wfolder = winrun.windows_path(folder)
        winrun.import_registry(registry_text(arch, case.registry, case.keys, wfolder), folder)
        command = b'"' + winrun.windows_path(os.path.join(folder, case.program)).encode(codepage) + b'"'
        problems = []
        code, screen = on_console(command, folder, env)
        want = [row.replace("{dir}", wfolder) for row in shown.screen]
        if screen != want:
            problems.append("console %r, expected %r" % (screen, want))
        if code != case.code:
            problems.append("exit code on the console %d, expected %d" % (code, case.code))
        out, err, code = winrun.run(command, folder, env=env)
        expected_out = case.out.replace(b"{dir}", wfolder.encode(codepage))
        if out != expected_out:
            problems.append("redirected %r, expected %r" % (out, expected_out))
        if code != case.code:
            problems.append("exit code redirected %d, expected %d" % (code, case.code))
        return problems
    finally:
        shutil.rmtree(folder, ignore_errors=True)


def main():
    arch = sys.argv[1]
    only = sys.argv[2] if len(sys.argv) > 2 else ""
    report = winrun.Report()
    for shown in CASES:
        name = shown.case.name
        if only not in name:
            continue
        if shown.codepage[1] is None:
            print("skip [%s] %s: no Japanese locale on this machine (test.sh makes it)" % (arch, name))
            continue
        report.check("[%s] %s" % (arch, name), check, shown, arch)
    return report.end(arch)


if __name__ == "__main__":
    sys.exit(main())

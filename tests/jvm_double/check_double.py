"""check_double.py ARCH: checks the VM library double on its own, under Wine.

double_check.exe replays the launcher's JNI sequence against jvm.dll in a
scratch folder, once per case below, with jvm.control set for the case; the
log the double leaves, the exit code and stderr must be as listed. Runs inside
tests/e2e/run-arch.sh, which provides the Wine prefix.
"""
import os
import shutil
import sys
import tempfile

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "e2e"))
import winrun  # noqa: E402

ARGS = ["one", "two three", ""]
COMMAND_ARGS = 'one "two three" ""'
START = ["create version=65538 options=2 ignoreUnrecognized=0", "option -Xmx64m", "option -Dx=a b"]
FOUND = START + ["findclass com.example.App", "getstaticmethod main ([Ljava/lang/String;)V"]
MAIN = FOUND + ["main 3", "arg 0 one", "arg 1 two three", "arg 2 "]
DESCRIBED = "double: exception described"

# (name, jvm.control, mode, log after the load line, exit code, stdout, stderr has "described")
CASES = [
    ("normal", "", "launch", MAIN + ["detach", "destroy"], 0, "", False),
    ("normal-variadic-slots", "", "launch-c", MAIN + ["detach", "destroy"], 0, "", False),
    ("create-fails", "create-fails", "launch", START, 1, "create failed vm=null env=null", False),
    ("create-fails-dirty", "create-fails-dirty", "launch", START, 1, "create failed vm=set env=set", False),
    ("string-fails", "string-fails", "launch", START + ["destroy"], 1, "", False),
    ("utf-fails", "utf-fails", "launch", START + ["describe", "destroy"], 1, "", True),
    ("no-class", "no-class", "launch", START + ["findclass com.example.App", "describe", "destroy"], 1, "", True),
    ("no-main", "no-main", "launch", FOUND + ["describe", "destroy"], 1, "", True),
    ("no-main-quiet", "no-main-quiet", "launch", FOUND + ["destroy"], 1, "", False),
    ("array-fails", "array-fails", "launch", FOUND + ["describe", "destroy"], 1, "", True),
    ("main-throws", "main-throws", "launch", MAIN + ["describe", "detach", "destroy"], 0, "", True),
    ("main-exits", "main-exits=4294967295", "launch", MAIN, 4294967295, "", False),
    ("main-exits-small", "main-exits=3\r\n", "launch", MAIN, 3, "", False),
    ("detach-fails", "detach-fails", "launch", MAIN + ["detach", "destroy"], 1, "", False),
    ("two-switches", "  no-main-quiet \n\ncreate-fails-dirty\n", "launch", START, 1,
     "create failed vm=set env=set", False),
    ("unknown-word", "no-such-switch", "launch", ["unexpected control word no-such-switch"], 99, "", False),
    ("bad-exit-code", "main-exits=4294967296", "launch", ["unexpected control word main-exits=4294967296"], 99,
     "", False),
    ("stray-call", "", "stray", START + ["unexpected call 4"], 99, "", False),
]


def read_log(folder):
    path = os.path.join(folder, "jvm.log")
    if not os.path.exists(path):
        return []
    with open(path, "rb") as f:
        data = f.read()
    if data and not data.endswith(b"\n") or b"\r" in data:
        return ["<bad line ends: %r>" % data]
    return data.decode("latin-1").split("\n")[:-1]


def program(folder):
    # A full path: CreateProcess would look in the launch helper's own folder
    # (testbin) before the current one.
    return '"%s"' % winrun.windows_path(os.path.join(folder, "double_check.exe"))


def run_case(arch, scratch, name, control, mode, expected, code, stdout, described):
    folder = os.path.join(scratch, name)
    os.makedirs(folder)
    bin_dir = winrun.testbin(arch)
    shutil.copy(os.path.join(bin_dir, "jvm.dll"), folder)
    shutil.copy(os.path.join(bin_dir, "double_check.exe"), folder)
    if control:
        with open(os.path.join(folder, "jvm.control"), "w", newline="") as f:
            f.write(control)
    out, err, got = winrun.run("%s jvm.dll %s %s" % (program(folder), mode, COMMAND_ARGS), folder)
    want_log = ["load " + winrun.windows_path(os.path.join(folder, "jvm.dll"))] + expected
    problems = []
    if read_log(folder) != want_log:
        problems.append("log\n  got:  %r\n  want: %r" % (read_log(folder), want_log))
    if got != code:
        problems.append("exit code %d, want %d" % (got, code))
    if out.decode("latin-1").strip() != stdout:
        problems.append("stdout %r, want %r" % (out, stdout))
    if (DESCRIBED.encode() in err) != described or (DESCRIBED.encode() in out):
        problems.append("stderr %r, stdout %r: described should be %s, on stderr only" % (err, out, described))
    return problems


def load_checks(arch, scratch):
    """The variants: which exports they have, and which DLLs they need."""
    bin_dir = winrun.testbin(arch)
    folder = os.path.join(scratch, "variants")
    client = os.path.join(folder, "bin", "client")
    os.makedirs(client)
    shutil.copy(os.path.join(bin_dir, "double_check.exe"), folder)
    for name in ["jvm.dll", "jvm_noinit.dll", "jvm_nocreate.dll", "jvm_missingdep.dll", "jvm_bindep.dll"]:
        shutil.copy(os.path.join(bin_dir, name), client)
    # As in a runtime: the dependency in bin, the VM library in bin\client.
    shutil.copy(os.path.join(bin_dir, "jvmdep.dll"), os.path.join(folder, "bin"))
    exe = program(folder)
    checks = [
        ("jvm.dll exports", "create=1 defaults=1"),
        ("jvm_noinit.dll exports", "create=1 defaults=0"),
        ("jvm_nocreate.dll exports", "create=0 defaults=1"),
        ("jvm_missingdep.dll exports", "load failed 126"),
        ("jvm_bindep.dll exports", "load failed 126"),
    ]
    problems = []
    for command, want in checks:
        out, _, _ = winrun.run("%s bin\\client\\%s" % (exe, command), folder)
        if out.decode("latin-1").strip() != want:
            problems.append("%s: %r, want %r" % (command, out, want))
    # Found where the loader looks (the program's folder), jvmdep.dll satisfies it.
    shutil.copy(os.path.join(bin_dir, "jvmdep.dll"), folder)
    out, _, _ = winrun.run("%s bin\\client\\jvm_bindep.dll exports" % exe, folder)
    if out.decode("latin-1").strip() != "create=1 defaults=1":
        problems.append("jvm_bindep.dll with jvmdep.dll beside the program: %r" % out)
    out, _, got = winrun.run("%s bin\\client\\jvm.dll init" % exe, folder)
    if got != 99 or read_log(client) != ["unexpected call JNI_GetDefaultJavaVMInitArgs"]:
        problems.append("JNI_GetDefaultJavaVMInitArgs call: exit %d, log %r" % (got, read_log(client)))
    return problems


def main():
    arch = sys.argv[1]
    failures = 0
    with tempfile.TemporaryDirectory(prefix="jvm_double_") as scratch:
        for case in CASES:
            problems = run_case(arch, scratch, *case)
            failures += bool(problems)
            print("%s %s" % ("FAIL" if problems else "ok  ", case[0]))
            for p in problems:
                print("    " + p)
        problems = load_checks(arch, scratch)
        failures += bool(problems)
        print("%s variants" % ("FAIL" if problems else "ok  "))
        for p in problems:
            print("    " + p)
    print("%d failed" % failures)
    return 1 if failures else 0


if __name__ == "__main__":
    sys.exit(main())

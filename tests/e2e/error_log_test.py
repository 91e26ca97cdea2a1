"""Two instances of the windowed program that share one error log, under
Wine on one build, with the VM double.

    error_log_test.py ARCH

While one instance checks its log alone as it ends, it holds the file shared
with nobody: another one that opens the log then must wait for it, not lose
its output. holdfile.exe stands in for the first instance: it holds the log
until the second one's trace says that it waits, then lets go. Prints
"N passed, N failed".
"""
import os
import shutil
import subprocess
import sys
import tempfile
import time

sys.path.insert(0, os.path.dirname(__file__))
import winrun  # noqa: E402

SETTINGS = ("[Class Path]\r\nClass Path=app.jar\r\n[Java Runtime Environment]\r\nMain Class=com.example.App\r\n"
            "Error Log=%EXEDIR%\\logs\\app.log\r\n")
WAITS = "the error log is in use, tried again, errno: 32"


def lay_out(arch, folder):
    shutil.copyfile(os.path.join(winrun.dist(arch), "tandemw.exe"), os.path.join(folder, "App.exe"))
    with open(os.path.join(folder, "App.ini"), "w", newline="") as f:
        f.write(SETTINGS)
    os.makedirs(os.path.join(folder, "jre", "bin", "client"))
    os.makedirs(os.path.join(folder, "logs"))
    open(os.path.join(folder, "jre", "bin", "java.dll"), "wb").close()
    shutil.copyfile(os.path.join(winrun.testbin(arch), "jvm.dll"), os.path.join(folder, "jre", "bin", "client", "jvm.dll"))
    with open(os.path.join(folder, "jre", "bin", "client", "jvm.control"), "w") as f:
        f.write("main-prints\n")


def case_log_held_by_another_instance(arch):
    problems = []
    folder = tempfile.mkdtemp(prefix="tandem_log_")
    try:
        lay_out(arch, folder)
        log, trace = os.path.join(folder, "logs", "app.log"), os.path.join(folder, "trace.txt")
        holder = subprocess.Popen([winrun.WINE64, os.path.join(winrun.testbin("x64"), "holdfile.exe"),
                                   winrun.windows_path(log)], stdin=subprocess.PIPE, stdout=subprocess.PIPE,
                                  stderr=subprocess.DEVNULL, env=winrun.environment())
        held = holder.stdout.readline()
        code_file = os.path.join(folder, "code.txt")
        command = ('"%s\\App.exe"' % winrun.windows_path(folder)).encode("latin-1")
        second = subprocess.Popen([winrun.WINE64, os.path.join(winrun.testbin("x64"), "launch.exe"),
                                   winrun.windows_path(code_file), command.hex()], cwd=folder,
                                  stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL,
                                  env=winrun.environment({"TANDEM_TRACE": winrun.windows_path(trace)}))
        # The second instance says that it waits for the log; then the first
        # lets go of it.
        waited = False
        while second.poll() is None and not waited:
            waited = os.path.exists(trace) and WAITS in open(trace, "rb").read().decode("latin-1")
            time.sleep(0.02)
        holder.stdin.close()
        holder.wait(timeout=120)
        second.wait(timeout=300)
        code = int(open(code_file).read()) if os.path.exists(code_file) else None
        written = open(log, "rb").read() if os.path.exists(log) else b""
        if held.strip() != b"held" or not waited or code != 0 or b"printed by main\n" not in written:
            problems.append("holder %r, waited %s, exit %r, log %r" % (held, waited, code, written[-300:]))
    finally:
        shutil.rmtree(folder, ignore_errors=True)
    return problems


def main():
    arch = sys.argv[1]
    report = winrun.Report()
    report.check("[%s] a log held by another instance: the second waits for it, its output kept" % arch,
                 case_log_held_by_another_instance, arch)
    return report.end(arch)


if __name__ == "__main__":
    sys.exit(main())

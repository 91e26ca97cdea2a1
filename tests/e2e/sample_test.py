"""The sample application as shipped in dist/samples/hello/ARCH, run under Wine.

    sample_test.py ARCH

The sample's folder is copied as it is, with a private runtime in jre\\ (the
layout of samples/hello/README.md, a jlink runtime's VM library in
bin\\server) whose VM library is the test double, and started from another
folder with arguments. Also checks that hello.jar runs on Java 8, the oldest
runtime that the 32-bit programs serve. Prints "N passed, N failed".
"""
import os
import shutil
import sys
import tempfile
import zipfile

sys.path.insert(0, os.path.dirname(__file__))
import winrun  # noqa: E402

JAVA_8 = 52  # the class file version of Java 8


def run_sample(arch):
    folder = tempfile.mkdtemp(prefix="tandem-sample-")
    try:
        app = os.path.join(folder, "hello")
        shutil.copytree(os.path.join(winrun.ROOT, "dist", "samples", "hello", arch), app)
        server = os.path.join(app, "jre", "bin", "server")
        os.makedirs(server)
        open(os.path.join(app, "jre", "bin", "java.dll"), "wb").close()
        shutil.copy(os.path.join(winrun.testbin(arch), "jvm.dll"), server)
        elsewhere = os.path.join(folder, "elsewhere")
        os.makedirs(elsewhere)
        command = b'"' + winrun.windows_path(os.path.join(app, "hello.exe")).encode() + b'" one "two three"'
        stdout, stderr, code = winrun.run(command, elsewhere)
        place = winrun.windows_path(app)
        want = ["load %s\\jre\\bin\\server\\jvm.dll" % place, "create version=65538 options=1 ignoreUnrecognized=0",
                "option -Djava.class.path=%s\\hello.jar" % place, "findclass hello/Main",
                "getstaticmethod main ([Ljava/lang/String;)V", "main 2", "arg 0 one", "arg 1 two three",
                "detach", "destroy"]
        log = os.path.join(server, "jvm.log")
        got = open(log, encoding="utf-8").read().splitlines() if os.path.exists(log) else None
        problems = [] if code == 0 and stdout == b"" else ["exit %d, stdout %r, stderr %r" % (code, stdout, stderr)]
        if got != want:
            problems.append("the double's log %r, expected %r" % (got, want))
        return problems
    finally:
        shutil.rmtree(folder, ignore_errors=True)


def check_jar(arch):
    with zipfile.ZipFile(os.path.join(winrun.ROOT, "dist", "samples", "hello", arch, "hello.jar")) as jar:
        manifest = jar.read("META-INF/MANIFEST.MF").decode()
        version = int.from_bytes(jar.read("hello/Main.class")[6:8], "big")
    problems = [] if version == JAVA_8 else ["hello/Main.class has class file version %d, not Java 8's" % version]
    if "Main-Class: hello.Main" not in manifest:
        problems.append("no Main-Class in the jar's manifest")
    return problems


def main():
    arch = sys.argv[1]
    os.environ.pop("TANDEM_TRACE", None)
    report = winrun.Report()
    for name, check in (("the sample runs with a private runtime in jre", run_sample),
                        ("hello.jar runs on Java 8", check_jar)):
        report.check("[%s] %s" % (arch, name), check, arch)
    return report.end()


if __name__ == "__main__":
    sys.exit(main())

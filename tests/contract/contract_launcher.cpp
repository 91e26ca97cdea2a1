// contract_launcher [--windowed] LIBJVM CLASSPATH MAINCLASS [--opt OPTION]... -- [ARG]...
//
// With --windowed it stands in for the windowed program: the VM's messages
// are kept for the launcher's reports, which are printed as "Box: <text>".
//
// Runs the launcher's own VM start-up (JavaLauncher::run) against a real Java
// VM library, with the launch record filled in as the settings reader and the
// command line splitter would fill it. The exit status is run()'s result (so
// -1 shows as 255), unless the Java program ends the process itself.
#include <locale.h>
#include <stdio.h>
#include <string.h>

#include "java_launcher.h"
#include "platform.h"
#include "trace.h"

extern bool contractWindowed;

namespace {

int usage() {
    fputs("usage: contract_launcher [--windowed] LIBJVM CLASSPATH MAINCLASS [--opt OPTION]... -- [ARG]...\n", stderr);
    return 2;
}

bool fill(JavaLauncher& launcher, int argc, char** argv) {
    // An empty CLASSPATH gives no class path option, as the settings reader
    // gives none to a modular application without a Class Path.
    String classPath;
    if (!launcher.vmLibraryPath.assign(argv[1]) || !classPath.assign("-Djava.class.path=") ||
        !classPath.append(argv[2]) || (*argv[2] && !launcher.vmOptions.append(classPath.text(), classPath.length())) ||
        !launcher.mainClass.assign(argv[3])) {
        return false;
    }
    // The settings reader names the class as FindClass wants it.
    for (char* p = launcher.mainClass.data(); *p; ++p) {
        if (*p == '.') *p = '/';
    }
    int i = 4;
    for (; i < argc && strcmp(argv[i], "--") != 0; i += 2) {
        if (strcmp(argv[i], "--opt") != 0 || i + 1 >= argc) return false;
        if (!launcher.vmOptions.append(argv[i + 1])) return false;
    }
    if (i >= argc) return false;
    // The arguments' bytes are decoded with the locale's character set, as
    // Windows decodes a command line given in bytes with the system's code
    // page; the launcher takes them in UTF-16.
    for (++i; i < argc; ++i) {
        int length = static_cast<int>(strlen(argv[i]));
        String units;
        if (!units.reserve(2 * length)) return false;
        int count = ansiToUtf16(argv[i], length, reinterpret_cast<unsigned short*>(units.data()));
        if (!launcher.programArguments.append(units.text(), 2 * count)) return false;
    }
    return true;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc > 1 && strcmp(argv[1], "--windowed") == 0) {
        contractWindowed = true;
        --argc;
        ++argv;
    }
    if (argc < 5) return usage();
    startTrace();
    // The arguments' bytes are decoded with the locale's character set, as
    // the launcher decodes them with the system's code page on Windows.
    setlocale(LC_ALL, "");
    int status;
    {
        // Leaving this block destroys the record, and with it the VM.
        JavaLauncher launcher;
        if (!fill(launcher, argc, argv)) return usage();
        status = launcher.run();
    }
    traceNumber("exit code", status);
    return status;
}

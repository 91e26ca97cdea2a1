// contract_launcher [--windowed] LIBJVM CLASSPATH MAINCLASS [--opt OPTION]...
//                   [--fast-start auto|aot --cache FOLDER [--home HOME]] -- [ARG]...
//
// With --windowed it stands in for the windowed program: the VM's messages
// are kept for the launcher's reports, which are printed as "Box: <text>".
//
// With --fast-start, fast start adds its options after the others, with the
// caches in FOLDER under the name "contract", for the runtime of LIBJVM
// (<home>/lib/server/libjvm.so) or, with --home, for the release file and
// java program of HOME.
//
// contract_launcher --time-key RUNS LIBJVM CLASSPATH
//
// Times fast start's key for the class path (entries separated by ':'):
// prints the median microseconds of RUNS computations, after one untimed.
//
// Runs the launcher's own VM start-up (JavaLauncher::run) against a real Java
// VM library, with the launch record filled in as the settings reader and the
// command line splitter would fill it. The exit status is run()'s result (so
// -1 shows as 255), unless the Java program ends the process itself.
#include <locale.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <time.h>

#include <algorithm>
#include <vector>

#include "fast_start.h"
#include "java_launcher.h"
#include "platform.h"
#include "runtime_discovery.h"
#include "trace.h"

extern bool contractWindowed;

namespace {

int usage() {
    fputs("usage: contract_launcher [--windowed] LIBJVM CLASSPATH MAINCLASS [--opt OPTION]...\n"
          "       [--fast-start auto|aot --cache FOLDER [--home HOME]] -- [ARG]...\n",
          stderr);
    return 2;
}

// Fast start as the launch adds it, for the runtime at home, by default the
// one whose folder lies three levels above libjvm (lib/server/libjvm.so).
bool addFastStart(const char* libjvm, const String& mode, const String& folder, String& home, StringList& options,
                  FastStartAssembly& assembly) {
    if (home.empty()) {
        if (!home.assign(libjvm)) return false;
        for (int level = 0; level < 3; ++level) {
            const char* slash = findLastChar(home.text(), '/');
            if (!slash) return false;
            home.truncate(static_cast<int>(slash - home.text()) + (level == 2 ? 1 : 0));
        }
    }
    RuntimeRelease release;
    readRuntimeRelease(home.text(), release);
    FastStartRequest request;
    request.mode = fastStartMode(mode);
    request.runtimeHome = home.text();
    request.vmLibrary = libjvm;
    request.version = release.version;
    request.openJ9 = release.openJ9;
    request.folder = folder.text();
    request.name = "contract";
    return request.mode != fastStartOff && addFastStartOptions(request, options, assembly);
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
    String mode, folder, home;
    int i = 4;
    for (; i < argc && strcmp(argv[i], "--") != 0; i += 2) {
        if (i + 1 >= argc) return false;
        const char* value = argv[i + 1];
        bool known = !strcmp(argv[i], "--opt")          ? launcher.vmOptions.append(value)
                     : !strcmp(argv[i], "--fast-start") ? mode.assign(value)
                     : !strcmp(argv[i], "--cache")      ? folder.assign(value)
                     : !strcmp(argv[i], "--home") && home.assign(value) && home.append("/");
        if (!known) return false;
    }
    if (i >= argc ||
        (!mode.empty() && !addFastStart(argv[1], mode, folder, home, launcher.vmOptions, launcher.fastStartAssembly))) {
        return false;
    }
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

// The median time of the key, in microseconds, printed.
int timeKey(int runs, const char* libjvm, const char* classPath) {
    StringList options;
    String option, key, refused, home;
    if (runs < 1 || !option.assign("-Djava.class.path=") || !option.append(classPath) || !options.append(option.text()) ||
        !home.assign(libjvm)) {
        return usage();
    }
    std::vector<double> times;
    for (int i = 0; i <= runs; ++i) {
        timespec start, end;
        clock_gettime(CLOCK_MONOTONIC, &start);
        if (!cacheKey(home.text(), libjvm, fastStartAuto, options, key, refused)) return 1;
        clock_gettime(CLOCK_MONOTONIC, &end);
        if (i > 0) times.push_back((end.tv_sec - start.tv_sec) * 1e6 + (end.tv_nsec - start.tv_nsec) / 1e3);
    }
    std::sort(times.begin(), times.end());
    printf("%.1f\n", times[times.size() / 2]);
    return 0;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc == 5 && strcmp(argv[1], "--time-key") == 0) return timeKey(atoi(argv[2]), argv[3], argv[4]);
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

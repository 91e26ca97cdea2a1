// contract_launcher LIBJVM CLASSPATH MAINCLASS [--opt OPTION]...
//                   [--fast-start FOLDER [--home HOME]] -- [ARG]...
//
// Runs the launcher's own VM start-up (JavaLauncher::run) against a real Java
// VM library, with the launch record filled in as the settings reader and the
// command line splitter would fill it. The exit status is run()'s result (so
// -1 shows as 255), unless the Java program ends the process itself.
//
// With --fast-start, fast start adds its options first, with the caches in
// FOLDER under the name "contract", for the runtime of LIBJVM
// (<home>/lib/server/libjvm.so) or, with --home, for the release file of HOME.
#include <locale.h>
#include <stdio.h>
#include <string.h>

#include "fast_start.h"
#include "java_launcher.h"

namespace {

int usage() {
    fputs("usage: contract_launcher LIBJVM CLASSPATH MAINCLASS [--opt OPTION]... [--fast-start FOLDER [--home HOME]]"
          " -- [ARG]...\n",
          stderr);
    return 2;
}

bool fill(JavaLauncher& launcher, int argc, char** argv) {
    String classPath;
    if (!launcher.vmLibraryPath.assign(argv[1]) || !classPath.assign("-Djava.class.path=") ||
        !classPath.append(argv[2]) || !launcher.vmOptions.append(classPath.text(), classPath.length()) ||
        !launcher.mainClass.assign(argv[3])) {
        return false;
    }
    // The settings reader names the class as FindClass wants it.
    for (char* p = launcher.mainClass.data(); *p; ++p) {
        if (*p == '.') *p = '/';
    }
    String folder, home;
    int i = 4;
    for (; i < argc && strcmp(argv[i], "--") != 0; i += 2) {
        if (i + 1 >= argc) return false;
        bool known = strcmp(argv[i], "--opt") == 0 ? launcher.vmOptions.append(argv[i + 1])
                     : strcmp(argv[i], "--fast-start") == 0 ? folder.assign(argv[i + 1])
                     : strcmp(argv[i], "--home") == 0 && home.assign(argv[i + 1]) && home.append("/");
        if (!known) return false;
    }
    if (i >= argc) return false;
    if (!folder.empty()) {
        // The runtime's folder lies three levels above lib/server/libjvm.so.
        if (home.empty()) {
            if (!home.assign(argv[1])) return false;
            for (int level = 0; level < 3; ++level) {
                const char* slash = findLastChar(home.text(), '/');
                if (!slash) return false;
                home.truncate(static_cast<int>(slash - home.text()) + (level == 2 ? 1 : 0));
            }
        }
        FastStartRequest request = {home.text(), argv[1], folder.text(), "contract"};
        if (!addFastStartOptions(request, launcher.vmOptions)) return false;
    }
    for (++i; i < argc; ++i) {
        if (!launcher.programArguments.append(argv[i], static_cast<int>(strlen(argv[i])))) return false;
    }
    return true;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc < 5) return usage();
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
    return status;
}

#include "java_launcher.h"

#include "arguments.h"
#include "fast_start.h"
#include "image_machine.h"
#include "jvm.h"
#include "platform.h"
#include "program.h"
#include "runtime_discovery.h"
#include "settings.h"
#include "trace.h"
#include "vm_output.h"

const char javaDownloadPage[] = TANDEM_DOWNLOAD_PAGE;

JavaLauncher::JavaLauncher()
    : javaVM(0),
      jniEnv(0),
      splashScreen(0),
      splashWindow(0),
      createJavaVM(0),
      getDefaultJavaVMInitArgs(0),
      handedOver(false) {}

JavaLauncher::~JavaLauncher() {
    destroySplashScreen(*this);
    if (javaVM) destroyVm(*this);
}

bool collectProgramArguments(StringList& arguments) {
    // In UTF-16, as the system keeps it, so that every character reaches
    // main whatever the code page: the ANSI command line would hold
    // look-alikes (Archive.txt for \u0100rchive.txt) or '?' in their place.
    return splitCommandLine(processCommandLine(), arguments);
}

bool splitCommandLine(const unsigned short* commandLine, StringList& arguments) {
    const unsigned short* start = commandLine;
    const unsigned short* end = start;
    while (*end) ++end;
    trimWhitespace(start, end, isCommandLineSpace);
    if (!splitArguments(start, end, arguments)) return false;
    if (arguments.count() > 0) arguments.removeAt(0);
    return true;
}

namespace {

// What the settings ask of the runtime search.
bool makeRuntimeRequest(const char* programPath, const LaunchSettings& settings, RuntimeRequest& request) {
    request.minimum = settings.minimumVersion;
    request.maximum = settings.maximumVersion;
    request.currentMinimum = settings.currentMinimum;
    request.currentMaximum = settings.currentMaximum;
    request.machine = programMachine;
    return directoryOfPath(programPath, request.programFolder);
}

// The fast start options for the runtime found, behind the others. False
// only when memory runs out.
bool addFastStart(const char* programPath, const LaunchSettings& settings, const FoundRuntime& runtime,
                  const RuntimeRelease& release, StringList& vmOptions, FastStartAssembly& assembly) {
    String folder, name;
    if (!fastStartFolder(programPath, settings.fastStartFolder, folder, name)) return false;
    if (folder.empty()) return true;
    FastStartRequest request;
    request.mode = settings.fastStart;
    request.runtimeHome = runtime.home.text();
    request.vmLibrary = runtime.vmLibrary.text();
    request.version = release.version;
    request.openJ9 = release.openJ9;
    request.folder = folder.text();
    request.name = name.text();
    return addFastStartOptions(request, vmOptions, assembly);
}

// The names of the search's steps, for the trace.
const char* const stepNames[] = {"none", "private runtime", "classic registration key",
                                  "where today's installers register", "JAVA_HOME"};

}  // namespace

bool JavaLauncher::prepare() {
    startTrace();
    if (!collectProgramArguments(programArguments)) {
        reportOutOfMemory(splashWindow);
        return false;
    }
    String programPath;
    SettingsFile settingsFile;
    bool named = getModulePath(programPath, splashWindow);
    trace("program", programPath.text());
    for (int i = 0; tracing() && i < programArguments.count(); ++i) {
        String argument;
        if (utf16ToAnsi(reinterpret_cast<const unsigned short*>(programArguments.at(i)),
                        programArguments.lengthAt(i) / 2, argument)) {
            trace("argument", argument.text());
        }
    }
    if (!named || !openSettings(programPath.text(), settingsFile, splashWindow)) return false;
    trace("settings file", settingsFile.path.text());
    // A later start of a single instance ends here, before anything else is
    // looked for: its running instance takes it over.
    InstanceCheck instance = checkSingleInstance(settingsFile, splashWindow);
    if (instance != firstInstance) {
        handedOver = instance == handedToRunningInstance;
        return false;
    }
    // The working folder comes first, before the splash screen's bitmap is
    // looked for (beside the program, then in the current folder, as the
    // system's image loader looks) and before any other relative path is.
    if (!enterWorkingDirectory(settingsFile, splashWindow)) return false;

    LaunchSettings settings;
    if (!readSettings(settingsFile, splashWindow, settings)) return false;
    // The windowed program's output goes to the error log from before the
    // VM is made, so that the VM and every thread of Java write there.
    if (!vmOutputReachesUser() && !settings.errorLog.empty()) {
        trace(openErrorLog(settings.errorLog.text(), programPath.text()) ? "error log"
                                                                         : "the error log cannot be opened",
              settings.errorLog.text());
    }
    vmOptions.swap(settings.vmOptions);
    mainClass.swap(settings.mainClass);
    minimumVersion = settings.minimumVersion;
    maximumVersion = settings.maximumVersion;

    RuntimeRequest request;
    FoundRuntime runtime;
    String requirement;
    if (!makeRuntimeRequest(programPath.text(), settings, request) || !findRuntime(request, runtime) ||
        !requirementText(minimumVersion, maximumVersion, requirement)) {
        reportOutOfMemory(splashWindow);
        return false;
    }
    if (runtime.home.empty()) {
        trace("no runtime found");
        notifyError(splashWindow,
                    "Java Runtime Environment (JRE) not found. Please download and install JRE (%s) from: \n"
                    TANDEM_DOWNLOAD_PAGE,
                    requirement.text());
        return false;
    }
    if (runtime.vmLibrary.empty()) {
        notifyError(splashWindow, "Java Virtual Machine (JVM) not found in JRE directory %s. Please reinstall JRE.",
                    runtime.home.text());
        return false;
    }
    trace("runtime found by", stepNames[runtime.step]);
    trace("runtime", runtime.home.text());
    trace("VM library", runtime.vmLibrary.text());
    // Java 8 and earlier names its own files by the long form of its folder
    // in the code page, with look-alikes for what the code page lacks: it
    // cannot start from a folder whose name the code page cannot hold, and
    // says nothing that a user would understand. Asked only of a runtime
    // that may be one.
    String longForm;
    bool mayBeOld = runtime.version.isAllZero() || runtime.version.components[0] <= 8;
    bool folderFits = !mayBeOld || longFormFits(runtime.home.text(), longForm) || longForm.empty();
    // The runtime's release file, read once: the windowed program names its
    // version in its error log's header, and chooses its DPI awareness by
    // it; fast start chooses its options by it; and a runtime whose version
    // its registration does not give is read for the check above. The
    // console program needs it otherwise for nothing. All zero when unknown.
    RuntimeRelease release;
    bool versionKnown = (!vmOutputReachesUser() || settings.fastStart != fastStartOff ||
                         (!folderFits && runtime.version.isAllZero())) &&
                        readRuntimeRelease(runtime.home.text(), release);
    const VersionNumber& version = release.version;
    const VersionNumber& known = runtime.version.isAllZero() ? version : runtime.version;
    if (!folderFits && !known.isAllZero() && known.components[0] <= 8) {
        trace("the runtime's folder, in full", longForm.text());
        notifyError(splashWindow,
                    "Java %d cannot run from the folder %s: its name has characters outside the system's code "
                    "page. Move the application to a folder whose name has none, or ship it with Java 9 or later, "
                    "which runs from any folder.\n",
                    longForm.text(), known.components[0]);
        return false;
    }
    if (errorLogOpen()) {
        String versionText;
        if (!versionKnown || !version.toText(versionText)) versionText.clear();
        noteRuntime(runtime.home.text(), versionText.text());
    }
    if (settings.fastStart != fastStartOff &&
        !addFastStart(programPath.text(), settings, runtime, release, vmOptions, fastStartAssembly)) {
        reportOutOfMemory(splashWindow);
        return false;
    }
    vmLibraryPath.swap(runtime.vmLibrary);
    // The splash screen comes once the runtime is known: the process's DPI
    // awareness follows the runtime's version, and must be set before the
    // first window is made.
    if (!setDpiAwareness(settingsFile, version, vmOptions)) return false;
    showSplashUnlessSwitchedOff(*this, settingsFile);
    return true;
}

namespace {

// A size as HotSpot reads one: decimal, or hexadecimal after 0x, then at
// most one of k, m, g or t; false for anything else. Sizes past 1 GB, the
// most that a thread's stack may be, are refused.
bool readStackSize(const char* p, int shift, unsigned long long& out) {
    bool hex = p[0] == '0' && (p[1] | 0x20) == 'x';
    if (hex) p += 2;
    const char* digits = p;
    unsigned long long value = 0;
    for (;; ++p) {
        int c = *p | 0x20;
        int digit = *p >= '0' && *p <= '9' ? *p - '0' : hex && c >= 'a' && c <= 'f' ? c - 'a' + 10 : -1;
        // At most 32 bits of number, so that neither this nor the unit's
        // shift can wrap.
        if (digit < 0 || value > 0xFFFFFFFFu) break;
        value = value * (hex ? 16 : 10) + static_cast<unsigned>(digit);
    }
    const char units[] = "kmgt";
    for (int i = 0; i < 4; ++i) {
        if (*p && (*p | 0x20) == units[i]) {
            shift += 10 * (i + 1);
            ++p;
            break;
        }
    }
    if (p == digits || *p || value > (1ull << 30) >> shift) return false;
    out = value << shift;
    return true;
}

}  // namespace

size_t requestedStackSize(const StringList& vmOptions) {
    // Both options set the VM's ThreadStackSize: -Xss in bytes (rounded up to
    // KB), -XX:ThreadStackSize= in KB. The last one counts.
    static const struct {
        const char* name;
        int shift;
    } forms[] = {{"-Xss", 0}, {"-XX:ThreadStackSize=", 10}};
    unsigned long long size = 0;
    for (int i = 0; i < vmOptions.count(); ++i) {
        for (const auto& form : forms) {
            const char* value = textAfter(vmOptions.at(i), form.name);
            if (!value) continue;
            size = readStackSize(value, form.shift, size) ? (size + 1023) & ~1023ull : 0;
        }
    }
    return static_cast<size_t>(size);
}

namespace {

// What the thread that runs main does: creates the VM, calls main and
// detaches; status is run()'s.
struct MainThread {
    JavaLauncher* launcher;
    int status;
};

unsigned long TANDEM_THREAD_CALL runMain(void* work) {
    MainThread& thread = *static_cast<MainThread*>(work);
    JavaLauncher& launcher = *thread.launcher;
    bool created = createVm(launcher);
    if (created) serveLaterStarts(launcher.javaVM);
    thread.status = created && invokeMain(launcher) ? 0 : -1;
    return 0;
}

}  // namespace

int JavaLauncher::run() {
    startErrorLogEntry();
    VmLibrary library;
    if (!loadVmLibrary(vmLibraryPath.text(), library, splashWindow)) return -1;
    createJavaVM = library.createJavaVM;
    getDefaultJavaVMInitArgs = library.getDefaultJavaVMInitArgs;
    // main runs on a thread of its own, as under java: with the stack that
    // -Xss asks for (the first thread's is the program's own, whatever the
    // options say), and outside the windowed program's COM apartment, so
    // that a library that main uses can choose its own. When no such thread
    // can be started, main runs here, as it always did.
    MainThread thread = {this, -1};
    if (!runOnNewThread(runMain, &thread, requestedStackSize(vmOptions))) {
        trace("no thread of its own for main");
        runMain(&thread);
    }
    return thread.status;
}

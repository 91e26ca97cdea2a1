#include "java_launcher.h"

#include "arguments.h"
#include "fast_start.h"
#include "image_machine.h"
#include "jvm.h"
#include "platform.h"
#include "program.h"
#include "runtime_discovery.h"
#include "settings.h"

const char javaDownloadPage[] = TANDEM_DOWNLOAD_PAGE;

JavaLauncher::JavaLauncher()
    : javaVM(0),
      jniEnv(0),
      splashScreen(0),
      splashWindow(0),
      createJavaVM(0),
      getDefaultJavaVMInitArgs(0) {}

JavaLauncher::~JavaLauncher() {
    destroySplashScreen(*this);
    if (javaVM) destroyVm(*this);
}

bool collectProgramArguments(StringList& arguments) {
    String commandLine;
    if (!commandLine.assign(processCommandLine())) return false;
    trimWhitespace(commandLine, isCommandLineSpace);
    if (!splitArguments(commandLine.text(), arguments)) return false;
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

}  // namespace

bool JavaLauncher::prepare() {
    if (!collectProgramArguments(programArguments)) {
        reportOutOfMemory(splashWindow);
        return false;
    }
    String programPath;
    SettingsFile settingsFile;
    if (!getModulePath(programPath, splashWindow) || !openSettings(programPath.text(), settingsFile, splashWindow)) {
        return false;
    }
    showSplashUnlessSwitchedOff(*this, settingsFile);

    LaunchSettings settings;
    if (!readSettings(settingsFile, splashWindow, settings)) return false;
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
    if (settings.fastStart && !addFastStart(programPath.text(), settings.fastStartFolder, runtime, vmOptions)) {
        reportOutOfMemory(splashWindow);
        return false;
    }
    vmLibraryPath.swap(runtime.vmLibrary);
    return true;
}

int JavaLauncher::run() {
    VmLibrary library;
    if (!loadVmLibrary(vmLibraryPath.text(), library, splashWindow)) return -1;
    createJavaVM = library.createJavaVM;
    getDefaultJavaVMInitArgs = library.getDefaultJavaVMInitArgs;
    if (!createVm(*this)) return -1;
    return invokeMain(*this) ? 0 : -1;
}

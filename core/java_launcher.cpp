#include "java_launcher.h"

#include "arguments.h"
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

bool collectProgramArguments(JavaLauncher& launcher) {
    String commandLine;
    if (!commandLine.assign(processCommandLine())) return false;
    trimWhitespace(commandLine, isCommandLineSpace);
    if (!splitArguments(commandLine.text(), launcher.programArguments)) return false;
    if (launcher.programArguments.count() > 0) launcher.programArguments.removeAt(0);
    return true;
}

bool loadProgramPath(JavaLauncher& launcher) {
    return !launcher.programPath.empty() || getModulePath(launcher.programPath, launcher.splashWindow);
}

bool JavaLauncher::prepare() {
    if (!collectProgramArguments(*this)) {
        reportOutOfMemory(splashWindow);
        return false;
    }
    if (!showSplashUnlessSwitchedOff(*this)) return false;
    if (!readSettings(*this)) return false;

    String runtimeHome;
    if (!findPrivateRuntime(*this, runtimeHome)) return false;
    if (runtimeHome.empty()) findRegisteredRuntime(*this, runtimeHome);
    // The newer places choose their runtime by its VM library, which is then
    // known already.
    bool librarySought = runtimeHome.empty() && findInstalledRuntime(*this, runtimeHome);

    String requirement;
    if (!requirementText(minimumVersion, maximumVersion, requirement) ||
        (!runtimeHome.empty() && !librarySought && !findVmLibrary(runtimeHome.text(), vmLibraryPath))) {
        reportOutOfMemory(splashWindow);
        return false;
    }
    if (runtimeHome.empty()) {
        notifyError(splashWindow,
                    "Java Runtime Environment (JRE) not found. Please download and install JRE (%s) from: \n"
                    TANDEM_DOWNLOAD_PAGE,
                    requirement.text());
        return false;
    }
    if (vmLibraryPath.empty()) {
        notifyError(splashWindow, "Java Virtual Machine (JVM) not found in JRE directory %s. Please reinstall JRE.",
                    runtimeHome.text());
        return false;
    }
    return true;
}

int JavaLauncher::run() {
    if (!loadVmLibrary(*this)) return -1;
    if (!createVm(*this)) return -1;
    return invokeMain(*this) ? 0 : -1;
}

// Loading a Java VM library with the dynamic loader, for running the launcher
// core against a real VM on systems other than Windows.
#include <dlfcn.h>

#include "java_launcher.h"
#include "jvm.h"

bool loadVmLibrary(JavaLauncher& launcher) {
    void* library = dlopen(launcher.vmLibraryPath.text(), RTLD_NOW | RTLD_GLOBAL);
    if (!library) {
        notifyError(launcher.splashWindow, "Failed to load Java VM library: %s (errno = %d).\n",
                    launcher.vmLibraryPath.text(), 0);
        return false;
    }
    void* create = dlsym(library, "JNI_CreateJavaVM");
    void* defaults = dlsym(library, "JNI_GetDefaultJavaVMInitArgs");
    if (!create || !defaults) {
        notifyError(launcher.splashWindow, "Windows exception: %s (errno = %d).\n", "cannot find CreateJavaVM JNI", 0);
        return false;
    }
    launcher.createJavaVM = reinterpret_cast<CreateJavaVMFunction>(create);
    launcher.getDefaultJavaVMInitArgs = reinterpret_cast<GetDefaultJavaVMInitArgsFunction>(defaults);
    return true;
}

// Loading a Java VM library with the dynamic loader, for running the launcher
// core against a real VM on systems other than Windows.
#include <dlfcn.h>

#include "vm_library.h"

bool loadVmLibrary(const char* path, VmLibrary& library, WindowHandle owner) {
    void* module = dlopen(path, RTLD_NOW | RTLD_GLOBAL);
    if (!module) {
        notifyError(owner, "Failed to load Java VM library: %s (errno = %d).\n", path, 0);
        return false;
    }
    void* create = dlsym(module, "JNI_CreateJavaVM");
    void* defaults = dlsym(module, "JNI_GetDefaultJavaVMInitArgs");
    if (!create || !defaults) {
        notifyError(owner, "Windows exception: %s (errno = %d).\n", "cannot find CreateJavaVM JNI", 0);
        return false;
    }
    library.createJavaVM = reinterpret_cast<CreateJavaVMFunction>(create);
    library.getDefaultJavaVMInitArgs = reinterpret_cast<GetDefaultJavaVMInitArgsFunction>(defaults);
    return true;
}

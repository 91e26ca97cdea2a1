#include <windows.h>

#include "java_launcher.h"
#include "jvm.h"
#include "runtime_discovery.h"

namespace {

// The runtime's bin folder: the VM library lies in bin\<variant>\jvm.dll.
bool binFolderOf(const char* libraryPath, String& out) {
    String variant;
    if (!directoryOfPath(libraryPath, variant) || variant.length() < 2) return false;
    variant.truncate(variant.length() - 1);
    return directoryOfPath(variant.text(), out) && !out.empty();
}

// One of the two exports; a missing one is reported with the same text for
// both, since either means the library is no usable VM.
FARPROC findExport(HMODULE library, const char* name, WindowHandle owner) {
    FARPROC address = GetProcAddress(library, name);
    if (!address) {
        notifyError(owner, "Windows exception: %s (errno = %d).\n", "cannot find CreateJavaVM JNI",
                    static_cast<int>(GetLastError()));
    }
    return address;
}

}  // namespace

bool loadVmLibrary(JavaLauncher& launcher) {
    // The VM library needs DLLs of its runtime's bin folder, such as the C
    // runtime, which the default search would not find there; so do the
    // libraries the VM loads later by full path (the font library needs
    // freetype.dll from there). The folder stays searched for the life of the
    // process, which also keeps the current folder out of the search, so that
    // a DLL planted there is never loaded.
    String binFolder;
    if (binFolderOf(launcher.vmLibraryPath.text(), binFolder)) SetDllDirectoryA(binFolder.text());
    HMODULE library = LoadLibraryA(launcher.vmLibraryPath.text());
    DWORD error = GetLastError();
    if (!library) {
        notifyError(launcher.splashWindow, "Failed to load Java VM library: %s (errno = %d).\n",
                    launcher.vmLibraryPath.text(), static_cast<int>(error));
        return false;
    }
    FARPROC create = findExport(library, "JNI_CreateJavaVM", launcher.splashWindow);
    if (!create) return false;
    launcher.createJavaVM = reinterpret_cast<CreateJavaVMFunction>(reinterpret_cast<void*>(create));
    FARPROC defaults = findExport(library, "JNI_GetDefaultJavaVMInitArgs", launcher.splashWindow);
    if (!defaults) return false;
    launcher.getDefaultJavaVMInitArgs = reinterpret_cast<GetDefaultJavaVMInitArgsFunction>(reinterpret_cast<void*>(defaults));
    return true;
}

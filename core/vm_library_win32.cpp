#include <windows.h>

#include "text.h"
#include "trace.h"
#include "vm_library.h"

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

bool loadVmLibrary(const char* path, VmLibrary& library, WindowHandle owner) {
    // The VM library needs DLLs of its runtime's bin folder, such as the C
    // runtime, which the default search would not find there; so do the
    // libraries the VM loads later by full path (the font library needs
    // freetype.dll from there). The folder stays searched for the life of the
    // process, which also keeps the current folder out of the search, so that
    // a DLL planted there is never loaded.
    String binFolder;
    if (binFolderOf(path, binFolder)) {
        trace("DLL folder", binFolder.text());
        SetDllDirectoryA(binFolder.text());
    }
    HMODULE module = LoadLibraryA(path);
    DWORD error = GetLastError();
    if (!module) {
        notifyError(owner, "Failed to load Java VM library: %s (errno = %d).\n", path, static_cast<int>(error));
        return false;
    }
    FARPROC create = findExport(module, "JNI_CreateJavaVM", owner);
    if (!create) return false;
    FARPROC defaults = findExport(module, "JNI_GetDefaultJavaVMInitArgs", owner);
    if (!defaults) return false;
    library.createJavaVM = reinterpret_cast<CreateJavaVMFunction>(reinterpret_cast<void*>(create));
    library.getDefaultJavaVMInitArgs =
        reinterpret_cast<GetDefaultJavaVMInitArgsFunction>(reinterpret_cast<void*>(defaults));
    return true;
}

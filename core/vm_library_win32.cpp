#include <windows.h>

#include "image_machine.h"
#include "platform.h"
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

// Tells that the library could not be loaded. A library of another machine
// (ERROR_BAD_EXE_FORMAT) is the most common mistake in shipping a runtime:
// it is named in words, with what to ship instead (and the programs that fit
// that runtime, where this project builds them: x64 and x86); the code stays
// at the end for those who look it up.
void tellLoadFailure(const char* path, DWORD error, WindowHandle owner) {
    String start, text;
    int machine = 0;
    if (error == ERROR_BAD_EXE_FORMAT && readFileStart(path, imageHeaderBytes, start)) {
        machine = imageMachine(start.text(), start.length());
    }
    const char* library = machine != programMachine ? machineName(machine) : 0;
    const char* program = machineName(programMachine);
    bool built = machine == machineAmd64 || machine == machineI386;
    if (library && text.assign(path) && text.append(": a ") && text.append(library) &&
        text.append(" library, which this ") && text.append(program) &&
        text.append(" program cannot load. Ship a ") && text.append(program) &&
        text.append(" Java runtime with this program") &&
        (!built || (text.append(", or this runtime with the ") && text.append(library) && text.append(" programs")))) {
        path = text.text();
    }
    notifyError(owner, "Failed to load Java VM library: %s (errno = %d).\n", path, static_cast<int>(error));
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
        tellLoadFailure(path, error, owner);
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

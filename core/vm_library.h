// Loading a Java runtime's VM library and finding its two exports.
#pragma once

#include "error_report.h"

struct JavaVM_;

#if defined(_WIN32) && !defined(_WIN64)
#define TANDEM_JNICALL __stdcall
#else
#define TANDEM_JNICALL
#endif

typedef int (TANDEM_JNICALL* CreateJavaVMFunction)(JavaVM_** vm, void** env, void* args);
typedef int (TANDEM_JNICALL* GetDefaultJavaVMInitArgsFunction)(void* args);

// The exports of a loaded VM library. The library stays loaded until the
// process ends.
struct VmLibrary {
    CreateJavaVMFunction createJavaVM;
    GetDefaultJavaVMInitArgsFunction getDefaultJavaVMInitArgs;

    VmLibrary() : createJavaVM(0), getDefaultJavaVMInitArgs(0) {}
};

// Loads the VM library at path and resolves JNI_CreateJavaVM and
// JNI_GetDefaultJavaVMInitArgs, both required. False after the failure has
// been told to the user; library is then unchanged. Platform specific.
bool loadVmLibrary(const char* path, VmLibrary& library, WindowHandle owner);

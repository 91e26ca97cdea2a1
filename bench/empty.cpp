// The floor under the launcher's figures: a program that only ends itself,
// built with the shipped programs' toolchain, flags and kind of entry point.
// Whatever tandem.exe weighs or costs beyond it is the launcher's own.
//
// Built with TANDEM_EMPTY_IMPORTS it also calls one function of each further
// DLL that tandem.exe imports, so that the loader maps the same DLLs: that
// part of a start is paid for the imports, not for the launcher's work.
#include <windows.h>
#include <string.h>

extern "C" __attribute__((force_align_arg_pointer)) void emptyStart() {
#ifdef TANDEM_EMPTY_IMPORTS
    RegCloseKey(0);
    if (_stricmp(GetCommandLineA(), "") == 0) ExitProcess(1);
#endif
    ExitProcess(0);
}

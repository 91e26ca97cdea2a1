// The floor under the launcher's figures: a program that only ends itself,
// built with the shipped programs' toolchain, flags and kind of entry point.
// Whatever tandem.exe weighs or costs beyond it is the launcher's own.
//
// Built with TANDEM_EMPTY_IMPORTS it also calls one function of each further
// DLL that tandem.exe imports, so that the loader maps the same DLLs: that
// part of a start is paid for the imports, not for the launcher's work.
#include <windows.h>

extern "C" __attribute__((force_align_arg_pointer, externally_visible)) void emptyStart() {
#ifdef TANDEM_EMPTY_IMPORTS
    // tandem.exe imports kernel32 alone (it loads advapi32 only when it
    // reads the registry), so this maps the same DLLs as the empty program.
    if (GetCommandLineA() == 0) ExitProcess(1);
#endif
    ExitProcess(0);
}

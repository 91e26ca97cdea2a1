// The floor under the launcher's figures: a program that only ends itself,
// built with the shipped programs' toolchain, flags and kind of entry point.
// Whatever tandem.exe weighs or costs beyond it is the launcher's own.
#include <windows.h>

extern "C" __attribute__((force_align_arg_pointer)) void emptyStart() { ExitProcess(0); }

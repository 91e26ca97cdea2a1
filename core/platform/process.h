// This process: its program's path, its command line, its environment, its
// last error, its id and the threads it runs work on.
#pragma once

#include <stddef.h>

#include "../error_report.h"
#include "../text.h"

// The full path of the running executable, its folder narrowed as
// narrowPath does and its file name as written, or by its short form when
// the code page cannot hold it. Reports and returns false when the path
// cannot be had, or when no narrow path names it (a file found from another
// one would be the wrong one).
bool getModulePath(String& out, WindowHandle owner);

// The settings file of the running executable: its own path in UTF-16 up to
// the '.' that ends its file name's base, then "ini", narrowed as narrowPath
// does; so a program whose name the code page cannot hold finds its
// settings by the file's own short form. False when the file name has no
// '.', or when no narrow path names the file (the last system error is then
// outsideCodePage, and out holds it for showing).
bool getSettingsPath(String& out);

// The command line of the process, program name included, in UTF-16.
const unsigned short* processCommandLine();

// The value of an environment variable; one outside the code page that names
// a path is narrowed as narrowPath does. False when it is not set or empty,
// or when no narrow text represents it (the last system error is then
// outsideCodePage); out is then not the value. name may be out's own text.
bool environmentVariable(const char* name, String& out);

// The value of an environment variable in UTF-16, as its units in the bytes
// of out. False when it is not set or empty; out is then unchanged.
bool environmentValue(const char* name, String& out);

// The system's error code of the last platform call that failed.
int lastSystemError();

// The id of this process.
int processId();

// The work of a thread, in the calling convention of the system's thread
// start, so that it can be one; its result means nothing.
#if defined(_WIN32) && !defined(_WIN64)
#define TANDEM_THREAD_CALL __stdcall
#else
#define TANDEM_THREAD_CALL
#endif
typedef unsigned long(TANDEM_THREAD_CALL* ThreadWork)(void* context);

// Runs work(context) on a new thread whose stack reserves stackSize bytes
// (the program's default with 0), outside any COM apartment, and waits until
// it ends (through the program's waitForThread). False when no thread could
// be started; work has then not run.
bool runOnNewThread(ThreadWork work, void* context, size_t stackSize);

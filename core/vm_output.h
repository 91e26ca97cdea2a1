// What the Java VM says, and where a windowed program's output goes.
//
// A windowed program has no standard output or error: what Java and the VM
// write there is lost unless the settings name an error log. The VM's own
// messages are kept besides, so that a box can show them when the VM fails.
#pragma once

#include "error_report.h"
#include "text.h"

// Makes the file at path (its folder created when missing) the process's
// standard output and standard error, appended to. False when it cannot be
// opened; the launch then goes on without it.
bool openErrorLog(const char* path);

// Removes the error log again when nothing was written to it, so that a run
// without output leaves no file behind.
void finishErrorLog();

// Keeps a message of the VM's: the first few KB of it before the VM has
// started, the last KB after; and writes it to the error log when there is
// one.
void keepVmText(const char* text, int length);

// From now on the VM runs: what it says next replaces what it said before.
void vmStarted();

// Appends to message, which ends with a line end, an empty line and what the
// VM said, cut to what a box can show; nothing when it said nothing.
bool appendVmText(String& message);

// Tells the user message, ended by "See <path>." when an error log holds the
// details.
void tellUser(WindowHandle owner, String& message);

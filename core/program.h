// What differs between the console and the windowed program, supplied by each.
#pragma once

#include "error_report.h"

struct JavaLauncher;
struct JavaVM_;
struct SettingsFile;
class StringList;
struct VersionNumber;

// What a start makes of a running instance of the same application.
enum InstanceCheck { firstInstance, handedToRunningInstance, instanceCheckFailed };

// The windowed program: when the settings name a single instance and a
// process of that name runs in the user's session, hands it this start's
// arguments and brings its window forward (handedToRunningInstance);
// instanceCheckFailed once a failure to read the settings has been told. The
// console program, which scripts and shells start, runs every start:
// firstInstance.
InstanceCheck checkSingleInstance(const SettingsFile& settings, WindowHandle owner);

// Called on main's thread once the VM exists: the windowed program's first
// instance from then on calls its Single Instance Method with the arguments
// that later starts hand it. The console program: nothing.
void serveLaterStarts(JavaVM_* vm);

// White space for trimming the command line, a UTF-16 unit.
bool isCommandLineSpace(unsigned short unit);

// The windowed program gives its process the DPI awareness that the settings
// and the runtime's version (all zero when unknown) ask for, before its first
// window; false once a failure to read the setting has been told. The console
// program: nothing, true.
bool setDpiAwareness(const SettingsFile& settings, const VersionNumber& runtimeVersion, const StringList& vmOptions);

// Shows the splash screen that the settings file names, unless an argument
// switches it off. The launch goes on whether or not one could be shown.
void showSplashUnlessSwitchedOff(JavaLauncher& launcher, const SettingsFile& settings);

// Removes the splash screen, if one is shown.
void destroySplashScreen(JavaLauncher& launcher);

// True when the VM's own words reach the user on the program's standard
// error (the console program); false when the program has none to show, and
// the launcher tells them itself (the windowed program).
bool vmOutputReachesUser();

// Waits until the thread (a thread handle) has ended. The windowed program
// lets the messages that other threads send to the waiting thread through
// meanwhile: a sender would otherwise wait for ever.
void waitForThread(void* thread);

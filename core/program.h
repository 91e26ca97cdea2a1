// What differs between the console and the windowed program, supplied by each.
#pragma once

struct JavaLauncher;

// White space for trimming the command line.
bool isCommandLineSpace(unsigned char byte);

// Shows the splash screen unless an argument switches it off. False only when
// the settings file cannot be named.
bool showSplashUnlessSwitchedOff(JavaLauncher& launcher);

// Removes the splash screen, if one is shown.
void destroySplashScreen(JavaLauncher& launcher);

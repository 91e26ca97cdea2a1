#include "dpi_awareness.h"

namespace {

bool sameText(const char* text, const char* other) {
    const char* rest = textAfter(text, other);
    return rest && !*rest;
}

// True when an option sets the system property sun.java2d.dpiaware.
bool namesDpiAwareProperty(const StringList& vmOptions) {
    static const char property[] = "-Dsun.java2d.dpiaware=";
    for (int i = 0; i < vmOptions.count(); ++i) {
        if (textAfter(vmOptions.at(i), property)) return true;
    }
    return false;
}

}  // namespace

DpiAwareness chooseDpiAwareness(const char* setting, const VersionNumber& version, const StringList& vmOptions) {
    if (sameText(setting, "false")) return dpiUnaware;
    if (sameText(setting, "true")) return dpiPerMonitorAware;
    int feature = version.components[0];
    // A runtime without a version in its release file is taken as a current
    // one: Java 8 runtimes have that file too.
    if (feature != 0 && feature <= 8) return dpiSystemAware;
    if (feature >= 21 && namesDpiAwareProperty(vmOptions)) return dpiLeftToJava;
    return dpiPerMonitorAware;
}

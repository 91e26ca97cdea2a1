#include "dpi_awareness.h"

namespace {

// The length of the start that text shares with prefix, when that is all of
// prefix; -1 otherwise.
int startsWith(const char* text, const char* prefix) {
    int length = 0;
    while (prefix[length] && text[length] == prefix[length]) ++length;
    return prefix[length] ? -1 : length;
}

bool sameText(const char* text, const char* other) {
    int length = startsWith(text, other);
    return length >= 0 && !text[length];
}

// True when an option sets the system property sun.java2d.dpiaware.
bool namesDpiAwareProperty(const StringList& vmOptions) {
    static const char property[] = "-Dsun.java2d.dpiaware=";
    for (int i = 0; i < vmOptions.count(); ++i) {
        if (startsWith(vmOptions.at(i), property) >= 0) return true;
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

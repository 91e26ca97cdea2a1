#include "settings.h"

#include "arguments.h"
#include "java_launcher.h"
#include "platform.h"

namespace {

// The last '.' of the file name, or null. A '.' in a folder name must not
// count: C:\my.apps\viewer would otherwise read C:\my.ini.
const char* extensionDot(const char* modulePath) {
    const char* slash = findLastChar(modulePath, '\\');
    return findLastChar(slash ? slash + 1 : modulePath, '.');
}

}  // namespace

bool settingsPathFromModulePath(const char* modulePath, String& out) {
    const char* dot = extensionDot(modulePath);
    if (!dot) return false;
    return out.assign(modulePath, static_cast<int>(dot - modulePath) + 1) && out.append("ini");
}

bool getSettingsPath(String& out, WindowHandle owner) {
    String modulePath;
    if (!getModulePath(modulePath, owner)) return false;
    if (!extensionDot(modulePath.text())) return false;
    if (!settingsPathFromModulePath(modulePath.text(), out)) {
        reportOutOfMemory(owner);
        return false;
    }
    return true;
}

namespace {

const char runtimeSection[] = "Java Runtime Environment";

void readVersion(const char* path, const char* key, int fill, VersionNumber& version) {
    String value;
    if (!readProfileString(path, runtimeSection, key, value)) return;
    if (value.equals("any")) {
        version = VersionNumber(fill, fill, fill, fill);
    } else {
        version.parse(value.text(), fill);
    }
}

}  // namespace

bool readSettings(JavaLauncher& launcher) {
    WindowHandle owner = launcher.splashWindow;
    String path;
    if (!getSettingsPath(path, owner)) return false;

    String value;
    if (!readProfileString(path.text(), "Class Path", "Class Path", value)) {
        reportOutOfMemory(owner);
        return false;
    }
    if (value.empty()) {
        notifyError(owner, "Java Class Path was not specified in INI file.");
        return false;
    }
    String option;
    if (!option.assign("-Djava.class.path=") || !option.append(value.text(), value.length()) ||
        !launcher.vmOptions.append(option.text(), option.length()) ||
        !readProfileString(path.text(), runtimeSection, "Virtual Machine Parameters", value) ||
        !splitArguments(value.text(), launcher.vmOptions) ||
        !readProfileString(path.text(), runtimeSection, "Main Class", launcher.mainClass)) {
        reportOutOfMemory(owner);
        return false;
    }
    if (launcher.mainClass.empty()) {
        notifyError(owner, "Main class was not specified in INI file.");
        return false;
    }
    for (char* p = launcher.mainClass.data(); *p; p = const_cast<char*>(nextChar(p))) {
        if (*p == '.') *p = '/';
    }
    readVersion(path.text(), "Minimum Version", 0, launcher.minimumVersion);
    readVersion(path.text(), "Maximum Version", versionFillMaximum, launcher.maximumVersion);
    return true;
}

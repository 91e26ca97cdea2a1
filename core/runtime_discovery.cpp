#include "runtime_discovery.h"

#include "java_launcher.h"
#include "platform.h"

namespace {

const char registrationKey[] = "Software\\JavaSoft\\Java Runtime Environment";

bool fileExistsBelow(const char* directory, const char* relative) {
    String path;
    return path.assign(directory) && path.append(relative) && fileExists(path.text());
}

}  // namespace

bool directoryOfPath(const char* path, String& out) {
    const char* slash = findLastChar(path, '\\');
    if (!slash) return true;
    return out.assign(path, static_cast<int>(slash - path) + 1);
}

bool programDirectory(String& out, WindowHandle owner) {
    String modulePath;
    if (!getModulePath(modulePath, owner)) return false;
    if (!directoryOfPath(modulePath.text(), out)) {
        reportOutOfMemory(owner);
        return false;
    }
    return true;
}

bool isRuntimeHome(const char* directory) { return fileExistsBelow(directory, "bin\\java.dll"); }

bool findPrivateRuntime(JavaLauncher& launcher, String& runtimeHome) {
    if (!programDirectory(runtimeHome, launcher.splashWindow)) return false;
    if (runtimeHome.empty()) return true;
    if (isRuntimeHome(runtimeHome.text())) return true;
    if (runtimeHome.append("jre\\") && isRuntimeHome(runtimeHome.text())) return true;
    runtimeHome.clear();
    return true;
}

int chooseRegisteredRuntime(const StringList& names, const VersionNumber& minimum, const VersionNumber& maximum) {
    bool bounded = !maximum.isAllZero();
    VersionNumber best;
    int bestIndex = -1;
    for (int i = 0; i < names.count(); ++i) {
        VersionNumber candidate;
        candidate.parse(names.at(i), 0);
        if (bounded && candidate.compare(maximum) > 0) continue;
        if (candidate.compare(minimum) < 0) continue;
        if (candidate.compare(best) <= 0) continue;
        best = candidate;
        bestIndex = i;
    }
    return bestIndex;
}

bool findRegisteredRuntime(JavaLauncher& launcher, String& runtimeHome) {
    RegistryKey registrations;
    registrations.openLocalMachine(registrationKey);
    StringList names;
    registrations.subkeyNames(names);
    int chosen = chooseRegisteredRuntime(names, launcher.minimumVersion, launcher.maximumVersion);
    if (chosen < 0) return false;

    String runtimeKeyPath;
    if (!runtimeKeyPath.assign(registrationKey) || !runtimeKeyPath.append('\\') || !runtimeKeyPath.append(names.at(chosen))) {
        return false;
    }
    RegistryKey runtimeKey;
    runtimeKey.openLocalMachine(runtimeKeyPath.text());
    String home;
    // An empty home is no runtime: taken as a lone backslash it would name the
    // root of the current drive.
    if (!runtimeKey.readString("JavaHome", home) || home.empty()) return false;
    // The last character, not the last byte: a double-byte character may end in 0x5C.
    const char* slash = findLastChar(home.text(), '\\');
    if ((!slash || slash[1] != 0) && !home.append('\\')) return false;
    runtimeHome.swap(home);
    return true;
}

bool findVmLibrary(const char* runtimeHome, String& out) {
    static const char* const libraries[] = {
        "bin\\client\\jvm.dll", "bin\\server\\jvm.dll", "bin\\classic\\jvm.dll", "bin\\hotspot\\jvm.dll",
    };
    out.clear();
    for (const char* library : libraries) {
        String path;
        if (!path.assign(runtimeHome) || !path.append(library)) return false;
        if (fileExists(path.text())) {
            out.swap(path);
            return true;
        }
    }
    return true;
}

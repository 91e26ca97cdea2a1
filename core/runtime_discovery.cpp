#include "runtime_discovery.h"

#include <string.h>

#include "image_machine.h"
#include "java_launcher.h"
#include "platform.h"

namespace {

// Where today's installers register a runtime: one subkey per runtime below
// Software\<path>, named after its version. Below that subkey, at a path
// that depends on the layout, a value names the runtime's folder. Per layout
// here: that path, then the value's name, each ended by a zero; each layout
// is known by the offset of its path.
constexpr char layouts[] = "\0JavaHome\0\\hotspot\\MSI\0Path\0\\openj9\\MSI\0Path\0\0InstallationPath";
enum { javaSoft = 0, hotspotMsi = 10, openj9Msi = 28, installationPath = 45 };
static_assert(layouts[javaSoft + 1] == 'J' && layouts[hotspotMsi + 1] == 'h' && layouts[openj9Msi + 1] == 'o' &&
                  layouts[installationPath + 1] == 'I',
              "the offsets name the layouts");

// In the order that decides between runtimes of equal versions; one text,
// each path ended by a zero.
const char placePaths[] =
    "JavaSoft\\JRE\0"
    "JavaSoft\\JDK\0"
    "JavaSoft\\Java Development Kit\0"
    "Eclipse Adoptium\\JRE\0"
    "Eclipse Adoptium\\JDK\0"
    "AdoptOpenJDK\\JRE\0"
    "AdoptOpenJDK\\JDK\0"
    "Eclipse Foundation\\JRE\0"
    "Eclipse Foundation\\JDK\0"
    "Microsoft\\JDK\0"
    "Semeru\\JRE\0"
    "Semeru\\JDK\0"
    "Azul Systems\\Zulu\0"
    "Azul Systems\\Zulu 32-bit\0"
    "BellSoft\\Liberica";
const unsigned char placeKinds[] = {
    javaSoft,   javaSoft,   javaSoft,   hotspotMsi, hotspotMsi,       hotspotMsi,       hotspotMsi,      hotspotMsi,
    hotspotMsi, hotspotMsi, openj9Msi,  openj9Msi,  installationPath, installationPath, installationPath,
};

const int placeCount = sizeof placeKinds;

bool fileExistsBelow(const char* directory, const char* relative) {
    String path;
    return path.assign(directory) && path.append(relative) && fileExists(path.text());
}

// Ends a folder with a backslash. The last character counts, not the last
// byte: a double-byte character may end in 0x5C.
bool endWithBackslash(String& folder) {
    const char* slash = findLastChar(folder.text(), '\\');
    return (slash && slash[1] == 0) || folder.append('\\');
}

// The folder that value names in the key path + name + below, ending with a
// backslash. An empty folder is no runtime: taken as a lone backslash it
// would name the root of the current drive.
bool readRegisteredHome(RegistryRoot root, String& path, const char* name, const char* below, const char* value,
                        String& home) {
    RegistryKey key;
    return path.append(name) && path.append(below) && key.open(root, path.text()) && key.readString(value, home) &&
           !home.empty() && endWithBackslash(home);
}

bool inCurrentRange(const JavaLauncher& launcher, const VersionNumber& version) {
    const VersionNumber& maximum = launcher.currentMaximum;
    return version.compare(launcher.currentMinimum) >= 0 && (maximum.isAllZero() || version.compare(maximum) <= 0);
}

// Takes home (ending with a backslash) as the runtime when it, or its "jre\"
// sub-folder (the layout of a Java 8 JDK), holds one whose VM library suits
// this program. A library that is no image at all is taken: loading it tells
// the user what is wrong with it.
bool acceptRuntime(JavaLauncher& launcher, String& home, String& runtimeHome) {
    if (!isRuntimeHome(home.text()) && !(home.append("jre\\") && isRuntimeHome(home.text()))) return false;
    String library, header;
    if (!findVmLibrary(home.text(), library)) return false;
    if (!library.empty() && readFileStart(library.text(), imageHeaderBytes, header)) {
        int machine = imageMachine(header.text(), header.length());
        if (machine != 0 && machine != programMachine) return false;
    }
    runtimeHome.swap(home);
    launcher.vmLibraryPath.swap(library);
    return true;
}

// The newest usable runtime in range among the places where today's
// installers register, the earliest listed among equal versions. A runtime
// is probed only when it would beat the best found so far.
bool findNewlyRegisteredRuntime(JavaLauncher& launcher, String& runtimeHome) {
    VersionNumber best;
    bool found = false;
    // Every place under HKEY_LOCAL_MACHINE, then every place again under
    // HKEY_CURRENT_USER, where per-user installs write.
    for (int group = 0; group < 2 * placeCount; ++group) {
        int place = group % placeCount;
        const char* below = layouts + placeKinds[place];
        const char* value = below + strlen(below) + 1;
        const char* placePath = placePaths;
        for (int i = 0; i < place; ++i) placePath += strlen(placePath) + 1;
        RegistryRoot root = group < placeCount ? localMachine : currentUser;
        String path;
        RegistryKey key;
        StringList names;
        if (!path.assign("Software\\") || !path.append(placePath)) return found;
        key.open(root, path.text());
        if (!key.subkeyNames(names) || !path.append('\\')) return found;
        int pathLength = path.length();
        for (int i = 0; i < names.count(); ++i) {
            VersionNumber version;
            version.parseCurrent(names.at(i), 0);
            // A name without digits is no version, and never chosen.
            if (version.isAllZero() || !inCurrentRange(launcher, version) ||
                (found && version.compare(best) <= 0)) {
                continue;
            }
            String home;
            path.truncate(pathLength);
            if (readRegisteredHome(root, path, names.at(i), below, value, home) &&
                acceptRuntime(launcher, home, runtimeHome)) {
                best = version;
                found = true;
            }
        }
    }
    return found;
}

// JAVA_HOME, with the version of its "release" file. Without a readable
// version it is taken only when the settings accept any version.
bool findJavaHome(JavaLauncher& launcher, String& runtimeHome) {
    String home, release;
    VersionNumber version;
    if (!environmentVariable("JAVA_HOME", home) || !endWithBackslash(home)) return false;
    int length = home.length();
    bool known = home.append("release") && readFileStart(home.text(), 1 << 16, release) &&
                 releaseVersion(release.text(), version);
    home.truncate(length);
    if (known ? !inCurrentRange(launcher, version)
              : !(launcher.minimumVersion.isUnspecified() && launcher.maximumVersion.isUnspecified())) {
        return false;
    }
    return acceptRuntime(launcher, home, runtimeHome);
}

}  // namespace

const char registrationKey[] = "Software\\JavaSoft\\Java Runtime Environment";

bool directoryOfPath(const char* path, String& out) {
    const char* slash = findLastChar(path, '\\');
    if (!slash) return true;
    return out.assign(path, static_cast<int>(slash - path) + 1);
}

bool programDirectory(JavaLauncher& launcher, String& out) {
    if (!loadProgramPath(launcher)) return false;
    if (!directoryOfPath(launcher.programPath.text(), out)) {
        reportOutOfMemory(launcher.splashWindow);
        return false;
    }
    return true;
}

bool isRuntimeHome(const char* directory) { return fileExistsBelow(directory, "bin\\java.dll"); }

bool findPrivateRuntime(JavaLauncher& launcher, String& runtimeHome) {
    if (!programDirectory(launcher, runtimeHome)) return false;
    if (runtimeHome.empty()) return true;
    // "runtime\" is what the JDK's packager and jlink users name an
    // application's own runtime.
    static const char* const folders[] = {"", "jre\\", "runtime\\"};
    int programFolder = runtimeHome.length();
    for (const char* folder : folders) {
        runtimeHome.truncate(programFolder);
        if (runtimeHome.append(folder) && isRuntimeHome(runtimeHome.text())) return true;
    }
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

    String path, home;
    if (!path.assign(registrationKey) || !path.append('\\') ||
        !readRegisteredHome(localMachine, path, names.at(chosen), "", "JavaHome", home)) {
        return false;
    }
    runtimeHome.swap(home);
    return true;
}

bool findInstalledRuntime(JavaLauncher& launcher, String& runtimeHome) {
    return findNewlyRegisteredRuntime(launcher, runtimeHome) || findJavaHome(launcher, runtimeHome);
}

bool findVmLibrary(const char* runtimeHome, String& out) {
    // OpenJ9 keeps a jvm.dll for launchers like this one in bin\j9vm. One
    // text, each name ended by a zero, the list by an empty name.
    static const char libraries[] =
        "bin\\client\\jvm.dll\0bin\\server\\jvm.dll\0bin\\classic\\jvm.dll\0bin\\hotspot\\jvm.dll\0"
        "bin\\j9vm\\jvm.dll\0";
    out.clear();
    for (const char* library = libraries; *library; library += strlen(library) + 1) {
        String path;
        if (!path.assign(runtimeHome) || !path.append(library)) return false;
        if (fileExists(path.text())) {
            out.swap(path);
            return true;
        }
    }
    return true;
}

#include "runtime_discovery.h"

#include "image_machine.h"
#include "platform.h"
#include "trace.h"

namespace {

// True when the release file's JVM_VARIANT line names OpenJ9, in any case
// (JVM_VARIANT="Openj9"); a HotSpot runtime's says "Hotspot", or is missing.
bool variantIsOpenJ9(const char* release) {
    static const char name[] = "openj9";
    for (const char* line = release; *line;) {
        const char* p = textAfter(line, "JVM_VARIANT=");
        for (; p && *p && *p != '\n'; ++p) {
            int i = 0;
            while (name[i] && (p[i] | 0x20) == name[i]) ++i;
            if (!name[i]) return true;
        }
        while (*line && *line++ != '\n') {
        }
    }
    return false;
}

}  // namespace

bool readRuntimeRelease(const char* home, RuntimeRelease& out) {
    String path, release;
    if (!path.assign(home) || !path.append("release") || !readFileStart(path.text(), 1 << 16, release)) return false;
    out.openJ9 = variantIsOpenJ9(release.text());
    return releaseVersion(release.text(), out.version);
}

bool runtimeVersion(const char* home, VersionNumber& version) {
    RuntimeRelease release;
    if (!readRuntimeRelease(home, release)) return false;
    version = release.version;
    return true;
}

namespace {

// Where, below a runtime's subkey, a value names the runtime's folder: at
// <below>, the value <value>. Installers of one kind lay it out alike.
struct FolderValue {
    const char* below;
    const char* value;
};

enum FolderLayout { javaHomeValue, hotspotMsiPath, openj9MsiPath, installationPathValue };

const FolderValue folderValues[] = {
    {"", "JavaHome"},
    {"\\hotspot\\MSI", "Path"},
    {"\\openj9\\MSI", "Path"},
    {"", "InstallationPath"},
};

// A place where today's installers register runtimes: one subkey per runtime
// below Software\<path>, named after its version, with its folder where
// layout says. The path is kept in the row itself, which takes less room
// than a pointer to it and its relocation.
struct RegistrationPlace {
    char path[30];
    unsigned char layout;
};

// The order of the rows decides between runtimes of equal versions. Adding a
// vendor's key is one row here, and one row in the console table of the
// end-to-end tests ("found alone: <place>").
const RegistrationPlace registrationPlaces[] = {
    {"JavaSoft\\JRE", javaHomeValue},
    {"JavaSoft\\JDK", javaHomeValue},
    {"JavaSoft\\Java Development Kit", javaHomeValue},
    {"Eclipse Adoptium\\JRE", hotspotMsiPath},
    {"Eclipse Adoptium\\JDK", hotspotMsiPath},
    {"AdoptOpenJDK\\JRE", hotspotMsiPath},
    {"AdoptOpenJDK\\JDK", hotspotMsiPath},
    {"Eclipse Foundation\\JRE", hotspotMsiPath},
    {"Eclipse Foundation\\JDK", hotspotMsiPath},
    {"Microsoft\\JDK", hotspotMsiPath},
    {"Semeru\\JRE", openj9MsiPath},
    {"Semeru\\JDK", openj9MsiPath},
    {"Azul Systems\\Zulu", installationPathValue},
    {"Azul Systems\\Zulu 32-bit", installationPathValue},
    {"BellSoft\\Liberica", installationPathValue},
};

const int placeCount = sizeof registrationPlaces / sizeof registrationPlaces[0];

// Where a private runtime may lie, below the program's folder, in this
// order. "runtime\" is what the JDK's packager and jlink users name an
// application's own runtime.
const char* const privateFolders[] = {"", "jre\\", "runtime\\"};

// The VM libraries below a runtime's folder, in the order they are tried.
// OpenJ9 keeps one for launchers like this one in bin\j9vm.
const char* const vmLibraries[] = {
    "bin\\client\\jvm.dll", "bin\\server\\jvm.dll", "bin\\classic\\jvm.dll", "bin\\hotspot\\jvm.dll",
    "bin\\j9vm\\jvm.dll",
};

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

// Why a runtime was passed over whose folder no narrow path can name.
const char outsideText[] = "outside the code page";

bool inCurrentRange(const RuntimeRequest& request, const VersionNumber& version) {
    const VersionNumber& maximum = request.currentMaximum;
    return version.compare(request.currentMinimum) >= 0 && (maximum.isAllZero() || version.compare(maximum) <= 0);
}

// Takes home (ending with a backslash) as the runtime when it, or its "jre\"
// sub-folder (the layout of a Java 8 JDK), holds one whose VM library suits
// this program. A library that is no image at all is taken: loading it tells
// the user what is wrong with it. decision says what was decided, and why.
bool acceptRuntime(const RuntimeRequest& request, String& home, FoundRuntime& found, const char*& decision) {
    decision = "no bin\\java.dll";
    if (!isRuntimeHome(home.text()) && !(home.append("jre\\") && isRuntimeHome(home.text()))) return false;
    String library, header;
    decision = "out of memory";
    if (!findVmLibrary(home.text(), library)) return false;
    if (!library.empty() && readFileStart(library.text(), imageHeaderBytes, header)) {
        int machine = imageMachine(header.text(), header.length());
        decision = "a VM library of another architecture";
        if (machine != 0 && machine != request.machine) return false;
    }
    decision = library.empty() ? "taken, but it holds no VM library" : "taken";
    found.home.swap(home);
    found.vmLibrary.swap(library);
    return true;
}

// One line of the trace for a candidate: where, its version, and why it was
// taken or passed over.
void traceCandidate(const char* where, const char* name, const VersionNumber& version, const char* decision) {
    String text, line;
    if (tracing() && version.toText(text) && line.assign(where) && line.append(name) && line.append(" (version ") &&
        line.append(text.text()) && line.append(")")) {
        trace(line.text(), decision);
    }
}

// The newest usable runtime in range among the places where today's
// installers register, the earliest listed among equal versions. A runtime
// is probed only when it would beat the best found so far.
bool findNewlyRegisteredRuntime(const RuntimeRequest& request, FoundRuntime& found) {
    VersionNumber best;
    bool taken = false;
    // Every place under HKEY_LOCAL_MACHINE, then every place again under
    // HKEY_CURRENT_USER, where per-user installs write.
    for (int group = 0; group < 2 * placeCount; ++group) {
        const RegistrationPlace& place = registrationPlaces[group % placeCount];
        RegistryRoot root = group < placeCount ? localMachine : currentUser;
        String path;
        RegistryKey key;
        StringList names;
        if (!path.assign("Software\\") || !path.append(place.path)) return taken;
        key.open(root, path.text());
        if (!key.subkeyNames(names) || !path.append('\\')) return taken;
        int pathLength = path.length();
        for (int i = 0; i < names.count(); ++i) {
            VersionNumber version;
            version.parseCurrent(names.at(i), 0);
            path.truncate(pathLength);
            // A name without digits is no version, and never chosen.
            const char* decision = version.isAllZero()                    ? "no version in its name"
                                   : !inCurrentRange(request, version)   ? "out of range"
                                   : taken && version.compare(best) <= 0 ? "not newer than the one taken"
                                                                         : 0;
            String home;
            const FolderValue& folder = folderValues[place.layout];
            if (!decision && !readRegisteredHome(root, path, names.at(i), folder.below, folder.value, home)) {
                decision = lastSystemError() == outsideCodePage ? outsideText : "no value names its folder";
            }
            if (!decision && acceptRuntime(request, home, found, decision)) {
                best = version;
                found.place = place.path;
                found.version = version;
                taken = true;
            }
            path.truncate(pathLength);
            if (tracing() && path.append(names.at(i))) {
                traceCandidate(root == localMachine ? "HKLM\\" : "HKCU\\", path.text(), version, decision);
            }
        }
    }
    return taken;
}

// JAVA_HOME, with the version of its "release" file. Without a readable
// version it is taken only when the settings accept any version.
bool findJavaHome(const RuntimeRequest& request, FoundRuntime& found) {
    String home;
    VersionNumber version;
    if (!environmentVariable("JAVA_HOME", home)) {
        if (lastSystemError() == outsideCodePage) trace("JAVA_HOME", outsideText);
        return false;
    }
    if (!endWithBackslash(home)) return false;
    bool known = runtimeVersion(home.text(), version);
    String label;
    if (!label.assign(home.text())) return false;
    const char* decision = known ? (inCurrentRange(request, version) ? 0 : "out of range")
                           : request.minimum.isUnspecified() && request.maximum.isUnspecified()
                               ? 0
                               : "no version in its release file, and the settings ask for one";
    bool taken = !decision && acceptRuntime(request, home, found, decision);
    if (taken) found.version = version;
    traceCandidate("", label.text(), version, decision);
    return taken;
}

}  // namespace

const char registrationKey[] = "Software\\JavaSoft\\Java Runtime Environment";

bool findRuntime(const RuntimeRequest& request, FoundRuntime& found) {
    trace("looking for a private runtime");
    findPrivateRuntime(request.programFolder, found.home, found.place);
    if (!found.home.empty()) {
        found.step = privateRuntime;
        return findVmLibrary(found.home.text(), found.vmLibrary);
    }
    trace("looking under HKLM", registrationKey);
    if (findRegisteredRuntime(request.minimum, request.maximum, found.home, &found.version)) {
        found.step = classicKeyRuntime;
        return findVmLibrary(found.home.text(), found.vmLibrary);
    }
    // The newer places and JAVA_HOME choose their runtime by its VM
    // library, which is then known already.
    trace("looking where today's installers register");
    if (findNewlyRegisteredRuntime(request, found)) {
        found.step = installedRuntime;
        return true;
    }
    trace("looking at JAVA_HOME");
    if (findJavaHome(request, found)) {
        found.step = javaHomeRuntime;
        found.place = "JAVA_HOME";
    }
    return true;
}

bool isRuntimeHome(const char* directory) { return fileExistsBelow(directory, "bin\\java.dll"); }

void findPrivateRuntime(const String& programFolder, String& home, const char*& place) {
    home.clear();
    if (programFolder.empty()) return;
    for (const char* folder : privateFolders) {
        bool taken = home.assign(programFolder.text()) && home.append(folder) && isRuntimeHome(home.text());
        trace(home.text(), taken ? "taken" : "no bin\\java.dll");
        if (taken) {
            place = folder;
            return;
        }
    }
    home.clear();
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

bool findRegisteredRuntime(const VersionNumber& minimum, const VersionNumber& maximum, String& home,
                           VersionNumber* version) {
    RegistryKey registrations;
    registrations.openLocalMachine(registrationKey);
    StringList names;
    registrations.subkeyNames(names);
    int chosen = chooseRegisteredRuntime(names, minimum, maximum);
    for (int i = 0; i < names.count(); ++i) {
        trace(names.at(i), i == chosen ? "the newest in range" : "out of range, or not the newest");
    }
    if (chosen < 0) return false;

    String path, read;
    if (!path.assign(registrationKey) || !path.append('\\') ||
        !readRegisteredHome(localMachine, path, names.at(chosen), "", "JavaHome", read)) {
        trace(names.at(chosen), lastSystemError() == outsideCodePage ? outsideText : "no JavaHome value names its folder");
        return false;
    }
    home.swap(read);
    if (version) version->parseCurrent(names.at(chosen), 0);
    return true;
}

bool findVmLibrary(const char* runtimeHome, String& out) {
    out.clear();
    for (const char* library : vmLibraries) {
        String path;
        if (!path.assign(runtimeHome) || !path.append(library)) return false;
        if (fileExists(path.text())) {
            out.swap(path);
            return true;
        }
    }
    return true;
}

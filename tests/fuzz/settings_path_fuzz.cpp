// The settings path derived from the program's path, under code page 932: it
// is the path up to the last '.' of the file name plus "ini", where that '.'
// starts a character and no '\\' character follows it; a file name without a
// '.' gives no path and leaves the output alone. openSettings agrees, never
// shows a message for it, and names the program's folder (for %EXEDIR%) as
// the path up to its last '\' character, without it unless the folder is a
// drive's root: the character before it is ':'.
#include <string.h>

#include <string>

#include "fuzz.h"
#include "settings.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    std::string path(reinterpret_cast<const char*>(data), size);
    path.resize(strlen(path.c_str()));

    std::vector<size_t> starts = characterStarts(path.c_str());
    starts.pop_back();  // the terminator
    size_t nameStart = 0, dot = std::string::npos;
    for (size_t at : starts) {
        if (path[at] == '\\') nameStart = at + 1, dot = std::string::npos;
        if (path[at] == '.') dot = at;
    }

    String out;
    FUZZ_CHECK(out.assign("unchanged"));
    bool named = settingsPathFromModulePath(path.c_str(), out);
    std::string result(out.text(), static_cast<size_t>(out.length()));
    FUZZ_CHECK(named == (dot != std::string::npos));
    if (named) {
        FUZZ_CHECK(dot >= nameStart);
        FUZZ_CHECK(result == path.substr(0, dot + 1) + "ini");
    } else {
        FUZZ_CHECK(result == "unchanged");
    }

    // The settings file is named from the program's own path, which the
    // platform gives.
    fuzzMessages = 0;
    fuzzModulePath = path.c_str();
    SettingsFile settings;
    bool opened = openSettings(path.c_str(), settings, 0);
    fuzzModulePath = "";
    FUZZ_CHECK(fuzzMessages == 0);
    FUZZ_CHECK(opened == named);
    if (named) {
        FUZZ_CHECK(settings.path.equals(out.text()));
        std::string folder = nameStart ? path.substr(0, nameStart - 1) : "";
        std::vector<size_t> folderStarts = characterStarts(folder.c_str());
        if (folderStarts.size() > 1 && folder[folderStarts[folderStarts.size() - 2]] == ':') folder += '\\';
        FUZZ_CHECK(std::string(settings.programFolder.text()) == folder);
    }
    return 0;
}

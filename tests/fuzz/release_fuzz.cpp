// The JAVA_VERSION line of a runtime's "release" file.
//  - Found exactly when a line (lines end at '\n' or '\r') starts with
//    "JAVA_VERSION=" and the first such line's value holds a digit.
//  - The version is then that value read in today's numbering (parseCurrent
//    with fill 0), and nothing after the line's end counts.
//  - Otherwise the output is unchanged.
#include <string.h>

#include <string>

#include "fuzz.h"
#include "version_number.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    std::string text(reinterpret_cast<const char*>(data), size);
    text = text.substr(0, text.find('\0'));
    VersionNumber out(7, 7, 7, 7);
    bool found = releaseVersion(text.c_str(), out);

    // The same search, written plainly.
    static const std::string key = "JAVA_VERSION=";
    bool expectFound = false;
    VersionNumber expected(7, 7, 7, 7);
    for (size_t line = 0; line < text.size();) {
        size_t end = text.find_first_of("\r\n", line);
        if (end == std::string::npos) end = text.size();
        if (text.compare(line, key.size(), key) == 0 && end - line >= key.size()) {
            std::string value = text.substr(line + key.size(), end - line - key.size());
            VersionNumber version;
            if (version.parseCurrent(value.c_str(), 0)) {
                expectFound = true;
                expected = version;
            }
            break;
        }
        line = end + 1;
    }
    FUZZ_CHECK(found == expectFound);
    FUZZ_CHECK(memcmp(out.components, expected.components, sizeof out.components) == 0);
    return 0;
}

// Variables in settings values, against a plain reading of the rules:
//  - "%EXEDIR%" (any case) is the program's folder, "%NAME%" a set variable's
//    value; the text between two '%' is a name only when it is not empty;
//  - a name that is not set keeps "%name" as written, and its closing '%' may
//    open the next name; a lone '%' stays;
//  - '%' are found by characters of code page 932, never inside one;
//  - what was in the output before is kept, and nothing is ever cut.
#include <string>

#include <fuzzer/FuzzedDataProvider.h>

#include "fuzz.h"
#include "variables.h"

namespace {

std::string names[3], values[3];

// Set are the three names the input chose (compared without regard to case).
const char* lookUp(const char* name) {
    std::string wanted(name);
    for (char& c : wanted) c = static_cast<char>(toupper(static_cast<unsigned char>(c)));
    for (int i = 0; i < 3; ++i) {
        std::string candidate = names[i];
        for (char& c : candidate) c = static_cast<char>(toupper(static_cast<unsigned char>(c)));
        if (!candidate.empty() && candidate == wanted) return values[i].c_str();
    }
    return 0;
}

bool isExeDir(const std::string& name) {
    std::string upper = name;
    for (char& c : upper) c = static_cast<char>(toupper(static_cast<unsigned char>(c)));
    return upper == "EXEDIR";
}

std::string expand(const std::string& text, const std::string& folder) {
    std::vector<size_t> starts = characterStarts(text.c_str());
    std::vector<size_t> percents;
    for (size_t i = 0; i + 1 < starts.size(); ++i) {
        if (text[starts[i]] == '%') percents.push_back(starts[i]);
    }
    std::string out;
    size_t p = 0, next = 0;
    while (next + 1 < percents.size() || (next < percents.size() && false)) {
        size_t open = percents[next], close = percents[next + 1];
        out += text.substr(p, open - p);
        std::string name = text.substr(open + 1, close - open - 1);
        const char* value = name.empty() ? 0 : isExeDir(name) ? folder.c_str() : lookUp(name.c_str());
        if (value && (isExeDir(name) || *value)) {
            out += value;
            p = close + 1;
            next += 2;
        } else {
            out += text.substr(open, close - open);
            p = close;
            next += 1;
        }
    }
    return out + text.substr(p);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    FuzzedDataProvider input(data, size);
    for (int i = 0; i < 3; ++i) {
        names[i] = input.ConsumeRandomLengthString(8);
        values[i] = input.ConsumeRandomLengthString(16);
    }
    std::string folder = input.ConsumeRandomLengthString(16);
    std::string text = input.ConsumeRemainingBytesAsString();
    text = text.substr(0, text.find('\0'));
    folder = folder.substr(0, folder.find('\0'));
    fuzzEnvironment = lookUp;
    String out;
    FUZZ_CHECK(out.assign("kept:"));
    FUZZ_CHECK(expandVariables(text.c_str(), folder.c_str(), out));
    FUZZ_CHECK(std::string(out.text(), static_cast<size_t>(out.length())) == "kept:" + expand(text, folder));
    return 0;
}

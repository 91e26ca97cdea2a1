// The message formatter against a plain model of its two directives: the
// result is the model's text cut to formatLimit (1023) characters, so it never
// grows past the limit, and the text and the number are always taken
// literally (a '%' in the text stays a '%').
#include <string.h>

#include <string>

#include <fuzzer/FuzzedDataProvider.h>

#include "format.h"
#include "fuzz.h"

namespace {

std::string model(const std::string& format, const std::string& text, int number) {
    std::string out;
    for (size_t i = 0; i < format.size(); ++i) {
        char next = i + 1 < format.size() ? format[i + 1] : 0;
        if (format[i] != '%') {
            out += format[i];
        } else if (next == 's') {
            out += text;
            ++i;
        } else if (next == 'd') {
            out += std::to_string(number);
            ++i;
        } else {
            out += '%';
            if (next == '%') ++i;
        }
    }
    return out;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    FuzzedDataProvider input(data, size);
    int number = input.ConsumeIntegral<int>();
    std::string format = input.ConsumeRandomLengthString(2048);
    std::string text = input.ConsumeRemainingBytesAsString();
    // Both are C strings to the formatter: they end at their first zero.
    format.resize(strlen(format.c_str()));
    text.resize(strlen(text.c_str()));

    String out;
    FUZZ_CHECK(out.assign("previous contents"));
    FUZZ_CHECK(formatMessage(out, format.c_str(), text.c_str(), number));
    FUZZ_CHECK(out.length() <= formatLimit);
    FUZZ_CHECK(strlen(out.text()) == static_cast<size_t>(out.length()));
    FUZZ_CHECK(std::string(out.text()) == model(format, text, number).substr(0, formatLimit));
    return 0;
}

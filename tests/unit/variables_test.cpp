// Variables in settings values: %EXEDIR% and the environment's names.
#include <string>

#include "fake_platform.h"
#include "variables.h"

class ExpandVariables : public FakePlatformTest {};

TEST_F(ExpandVariables, Table) {
    fake.environment["APPDATA"] = "C:\\Users\\u\\AppData\\Roaming";
    fake.environment["E"] = "e";
    struct { const char* text; const char* expanded; } rows[] = {
        {"", ""},
        {"plain", "plain"},
        {"%EXEDIR%\\lib\\a.jar", "C:\\Apps\\lib\\a.jar"},
        {"%exedir%;%ExeDir%", "C:\\Apps;C:\\Apps"},
        {"%APPDATA%\\Viewer", "C:\\Users\\u\\AppData\\Roaming\\Viewer"},
        {"%appdata%", "C:\\Users\\u\\AppData\\Roaming"},
        // Not set, or no name: kept as written; the closing '%' may open the next.
        {"%UNSET%", "%UNSET%"},
        {"%UNSET%%E%", "%UNSET%e"},
        {"50% of %E%", "50% of e"},
        {"%", "%"},
        {"%%", "%%"},
        {"%%E%", "%e"},
        {"a%E", "a%E"},
        {"%E%%E%", "ee"},
        // A double-byte character whose trail byte is '%' (0x25 is no trail
        // byte in code page 932, so this is a lead byte before '%'): stepping by
        // characters keeps the pair together.
        {"\x81%E%", "\x81%E%"},
    };
    for (const auto& row : rows) {
        String out;
        ASSERT_TRUE(out.assign("<"));
        ASSERT_TRUE(expandVariables(row.text, "C:\\Apps", out)) << row.text;
        EXPECT_STREQ((std::string("<") + row.expanded).c_str(), out.text()) << row.text;
    }
}

// The DPI awareness the windowed program gives its process: the runtime's own
// javaw.exe's for its version, or the settings' choice.
#include "dpi_awareness.h"

#include <gtest/gtest.h>

namespace {

struct AwarenessCase {
    const char* setting;
    VersionNumber version;
    const char* option;  // one VM option, or null
    DpiAwareness expected;
};

const AwarenessCase awarenessCases[] = {
    // auto: as under javaw.exe of the version found
    {"", VersionNumber(8, 0, 392, 0), 0, dpiSystemAware},
    {"auto", VersionNumber(7, 0, 80, 0), 0, dpiSystemAware},
    {"", VersionNumber(9, 0, 4, 0), 0, dpiPerMonitorAware},
    {"", VersionNumber(20, 0, 2, 0), "-Dsun.java2d.dpiaware=false", dpiPerMonitorAware},
    {"", VersionNumber(21, 0, 0, 0), 0, dpiPerMonitorAware},
    {"auto", VersionNumber(25, 0, 1, 0), "-Xmx1g", dpiPerMonitorAware},
    // from 21 on AWT sets it itself when the property is given
    {"", VersionNumber(21, 0, 0, 0), "-Dsun.java2d.dpiaware=false", dpiLeftToJava},
    {"auto", VersionNumber(25, 0, 0, 0), "-Dsun.java2d.dpiaware=true", dpiLeftToJava},
    {"", VersionNumber(21, 0, 0, 0), "-Dsun.java2d.dpiawareness=x", dpiPerMonitorAware},
    {"", VersionNumber(21, 0, 0, 0), "-Dsun.java2d.dpiaware", dpiPerMonitorAware},
    // a runtime of unknown version is taken as a current one
    {"", VersionNumber(), 0, dpiPerMonitorAware},
    // the settings' choice, whatever the version
    {"false", VersionNumber(17, 0, 0, 0), 0, dpiUnaware},
    {"false", VersionNumber(21, 0, 0, 0), "-Dsun.java2d.dpiaware=true", dpiUnaware},
    {"true", VersionNumber(8, 0, 0, 0), 0, dpiPerMonitorAware},
    {"true", VersionNumber(21, 0, 0, 0), "-Dsun.java2d.dpiaware=false", dpiPerMonitorAware},
    // exactly "true" and "false"; anything else is auto
    {"True", VersionNumber(8, 0, 0, 0), 0, dpiSystemAware},
    {"falsey", VersionNumber(17, 0, 0, 0), 0, dpiPerMonitorAware},
    {"0", VersionNumber(17, 0, 0, 0), 0, dpiPerMonitorAware},
};

TEST(DpiAwareness, EachCase) {
    for (const AwarenessCase& c : awarenessCases) {
        StringList options;
        ASSERT_TRUE(options.append("-Djava.class.path=app.jar"));
        if (c.option) ASSERT_TRUE(options.append(c.option));
        EXPECT_EQ(chooseDpiAwareness(c.setting, c.version, options), c.expected)
            << "setting '" << c.setting << "', Java " << c.version.components[0] << ", option "
            << (c.option ? c.option : "none");
    }
}

}  // namespace

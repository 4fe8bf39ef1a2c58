// The installer library exports its entry points and nothing else.
#include <gtest/gtest.h>

#include <cstdio>
#include <set>
#include <string>

// Comparing whole sets makes a missing entry point fail as well as an extra one. If nm prints
// nothing, names stays empty and the test fails too.
TEST(InstallerLibrary, ExportsExactlyItsEntryPoints) {
    std::set<std::string> names;
    FILE *pipe = popen("nm -D --defined-only '" HUDUTY_LIBRARY_FILE "'", "r");
    ASSERT_NE(pipe, nullptr);
    char line[512];
    while (std::fgets(line, sizeof line, pipe)) {
        char type = 0;
        char name[400];
        // The address is skipped, and 399 characters plus the terminator just fit name.
        if (std::sscanf(line, "%*s %c %399s", &type, name) == 2) names.insert(name);
    }
    pclose(pipe);
    EXPECT_EQ(names, (std::set<std::string>{"Hud_APInstall", "Hud_ComClose", "Hud_ComOpen", "Hud_GetProcess",
                                            "Hud_SetMessagePump", "Hud_SetPortDevice", "Hud_Suspend"}));
}

// What loading the library brings into a host: the libraries its dynamic section names. A
// host that never shows a dialog loads no window toolkit (the dialogs are a module of their
// own, loaded when the first one is shown).
#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <vector>

namespace {

// The NEEDED entries of the library's dynamic section, as readelf prints them.
std::vector<std::string> NeededLibraries() {
    std::vector<std::string> needed;
    FILE *pipe = popen("LC_ALL=C readelf -d '" RUKHT_LIBRARY_FILE "'", "r");  // its words in any caller's locale
    if (pipe == nullptr) return needed;
    char line[1024];
    while (std::fgets(line, sizeof line, pipe)) {
        const std::string text = line;
        const size_t open = text.find("Shared library: [");
        if (text.find("(NEEDED)") == std::string::npos || open == std::string::npos) continue;
        const size_t start = open + 17;
        needed.push_back(text.substr(start, text.find(']', start) - start));
    }
    pclose(pipe);
    return needed;
}

TEST(LibraryDependencies, NoWindowToolkitIsNeeded) {
    const std::vector<std::string> needed = NeededLibraries();
    ASSERT_FALSE(needed.empty()) << "readelf found no NEEDED entry in " RUKHT_LIBRARY_FILE;
    for (const std::string &library : needed)
        for (const char *toolkit : {"gtk", "gdk", "glib", "gobject", "gio", "pango", "cairo", "atk", "harfbuzz", "X11"})
            EXPECT_EQ(library.find(toolkit), std::string::npos) << library;
}

}  // namespace

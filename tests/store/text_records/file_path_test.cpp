// ResolveFilePath, FileExists and the reduction of announced names to plain file names. The
// separator and what makes a path absolute are the platform's: the cases of each platform are
// its own, the rest holds everywhere.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

#include "platform/path_rules.h"
#include "protocol/ht_status.h"
#include "store/file_path.h"

using namespace rukht;

namespace {

std::string Resolve(const char *folder, const char *name, int capacity = 1024) {
    char out[4096];
    ResolveFilePath(folder, name, out, capacity);
    return out;
}

#if !defined(_WIN32)
TEST(ResolveFilePath, JoinsAndCompletesRelativeNames) {
    const std::string module = ModuleFolder();
    ASSERT_FALSE(module.empty());
    ASSERT_EQ(module.back(), '/');
    EXPECT_EQ(Resolve("/data", "x.CSV"), "/data/x.CSV");
    EXPECT_EQ(Resolve("/data/", "x.CSV"), "/data/x.CSV");
    EXPECT_EQ(Resolve("", "x.CSV"), module + "x.CSV");
    EXPECT_EQ(Resolve(nullptr, "x.CSV"), module + "x.CSV");
    EXPECT_EQ(Resolve("", "/in/m.PDT"), "/in/m.PDT");
    EXPECT_EQ(Resolve("/out/", ""), "/out");
    EXPECT_EQ(Resolve("sub", "x.CSV"), module + "sub/x.CSV");  // relative folder kept
    EXPECT_EQ(Resolve("", "C:x.CSV"), module + "C:x.CSV");     // ':' means nothing here
}

TEST(ResolveFilePath, CutsToTheCapacity) {
    EXPECT_EQ(Resolve("/abc", "defgh", 8), "/abc/de");
    EXPECT_EQ(Resolve("/abcdefgh", "x", 6), "/abcd");
    EXPECT_EQ(Resolve("/abcd", "x", 6), "/abcd");  // no room left for the separator
    std::string name(3000, 'n');
    EXPECT_EQ(Resolve("", name.c_str(), 2048).size(), 2047u);
    EXPECT_EQ(Resolve("", "", 1), "");
}

#else
// Table of cases: folder, name, the path they give ("~" stands for ModuleFolder()).
struct ResolveCase {
    const char *folder;
    const char *name;
    const char *path;
};

std::string Expanded(const char *path) {
    std::string out = path;
    if (!out.empty() && out[0] == '~') out = ModuleFolder() + out.substr(1);
    return out;
}

TEST(ResolveFilePath, JoinsAndCompletesRelativeNames) {
    const std::string module = ModuleFolder();
    ASSERT_FALSE(module.empty());
    ASSERT_EQ(module.back(), '\\');
    const ResolveCase cases[] = {
        {"C:\\data", "x.CSV", "C:\\data\\x.CSV"},
        {"C:\\data\\", "x.CSV", "C:\\data\\x.CSV"},
        {"", "x.CSV", "~x.CSV"},
        {"", "D:\\in\\m.PDT", "D:\\in\\m.PDT"},
        {"", "\\in\\m.PDT", "\\in\\m.PDT"},  // the current drive's root
        {"", "C:x.CSV", "C:x.CSV"},          // a drive makes it absolute
        {"C:\\out\\", "", "C:\\out"},
        {"sub", "x.CSV", "~sub\\x.CSV"},  // relative folder kept
    };
    for (const ResolveCase &c : cases)
        EXPECT_EQ(Resolve(c.folder, c.name), Expanded(c.path)) << c.folder << " + " << c.name;
}

// "表" is 0x95 0x5C and "ソ" 0x83 0x5C: their second byte is the separator's, and neither is a
// separator, so no separator is dropped or added after them.
TEST(ResolveFilePath, DoubleByteCharactersEndingInTheSeparatorByte) {
    const ResolveCase cases[] = {
        {"C:\\\x95\x5C", "x.CSV", "C:\\\x95\x5C\\x.CSV"},
        {"C:\\\x95\x5C\\", "x.CSV", "C:\\\x95\x5C\\x.CSV"},
        {"C:\\data\\\x83\x5C", "", "C:\\data\\\x83\x5C"},
        {"", "\x83\x5C\x95\x5C.CSV", "~\x83\x5C\x95\x5C.CSV"},
    };
    for (const ResolveCase &c : cases)
        EXPECT_EQ(Resolve(c.folder, c.name), Expanded(c.path)) << c.folder << " + " << c.name;

    const char path[] = "C:\\\x95\x5C\\\x83\x5C.CSV";
    EXPECT_EQ(LastPathSeparator(path), path + 5);
    char folder[64], name[64];
    SplitAtLastSeparator(path, folder, name, sizeof folder);
    EXPECT_STREQ(folder, "C:\\\x95\x5C");
    EXPECT_STREQ(name, "\x83\x5C.CSV");
    EXPECT_EQ(LastPathSeparator("C:\x95\x5C"), nullptr);
}

TEST(ResolveFilePath, CutsToTheCapacity) {
    EXPECT_EQ(Resolve("C:\\a", "defgh", 8), "C:\\a\\de");
    EXPECT_EQ(Resolve("C:\\abcdefgh", "x", 6), "C:\\ab");
    std::string name(3000, 'n');
    EXPECT_EQ(Resolve("", name.c_str(), 2048).size(), 2047u);
    EXPECT_EQ(Resolve("", "", 1), "");
}

TEST(PortDevice, ComNIsThePortItself) {
    char device[32];
    DefaultPortDevice(1, device, sizeof device);
    EXPECT_STREQ(device, "\\\\.\\COM1");
    DefaultPortDevice(8, device, sizeof device);
    EXPECT_STREQ(device, "\\\\.\\COM8");
}
#endif

TEST(FileExists, FilesOnly) {
    const std::filesystem::path folder = std::filesystem::temp_directory_path();
    const std::string path = (folder / ("rukht-exists-" + std::to_string(std::rand()))).string();
    std::ofstream(path) << "x";
    EXPECT_TRUE(FileExists(path.c_str()));
    EXPECT_FALSE(FileExists(folder.string().c_str()));
    std::remove(path.c_str());
    EXPECT_FALSE(FileExists(path.c_str()));
}

std::string Plain(const char *name, int capacity = 256) {
    char out[256];
    PlainFileName(name, out, capacity);
    return out;
}

TEST(PlainFileName, KeepsOnlyAPlainNameInsideTheFolder) {
    EXPECT_EQ(Plain("STOCK"), "STOCK");
    EXPECT_EQ(Plain("../../etc/passwd"), "passwd");
    EXPECT_EQ(Plain("/etc/cron.d/job"), "job");
    EXPECT_EQ(Plain("..\\..\\WIN\\evil"), "evil");
    EXPECT_EQ(Plain("C:evil"), "evil");
    EXPECT_EQ(Plain(".."), "");
    EXPECT_EQ(Plain("dir/"), "");
    EXPECT_EQ(Plain("a\tb\r\x01"
                    "c\x7f"),
              "abc");
    EXPECT_EQ(Plain(".hidden"), ".hidden");
    EXPECT_EQ(Plain("CON"), "_CON");
    EXPECT_EQ(Plain("com1.txt"), "_com1.txt");
    EXPECT_EQ(Plain("CONSOLE"), "CONSOLE");
    EXPECT_EQ(Plain("abcdef", 4), "abc");
}

TEST(PlainFileName, DoubleByteCharactersStayWhole) {
    // 0x95 0x5C is one character whose second byte looks like '\'.
    EXPECT_EQ(Plain("\x95\x5C"
                    "A"),
              "\x95\x5C"
              "A");
    EXPECT_EQ(Plain("x/\x95\x5C"), "\x95\x5C");
    EXPECT_EQ(Plain("AB\x95"), "AB");       // broken character at the end
    EXPECT_EQ(Plain("\x81/evil"), "evil");  // a lead byte before '/' is no character
    EXPECT_EQ(Plain("a\x95\x5C", 3), "a");  // never half a character
}

}  // namespace

// The shared library exports exactly the names of its export list, with C linkage, and the
// names a host needs for the serial and line functions are there and callable.
#include <dlfcn.h>
#include <gtest/gtest.h>

#include <cstdio>
#include <fstream>
#include <map>
#include <set>
#include <sstream>
#include <string>

namespace {

// Name -> ordinal from the EXPORTS section of the module-definition file.
std::map<std::string, int> ExportList() {
    std::ifstream in(RUKHT_EXPORT_LIST);
    std::map<std::string, int> names;
    std::string line;
    bool inExports = false;
    while (std::getline(in, line)) {
        if (line.empty() || line[0] == ';') continue;
        if (line.rfind("EXPORTS", 0) == 0) {
            inExports = true;
            continue;
        }
        if (!inExports) continue;
        std::istringstream fields(line);
        std::string name, ordinal;
        fields >> name >> ordinal;
        if (!name.empty() && ordinal.size() > 1 && ordinal[0] == '@') names[name] = std::stoi(ordinal.substr(1));
    }
    return names;
}

// Every symbol the library defines in its dynamic symbol table.
std::set<std::string> DefinedDynamicSymbols() {
    std::set<std::string> names;
    FILE *pipe = popen("nm -D --defined-only '" RUKHT_LIBRARY_FILE "'", "r");
    if (pipe == nullptr) return names;
    char line[1024];
    while (std::fgets(line, sizeof line, pipe)) {
        std::istringstream fields(line);
        std::string address, type, name;
        fields >> address >> type >> name;
        if (!name.empty()) names.insert(name);
    }
    pclose(pipe);
    return names;
}

// The ordinals run from 1 without a repeat, and without a gap but for reserved ones.
TEST(Exports, ExportListHasUniqueOrdinals) {
    std::map<std::string, int> list = ExportList();
    ASSERT_GE(list.size(), 39u);
    std::set<int> ordinals;
    for (const auto &entry : list) ordinals.insert(entry.second);
    EXPECT_EQ(ordinals.size(), list.size());
    EXPECT_EQ(*ordinals.begin(), 1);
    EXPECT_EQ(*ordinals.rbegin(), static_cast<int>(list.size()));
    // The host-side helpers keep their ordinals once published.
    EXPECT_EQ(list["RukHTSetPortDevice"], 35);
    EXPECT_EQ(list["RukHTRunComSetting"], 36);
    EXPECT_EQ(list["RukHTSetProgressCallback"], 37);
    EXPECT_EQ(list["RukHTResultName"], 38);
    EXPECT_EQ(list["RukHTVersion"], 39);
    EXPECT_EQ(list["RukHTLastOsError"], 40);
    EXPECT_EQ(list["RukHTRunJob"], 41);
    EXPECT_EQ(list["RukHTCheckJob"], 42);
}

TEST(Exports, LibraryExportsEveryNameOfTheExportList) {
    std::map<std::string, int> list = ExportList();
    std::set<std::string> defined = DefinedDynamicSymbols();
    ASSERT_FALSE(defined.empty()) << "nm found no symbols in " RUKHT_LIBRARY_FILE;
    for (const auto &entry : list) EXPECT_EQ(defined.count(entry.first), 1u) << entry.first;
}

TEST(Exports, LibraryDefinesNothingOutsideTheExportList) {
    std::map<std::string, int> list = ExportList();
    std::set<std::string> defined = DefinedDynamicSymbols();
    ASSERT_FALSE(defined.empty()) << "nm found no symbols in " RUKHT_LIBRARY_FILE;
    for (const std::string &name : defined) EXPECT_EQ(list.count(name), 1u) << name;
}

TEST(Exports, SerialStatusLineAndLogFunctionsArePresent) {
    const char *required[] = {
        "RukOpenCom",
        "RukCloseCom",
        "RukWriteCom",
        "RukWriteComEx",
        "RukReadCom",
        "RukClearCom",
        "RukHTSetPortDevice",
        "RukHTStatusGet",
        "RukHTCancelCom",
        "RukHTPortOpen",
        "RukHTPortClose",
        "RukHTPortClear",
        "RukHTPutRawData",
        "RukHTGetRawData",
        "RukHTPutTextData",
        "RukHTGetTextData",
        "RukHTPutRawData_Wait",
        "RukHTPutTextData_Wait",
        "RukHTGetTextData_Retry",
        "RukHTDataLogStart",
        "RukHTDataLogEnd",
    };
    void *library = dlopen(RUKHT_LIBRARY_FILE, RTLD_NOW | RTLD_LOCAL);
    ASSERT_NE(library, nullptr) << dlerror();
    for (const char *name : required) EXPECT_NE(dlsym(library, name), nullptr) << name;
    dlclose(library);
}

}  // namespace

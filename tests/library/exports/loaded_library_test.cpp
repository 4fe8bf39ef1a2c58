// The shared library as a host loads it: idle right after loading (the attach ran), the
// default communication log beside the host's executable, not beside the library, and the
// workbook library found beside the library.
#include <dlfcn.h>
#include <unistd.h>
#include <gtest/gtest.h>

#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

#include "RukHTCom.h"

namespace fs = std::filesystem;

namespace {

using StatusGet = int32_t (*)(char *, int32_t *, int32_t *, int32_t *);
using LogStart = int32_t (*)(const char *);
using LogEnd = int32_t (*)();
using ComFunc = int32_t (*)(ComSetting *);

// A copy of the library in a folder of its own, loaded from there.
class LoadedLibrary : public ::testing::Test {
  protected:
    void SetUp() override {
        folder_ = fs::temp_directory_path() / ("rukht_lib_" + std::to_string(getpid()));
        fs::create_directories(folder_);
        fs::copy_file(RUKHT_LIBRARY_FILE, folder_ / "libRukHTCom.so", fs::copy_options::overwrite_existing);
        library_ = dlopen((folder_ / "libRukHTCom.so").c_str(), RTLD_NOW | RTLD_LOCAL);
        ASSERT_NE(library_, nullptr) << dlerror();
    }
    void TearDown() override {
        if (library_) dlclose(library_);
        fs::remove_all(folder_);
    }
    template <typename F>
    F Function(const char *name) {
        return reinterpret_cast<F>(dlsym(library_, name));
    }
    fs::path folder_;
    void *library_ = nullptr;
};

TEST_F(LoadedLibrary, IsIdleRightAfterLoading) {
    StatusGet statusGet = Function<StatusGet>("RukHTStatusGet");
    ASSERT_NE(statusGet, nullptr);
    char message[1024] = "x";
    int32_t result = 7, count = 7, total = 7;
    EXPECT_EQ(statusGet(message, &result, &count, &total), 0);
    EXPECT_STREQ(message, "");
    EXPECT_EQ(result, 0);
    EXPECT_EQ(count, 0);
    EXPECT_EQ(total, -1);
}

// The only test that touches the default log beside the test programs.
TEST_F(LoadedLibrary, NullAndEmptyLogPathOpenTheDefaultFileBesideTheHost) {
    LogStart logStart = Function<LogStart>("RukHTDataLogStart");
    LogEnd logEnd = Function<LogEnd>("RukHTDataLogEnd");
    ASSERT_NE(logStart, nullptr);
    ASSERT_NE(logEnd, nullptr);
    fs::path hostLog = fs::read_symlink("/proc/self/exe").parent_path() / "RukHTLog.txt";
    for (const char *path : {static_cast<const char *>(nullptr), ""}) {
        fs::remove(hostLog);
        ASSERT_NE(logStart(path), 0);
        EXPECT_TRUE(fs::exists(hostLog));
        EXPECT_FALSE(fs::exists(folder_ / "RukHTLog.txt"));
        EXPECT_EQ(logEnd(), 0);
    }
    fs::remove(hostLog);
}

// Without a display no dialog can start: the call answers -1 at once, and the host's record
// (here every byte set to a mark) keeps every byte.
TEST_F(LoadedLibrary, DialogCallWithoutADisplayAnswersMinusOneAndKeepsTheRecord) {
    ComFunc comFunc = Function<ComFunc>("RukHTComFunc");
    ASSERT_NE(comFunc, nullptr);
    unsetenv("DISPLAY");
    unsetenv("WAYLAND_DISPLAY");
    ComSetting setting, before;
    std::memset(&setting, 0x5A, sizeof setting);
    std::memcpy(&before, &setting, sizeof setting);
    EXPECT_EQ(comFunc(&setting), -1);
    EXPECT_EQ(std::memcmp(&setting, &before, sizeof setting), 0);
    EXPECT_EQ(comFunc(nullptr), -1);
}

}  // namespace

// The workbook library is looked for beside the loaded library first: a copy of the library in
// a folder of its own, loaded by its full path, finds libXlsCrt2.so there once it is there (the
// transfer then gets as far as the port, which opens nothing here).
TEST_F(LoadedLibrary, FindsTheWorkbookLibraryBesideItself) {
    using SetPortDevice = int32_t (*)(int32_t, const char *);
    using UploadXls = int32_t (*)(const char *, const char *, const ComSet *, const EditTbl *, const XlsSet *);
    const auto setPortDevice = Function<SetPortDevice>("RukHTSetPortDevice");
    const auto uploadXls = Function<UploadXls>("RukHTUploadXls");
    const auto statusGet = Function<StatusGet>("RukHTStatusGet");
    ASSERT_TRUE(setPortDevice && uploadXls && statusGet);
    setPortDevice(1, (folder_ / "no-such-port").c_str());
    const ComSet line = {1, 1, 1, 1, 1, 1};
    XlsSet xls{};
    xls.xls_type = 1;
    xls.spsheet = 1;
    xls.shselect = 1;
    xls.shselectitem = 1;
    xls.startrow = 1;
    auto upload = [&] {
        char message[1024] = "";
        uploadXls(folder_.c_str(), "BOOK.XLS", &line, nullptr, &xls);
        statusGet(message, nullptr, nullptr, nullptr);
        return std::string(message);
    };
    const std::string missing = "必要なライブラリが見つかりません";
    EXPECT_EQ(upload(), missing);  // nothing beside it, and none on the search path
    const fs::path companion = fs::path(RUKHT_LIBRARY_FILE).parent_path() / "libXlsCrt2.so";
    fs::copy_file(companion, folder_ / "libXlsCrt2.so", fs::copy_options::overwrite_existing);
    EXPECT_NE(upload(), missing);
}

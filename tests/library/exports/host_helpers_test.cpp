// The helpers a host needs beside the transfers, called through the loaded library: the
// version, the names of the result codes, the progress callback of the host's own calls, the
// reason of a failed opening, and a job's check and run with their report.
#include <dlfcn.h>
#include <errno.h>
#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

#include "RukHTCom.h"

namespace {

class HostHelpers : public ::testing::Test {
  protected:
    void SetUp() override {
        library_ = dlopen(RUKHT_LIBRARY_FILE, RTLD_NOW | RTLD_LOCAL);
        ASSERT_NE(library_, nullptr) << dlerror();
    }
    void TearDown() override {
        if (library_) dlclose(library_);
    }
    template <typename F>
    F Function(const char *name) {
        F function = reinterpret_cast<F>(dlsym(library_, name));
        EXPECT_NE(function, nullptr) << name;
        return function;
    }
    void *library_ = nullptr;
};

TEST_F(HostHelpers, VersionIsTheBuildsVersion) {
    auto version = Function<const char *(*)()>("RukHTVersion");
    ASSERT_NE(version, nullptr);
    EXPECT_STREQ(version(), RUKHT_EXPECTED_VERSION);
    // The header's macros name the library's version, for hosts that test it while compiling.
    EXPECT_EQ(std::to_string(RUKHT_VERSION_MAJOR) + "." + std::to_string(RUKHT_VERSION_MINOR) + "." +
                  std::to_string(RUKHT_VERSION_PATCH),
              version());
}

TEST_F(HostHelpers, ResultNamesNameEveryCode) {
    auto name = Function<const char *(*)(int32_t)>("RukHTResultName");
    ASSERT_NE(name, nullptr);
    const struct {
        int32_t code;
        const char *name;
    } cases[] = {
        {0, "0"},
        {HTR_DATA, "HTR_DATA"},
        {HTR_NAK, "HTR_NAK"},
        {HTR_FUL, "HTR_FUL"},
        {HTR_END, "HTR_END"},
        {HTE_OPEN, "HTE_OPEN"},
        {HTE_TIMEOUT, "HTE_TIMEOUT"},
        {HTE_CANCEL, "HTE_CANCEL"},
        {HTE_PACKET, "HTE_PACKET"},
        {HTE_READ, "HTE_READ"},
        {RUKHT_DIALOG_CLOSED, "RUKHT_DIALOG_CLOSED"},
        {3, "unknown result"},  // two receive bits at once is no result
        {HTE_OPEN | HTE_FILE, "unknown result"},
        {-1, "unknown result"},
    };
    for (const auto &c : cases) EXPECT_STREQ(name(c.code), c.name) << c.code;
}

struct Post {
    std::string message;
    int32_t result, count, total;
};
std::vector<Post> g_posts;

void RUKHT_CDECL RecordPost(const char *message, int32_t result, int32_t count, int32_t total) {
    g_posts.push_back({message, result, count, total});
}

// A refused parameter posts its message without touching the line: enough to see whether
// the callback is called, and with what.
TEST_F(HostHelpers, ProgressCallbackSeesTheHostsOwnCallsUntilRemoved) {
    auto setCallback = Function<void (*)(ProgressCallback)>("RukHTSetProgressCallback");
    auto upload = Function<int32_t (*)(const char *, const char *, const ComSet *, const EditTbl *, const CsvSet *)>(
        "RukHTUploadCsv");
    ASSERT_NE(setCallback, nullptr);
    ASSERT_NE(upload, nullptr);
    const ComSet line{1, 1, 1, 1, 1, 1};
    const CsvSet zeroed{};

    g_posts.clear();
    setCallback(RecordPost);
    EXPECT_EQ(upload("", "", &line, nullptr, &zeroed), HTE_FAIL);
    ASSERT_EQ(g_posts.size(), 1u);
    EXPECT_EQ(g_posts[0].result, HTE_FAIL);
    EXPECT_EQ(g_posts[0].message, "パラメータエラー：区切り文字が設定されていません");  // code page 932

    // The callback stays for later calls until the host removes it.
    EXPECT_EQ(upload("", "", &line, nullptr, nullptr), HTE_FAIL);
    EXPECT_EQ(g_posts.size(), 2u);
    setCallback(nullptr);
    EXPECT_EQ(upload("", "", &line, nullptr, &zeroed), HTE_FAIL);
    EXPECT_EQ(g_posts.size(), 2u);
}

// A failed opening leaves the system's reason beside the result; the next transfer starts
// without it.
TEST_F(HostHelpers, LastOsErrorTellsWhyTheDeviceDidNotOpen) {
    auto lastOsError = Function<int32_t (*)(char *, int32_t)>("RukHTLastOsError");
    auto setDevice = Function<int32_t (*)(int32_t, const char *)>("RukHTSetPortDevice");
    auto menu = Function<int32_t (*)(const char *, const char *, const char *, const ComSet *)>("RukHTDownloadMenu");
    auto upload = Function<int32_t (*)(const char *, const char *, const ComSet *, const EditTbl *, const CsvSet *)>(
        "RukHTUploadCsv");
    ASSERT_TRUE(lastOsError && setDevice && menu && upload);
    const ComSet com3{4, 1, 1, 1, 1, 1};
    const struct {
        const char *device;
        int32_t code;
        const char *text;
    } cases[] = {
        {"/nonexistent-rukht-device", ENOENT, "/nonexistent-rukht-device: No such file or directory"},
        {"/dev/null", ENOTTY, "/dev/null: not a serial device"},
    };
    for (const auto &c : cases) {
        ASSERT_NE(setDevice(3, c.device), 0);
        EXPECT_EQ(menu("", "/tmp", "no-such-menu.pdt", &com3), HTE_OPEN) << c.device;
        char text[256] = "?";
        EXPECT_EQ(lastOsError(text, sizeof text), c.code) << c.device;
        EXPECT_STREQ(text, c.text);
        char small[8];
        EXPECT_EQ(lastOsError(small, sizeof small), c.code);
        EXPECT_EQ(std::string(small), std::string(c.text).substr(0, 7));
        EXPECT_EQ(lastOsError(nullptr, 0), c.code);
    }
    setDevice(3, nullptr);
    const CsvSet zeroed{};
    EXPECT_EQ(upload("", "", &com3, nullptr, &zeroed), HTE_FAIL);  // refused before the line
    char text[64] = "?";
    EXPECT_EQ(lastOsError(text, sizeof text), 0);
    EXPECT_STREQ(text, "");
}

// A job through the loaded library: the report comes back as the header lays it out.
TEST_F(HostHelpers, AJobIsCheckedAndRunWithItsReport) {
    auto check = Function<int32_t (*)(const ComSetting *, const char *, RukHTJobReport *)>("RukHTCheckJob");
    auto run = Function<int32_t (*)(const ComSetting *, const char *, RukHTJobReport *)>("RukHTRunJob");
    auto enable = Function<ComSetting *(*)(ComSetting *)>("RukHTComSetEnable");
    ASSERT_TRUE(check && run && enable);
    static ComSetting job;
    enable(&job);
    job.direct = 1;
    job.filetype = 16;
    job.comset.mode = 1;
    job.csv.textsep = 0;
    RukHTJobReport report{};
    report.size = sizeof report;
    EXPECT_EQ(check(&job, "/tmp/rukht-never.csv", &report), HTE_FAIL);
    EXPECT_EQ(report.result, HTE_FAIL);
    EXPECT_EQ(report.total, -1);
    EXPECT_STREQ(report.message, "パラメータエラー：区切り文字が設定されていません");
    job.csv.textsep = 1;
    EXPECT_EQ(check(&job, "/nonexistent/rukht/never.csv", &report), HTE_FILE);
    EXPECT_STREQ(report.message, "ファイルオープンエラー");
    job.filetype = 2;  // a menu is not uploaded
    EXPECT_EQ(run(&job, nullptr, &report), RUKHT_DIALOG_CLOSED);
    EXPECT_EQ(report.result, RUKHT_DIALOG_CLOSED);
    EXPECT_STREQ(report.message, "");
}

}  // namespace

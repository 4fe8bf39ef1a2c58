// The transfer runs of transfer_runs.h, and the switch to the fault-injecting library.
#include "transfer_runs.h"

#include <dlfcn.h>
#include <gtest/gtest.h>

#include <filesystem>
#include <memory>

#include "platform/library_loader.h"
#include "store/workbook_library.h"
#include "sim/download_exchange.h"
#include "sim/upload_exchange.h"
#include "support/sim_port.h"

namespace sim = rukht::sim;

namespace rukht_test {
namespace {

// The status after the transfer: its message only when it failed.
std::string FailureMessage(int32_t result, int32_t *count, int32_t *total) {
    char message[1024] = "";
    RukHTStatusGet(message, nullptr, count, total);
    return result == 0 ? "" : message;
}

}  // namespace

ComSet LineSettings() {
    ComSet line{};
    line.port = 1;
    line.baud = 1;
    line.mode = 1;
    line.sendcod = 1;
    line.crctype = 1;
    line.protocol = 1;
    return line;
}

UploadRun UploadOverLine(const std::string &path, const std::vector<std::string> &records, const EditTbl *editTbl,
                         const XlsSet &xls) {
    const std::string folder = std::filesystem::path(path).parent_path().string();
    const std::string fileName = std::filesystem::path(path).filename().string();
    sim::UploadOptions options;
    options.announce = sim::Announcement("STOCK", static_cast<long>(records.size()));
    options.records = records;
    rukht::testing::SimPort port(sim::UploadScenario(options));
    ComSet line = LineSettings();
    UploadRun run;
    run.result = RukHTUploadXls(folder.c_str(), fileName.c_str(), &line, editTbl, &xls);
    EXPECT_FALSE(rukht::WorkbookLibraryBound()) << "the upload kept the workbook library";
    int32_t total = 0;
    run.message = FailureMessage(run.result, &run.written, &total);
    // A failed upload ends with "CAN", which ends the terminal's side as well.
    port.WaitDone();
    run.hostLines = port.HostLines();
    return run;
}

DownloadRun DownloadOverLine(const std::string &path, const EditTbl *editTbl, const XlsSet &xls) {
    auto received = std::make_shared<sim::DownloadResult>();
    sim::DownloadOptions options;
    options.title = "MASTER";
    options.result = received;
    rukht::testing::SimPort port(sim::DownloadScenario(options));
    ComSet line = LineSettings();
    DownloadRun run;
    run.result = RukHTDownloadXls("", "", path.c_str(), &line, editTbl, &xls);
    EXPECT_FALSE(rukht::WorkbookLibraryBound()) << "the download kept the workbook library";
    int32_t count = 0;
    run.message = FailureMessage(run.result, &count, &run.total);
    // After a failure nothing more is sent: the terminal would wait for the title in vain.
    if (run.result == 0) port.WaitDone();
    run.records = received->records;
    run.ended = received->ended;
    return run;
}

void UseFaultyLibrary(const char *entry, long nth) {
    static const std::string path = std::string(BUILD_DIR) + "/libXlsFaulty.so";
    // Held open by the test, so that the store's release keeps the fault setting.
    static void *faulty = dlopen(path.c_str(), RTLD_NOW | RTLD_LOCAL);
    auto failFrom = reinterpret_cast<void (*)(const char *, long)>(dlsym(faulty, "FaultyXlsFailFrom"));
    if (failFrom) failFrom(entry, nth);
    rukht::OverrideRuntimeLibrary("XlsCrt2.DLL", path.c_str());
}

void UseRealLibrary() { rukht::OverrideRuntimeLibrary("XlsCrt2.DLL", nullptr); }

}  // namespace rukht_test

// Benchmark of the Excel workbook store.
//   bench_workbook_store line [RECORDS]  an upload of RECORDS (10,000) records of 10 fields
//                                        into a new workbook through RukHTUploadXls, with the
//                                        simulated terminal on a pseudo-terminal: records per
//                                        second as a share of the 500 per second that the 2 ms
//                                        gap before every "ACK" allows, processor time, peak
//                                        memory (the terminal runs in the same process)
//   bench_workbook_store store [ROWS]    the store's work alone (bind, open a new workbook,
//                                        ROWS (65,535) records, close) against xlwt writing
//                                        the same rows, in one run
// Prints seconds, records per second and peak memory (maximum resident set) of each side.
#include <sys/resource.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "RukHTCom.h"
#include "sim/terminal.h"
#include "sim/upload_exchange.h"
#include "store/workbook_store.h"
#include "store/record_store.h"

namespace {

using Clock = std::chrono::steady_clock;

// The same ten fields as workbook_store_xlwt.py: codes, numbers, decimals, Japanese texts,
// leading zeros (kept as text), dates, negative numbers.
void MakeRecord(int k, char *record, int size) {
    std::snprintf(record, size, "K%06d,%d,%d.%02d,ねじ%d,0%04d,2026/12/%02d,%d,棚%d,note,%d", k, k % 1000, k % 500,
                  k % 100, k % 97, k % 10000, k % 28 + 1, k * 7, k % 13, -k);
}

long PeakKilobytes(int who) {
    rusage usage{};
    getrusage(who, &usage);
    return usage.ru_maxrss;
}

int StoreAlone(int rows) {
    const std::string path = "/tmp/rukht-bench-store.xls";
    const std::string xlwtPath = "/tmp/rukht-bench-xlwt.xls";
    std::remove(path.c_str());
    XlsSet xls = {};
    xls.xls_type = 1;
    xls.spsheet = 1;
    xls.startrow = 1;
    char message[rukht::kStoreMessageSize] = "";

    Clock::time_point start = Clock::now();
    if (!rukht::BindWorkbookLibrary(true)) {
        std::fprintf(stderr, "libXlsCrt2.so not found\n");
        return 1;
    }
    if (!rukht::OpenUploadBook(path.c_str(), "/tmp", nullptr, &xls, message)) {
        std::fprintf(stderr, "open failed\n");
        return 1;
    }
    char record[256];
    for (int k = 0; k < rows; ++k) {
        MakeRecord(k, record, sizeof record);
        if (!rukht::WriteBookRecord(record, nullptr, &xls, message)) {
            std::fprintf(stderr, "record %d failed\n", k + 1);
            return 1;
        }
    }
    if (!rukht::CloseBook(message)) {
        std::fprintf(stderr, "%s\n", message);
        return 1;
    }
    rukht::BindWorkbookLibrary(false);
    double storeSeconds = std::chrono::duration<double>(Clock::now() - start).count();
    long storePeak = PeakKilobytes(RUSAGE_SELF);

    std::string command = "/usr/bin/python3 " BENCH_DIR "/workbook_store_xlwt.py " + xlwtPath + " " +
                          std::to_string(rows) + " >/dev/null";
    start = Clock::now();
    if (std::system(command.c_str()) != 0) {
        std::fprintf(stderr, "xlwt failed\n");
        return 1;
    }
    double xlwtSeconds = std::chrono::duration<double>(Clock::now() - start).count();
    long xlwtPeak = PeakKilobytes(RUSAGE_CHILDREN);

    std::printf("rows %d of 10 fields into a new workbook\n", rows);
    std::printf("store  %8.3f s  %10.0f records/s  peak %7.1f MB\n", storeSeconds, rows / storeSeconds,
                storePeak / 1024.0);
    std::printf("xlwt   %8.3f s  %10.0f records/s  peak %7.1f MB  (python start included)\n", xlwtSeconds,
                rows / xlwtSeconds, xlwtPeak / 1024.0);
    std::printf("ratio  store time / xlwt time = %.3f\n", storeSeconds / xlwtSeconds);
    return 0;
}

double ProcessorSeconds() {
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    return usage.ru_utime.tv_sec + usage.ru_stime.tv_sec + (usage.ru_utime.tv_usec + usage.ru_stime.tv_usec) / 1e6;
}

int OverTheLine(int records) {
    const std::string folder = "/tmp";
    const std::string name = "rukht-bench-line.xls";
    std::remove((folder + "/" + name).c_str());
    rukht::sim::UploadOptions options;
    options.announce = rukht::sim::Announcement("BENCH", records);
    char record[256];
    for (int k = 0; k < records; ++k) {
        MakeRecord(k, record, sizeof record);
        options.records.push_back(record);
    }
    rukht::sim::Terminal terminal;
    std::string error;
    if (!terminal.Start(rukht::sim::UploadScenario(options), &error)) {
        std::fprintf(stderr, "terminal: %s\n", error.c_str());
        return 1;
    }
    RukHTSetPortDevice(1, terminal.DevicePath().c_str());
    ComSet line = {1, 1, 1, 1, 1, 1};
    XlsSet xls = {};
    xls.xls_type = 1;
    xls.spsheet = 1;
    xls.startrow = 1;

    double processorBefore = ProcessorSeconds();
    Clock::time_point start = Clock::now();
    int32_t result = RukHTUploadXls(folder.c_str(), name.c_str(), &line, nullptr, &xls);
    double seconds = std::chrono::duration<double>(Clock::now() - start).count();
    double processor = ProcessorSeconds() - processorBefore;
    terminal.WaitDone(10000);
    int32_t count = 0;
    RukHTStatusGet(nullptr, nullptr, &count, nullptr);
    if (result != 0 || count != records) {
        std::fprintf(stderr, "upload ended with %d after %d records\n", result, count);
        return 1;
    }
    double perSecond = records / seconds;
    std::printf("upload of %d records of 10 fields into a new workbook over a pseudo-terminal\n", records);
    std::printf("%8.3f s  %7.1f records/s  = %.3f of the 500/s ceiling\n", seconds, perSecond, perSecond / 500.0);
    std::printf("processor %.3f s (%.1f ms per 1,000 records, terminal included)  peak %.1f MB\n", processor,
                processor * 1000.0 / (records / 1000.0), PeakKilobytes(RUSAGE_SELF) / 1024.0);
    return 0;
}

}  // namespace

int main(int argc, char **argv) {
    std::string mode = argc > 1 ? argv[1] : "store";
    if (mode == "store") return StoreAlone(argc > 2 ? std::atoi(argv[2]) : 65535);
    if (mode == "line") return OverTheLine(argc > 2 ? std::atoi(argv[2]) : 10000);
    std::fprintf(stderr, "usage: %s line [RECORDS] | store [ROWS]\n", argv[0]);
    return 2;
}

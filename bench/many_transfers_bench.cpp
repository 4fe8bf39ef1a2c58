// Memory over many transfers in one process: batches of uploads of each kind (CSV file,
// workbook, database table), then of the three in turn, against the simulated terminal on a
// pseudo-terminal, with the resident memory after every batch. Memory that grows batch after
// batch is a leak or a cache without a bound; run it under valgrind's leak checker (or an
// AddressSanitizer build) to tell which.
//   build/bench_many_transfers [transfers-per-batch] [batches]        (100 5)
//   valgrind --leak-check=full build/bench_many_transfers 100 3
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <functional>
#include <string>

#include "RukHTCom.h"
#include "support/access_database.h"
#include "sim/upload_exchange.h"
#include "support/sim_port.h"

namespace sim = rukht::sim;

namespace {

long ResidentKiB() {
    std::ifstream statm("/proc/self/statm");
    long pages = 0, resident = 0;
    statm >> pages >> resident;
    return resident * 4;
}

// One upload of three records; false when it did not end normally.
bool Upload(const std::function<int32_t(const ComSet &)> &transfer) {
    sim::UploadOptions options;
    options.announce = "SOAK@3";
    options.records = {"A01,12", "B02,3", "C03,45"};
    rukht::testing::SimPort terminal(sim::UploadScenario(options));
    const ComSet line{1, 1, 1, 1, 1, 1};
    const int32_t result = transfer(line);
    terminal.WaitDone();
    if (result != 0) {
        char message[1024];
        RukHTStatusGet(message, nullptr, nullptr, nullptr);
        std::fprintf(stderr, "%s: %s\n", RukHTResultName(result), message);
    }
    return result == 0;
}

void Batches(const char *kind, int perBatch, int batches, const std::function<int32_t(const ComSet &)> &transfer) {
    const long before = ResidentKiB();
    for (int b = 1; b <= batches; ++b) {
        int failed = 0;
        for (int i = 0; i < perBatch; ++i) failed += Upload(transfer) ? 0 : 1;
        std::printf("%-9s batch %d: %d transfers (%d failed), resident %ld KiB (%+ld KiB)\n", kind, b, perBatch, failed,
                    ResidentKiB(), ResidentKiB() - before);
        std::fflush(stdout);
    }
}

}  // namespace

int main(int argc, char **argv) {
    const int perBatch = argc > 1 ? std::atoi(argv[1]) : 100;
    const int batches = argc > 2 ? std::atoi(argv[2]) : 5;
    rukht_test::AccessDatabase db;  // before any ODBC call: points the driver manager at it
    db.Sql("CREATE TABLE t (CODE TEXT, QTY INTEGER);");
    const std::string folder = db.folder();
    const CsvSet csv{1, 0, 2, 0, 1, 0, 1, 0};
    XlsSet xls{};
    xls.xls_type = 1;
    xls.spsheet = 1;
    xls.startrow = 1;
    MdbSet mdb{};
    mdb.mdb_type = 1;
    std::strcpy(mdb.tablename, "t");
    Batches("csv", perBatch, batches,
            [&](const ComSet &line) { return RukHTUploadCsv(folder.c_str(), "SOAK.CSV", &line, nullptr, &csv); });
    Batches("workbook", perBatch, batches,
            [&](const ComSet &line) { return RukHTUploadXls(folder.c_str(), "SOAK.xls", &line, nullptr, &xls); });
    const auto database = [&](const ComSet &line) {
        return RukHTUploadMdb("", db.path().c_str(), &line, nullptr, &mdb);
    };
    Batches("database", perBatch, batches, database);
    // The three kinds taken in turn, as a host serving mixed jobs would: a heap that one kind's
    // frees cannot serve the next kind's requests from shows here as growth.
    int turn = 0;
    Batches("mixed", perBatch, batches, [&](const ComSet &line) {
        switch (turn++ % 3) {
        case 0: return RukHTUploadCsv(folder.c_str(), "SOAK.CSV", &line, nullptr, &csv);
        case 1: return RukHTUploadXls(folder.c_str(), "SOAK.xls", &line, nullptr, &xls);
        default: return database(line);
        }
    });
    return 0;
}

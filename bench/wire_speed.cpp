// Transfers at wire speed: uploads and downloads of COUNT records of SIZE bytes for each store
// (CSV file, database file on disk, the same in write-ahead-log mode, workbook, and with --pg
// a table of a PostgreSQL server through a data source) against
// rukht-sim pacing its line as a serial wire (--baud RATE), beside the ideal PC (bench_ideal_pc:
// a C program that answers every line exactly 2 ms after its last byte and does nothing else)
// on the same kind of line, in the same run. Each upload fills the file that the download at the same rate then sends back.
//
//   build/bench_wire_speed [--pg] [--only STORE,...] [--rate RATE] [COUNT] [SIZE] [FOLDER]
//                                                         (2000 60, a new folder under /tmp)
// --pg starts the tests' throw-away PostgreSQL server (tests/support/pg_server.sh: a Unix
// socket, fsync off) for the store "PostgreSQL"; --only runs the stores named (the ideal PC
// always); --rate one rate instead of 115200 and 38400.
//
// The wire limit for records of SIZE bytes: a record's frame is SIZE + 6 bytes ("^", the
// sequence digit, the text, "*", two checksum digits, CR) and its answer "ACK" CR 4 bytes, 10
// bits a byte, and the line keeps 2 ms quiet before each write, so
//     limit = 1 / ((SIZE + 6 + 4) * 10 / RATE + 0.002) records/s
// (123.8/s at 115200 and 49.4/s at 38400 for 60 bytes).
//
// Records per second are taken over the record phase (the first record's progress report to
// the last one's; for the ideal PC the first record's line end to the last one's), so that
// opening the line and the file does not count. Per record (medians): "wire" the computed wire
// time of the frame and its answer, (SIZE + 10) * 10 / RATE; "answer" what a write to the end
// of the answer to it took beyond that wire time (upload: the "ACK" to the end of the next
// record; the pseudo-terminal's and the terminal's wake-ups); "gap" the end of a received line
// to the next write; "store" the library's work on the record, median and mean (upload: the
// record's end to its progress report, after the store; download: the progress report to the
// clearing read before the next frame, reading the next record included). A store shorter
// than the gap costs nothing: the gap is counted from the line's last byte.
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <functional>
#include <string>
#include <vector>

#include "RukHTCom.h"
#include "bench_pg_server.h"
#include "platform/clock.h"
#include "platform/serial_port.h"

namespace {

BenchServer g_server;
bool g_pg = false;
std::string g_only;  // comma-separated store names; empty: all

bool Selected(const char *store) {
    return g_only.empty() || ("," + g_only + ",").find(std::string(",") + store + ",") != std::string::npos;
}

long g_count = 2000;
long g_size = 60;
std::string g_folder;

// ---- What crossed the line, as the library saw it ------------------------------------------

enum class Kind : char { LineEnd, EmptyRead, Write, Progress };

struct Event {
    uint64_t at;
    Kind kind;
    char first;       // first byte of the line or the write
    uint32_t length;  // bytes of the line (its CR included) or of the write
};

std::vector<Event> g_events;
char g_partialFirst;       // first byte of the received line not ended yet
uint32_t g_partialLength;  // its bytes so far

const rukht::SerialBackend &Real() { return rukht::PlatformSerial(); }

bool RecordingRead(rukht::SerialDevice *d, void *buffer, size_t capacity, size_t *got) {
    const bool ok = Real().read(d, buffer, capacity, got);
    const uint64_t at = rukht::MonotonicMicros();
    if (!ok) return ok;
    if (*got == 0) g_events.push_back({at, Kind::EmptyRead, 0, 0});
    const char *bytes = static_cast<const char *>(buffer);
    for (size_t i = 0; i < *got; ++i) {
        if (g_partialLength++ == 0) g_partialFirst = bytes[i];
        if (bytes[i] != '\r') continue;
        g_events.push_back({at, Kind::LineEnd, g_partialFirst, g_partialLength});
        g_partialLength = 0;
    }
    return ok;
}

bool RecordingWrite(rukht::SerialDevice *d, const void *data, size_t length) {
    g_events.push_back({rukht::MonotonicMicros(), Kind::Write, length ? *static_cast<const char *>(data) : '\0',
                        static_cast<uint32_t>(length)});
    return Real().write(d, data, length);
}

rukht::SerialBackend g_recording;

void RUKHT_CDECL OnProgress(const char *, int32_t, int32_t, int32_t) {
    g_events.push_back({rukht::MonotonicMicros(), Kind::Progress, 0, 0});
}

// ---- Figures -------------------------------------------------------------------------------

struct Figures {
    bool ok = false;
    double perSecond = 0;
    double frameBytes = 0;  // median bytes of a record's frame
    double lineUs = 0, gapUs = 0, storeUs = -1;
    double storeMeanUs = -1;  // the mean: a store with a long tail (disk syncs) shows here
};

double Mean(const std::vector<double> &values) {
    double sum = 0;
    for (double v : values) sum += v;
    return values.empty() ? 0 : sum / values.size();
}

double Median(std::vector<double> values) {
    if (values.empty()) return 0;
    std::sort(values.begin(), values.end());
    return values[values.size() / 2];
}

// The wire time of a record's frame of `frameBytes` and its 4-byte answer, 10 bits a byte.
double WireMicros(long rate, double frameBytes) { return (frameBytes + 4) * 10.0 * 1e6 / rate; }

// The wire limit for frames of `frameBytes` and a 4-byte answer.
double Limit(long rate, double frameBytes) { return 1.0 / (WireMicros(rate, frameBytes) / 1e6 + 0.002); }

// Upload: record end (a line starting "^" other than the file name) -> progress -> "ACK".
Figures UploadFigures() {
    Figures f;
    std::vector<uint64_t> ends, progress, acks;
    std::vector<double> frames;
    bool seenName = false;
    for (size_t i = 0; i < g_events.size(); ++i) {
        const Event &e = g_events[i];
        if (e.kind == Kind::LineEnd && e.first == '^') {
            if (!seenName) {
                seenName = true;  // the file name frame comes first
                continue;
            }
            ends.push_back(e.at);
            frames.push_back(e.length);
        } else if (e.kind == Kind::Progress && !ends.empty() && progress.size() < ends.size()) {
            progress.push_back(e.at);
        } else if (e.kind == Kind::Write && e.first == 'A' && !ends.empty() && acks.size() < ends.size()) {
            acks.push_back(e.at);
        }
    }
    const size_t n = std::min({ends.size(), progress.size(), acks.size()});
    if (n < 3) return f;
    std::vector<double> line, gap, store;
    for (size_t k = 1; k + 1 < n; ++k) {
        line.push_back(static_cast<double>(ends[k + 1] - acks[k]));
        gap.push_back(static_cast<double>(acks[k] - ends[k]));
        store.push_back(static_cast<double>(progress[k] - ends[k]));
    }
    f.ok = true;
    f.perSecond = (n - 1) / ((progress[n - 1] - progress[0]) / 1e6);
    f.frameBytes = Median(frames);
    f.lineUs = Median(line);
    f.gapUs = Median(gap);
    f.storeUs = Median(store);
    f.storeMeanUs = Mean(store);
    return f;
}

// Download: frame write -> "ACK" end -> progress -> the next record read from the store ->
// the clearing read before the next frame -> frame write.
Figures DownloadFigures() {
    Figures f;
    std::vector<uint64_t> writes, acks, progress, cleared;
    std::vector<double> frames;
    for (const Event &e : g_events) {
        if (e.kind == Kind::Write && e.first == '^') {
            writes.push_back(e.at);
            frames.push_back(e.length);
        } else if (e.kind == Kind::LineEnd && e.first == 'A' && acks.size() < writes.size()) {
            acks.push_back(e.at);
        } else if (e.kind == Kind::Progress && !writes.empty() && progress.size() < acks.size()) {
            progress.push_back(e.at);
        } else if (e.kind == Kind::EmptyRead && cleared.size() < progress.size()) {
            cleared.push_back(e.at);
        }
    }
    const size_t n = std::min({writes.size(), acks.size(), progress.size(), cleared.size()});
    if (n < 3) return f;
    std::vector<double> line, gap, store;
    for (size_t k = 1; k + 1 < n; ++k) {
        line.push_back(static_cast<double>(acks[k] - writes[k]));
        gap.push_back(static_cast<double>(writes[k + 1] - acks[k]));
        store.push_back(static_cast<double>(cleared[k] - progress[k]));
    }
    f.ok = true;
    f.perSecond = (n - 1) / ((progress[n - 1] - progress[0]) / 1e6);
    f.frameBytes = Median(frames);
    f.lineUs = Median(line);
    f.gapUs = Median(gap);
    f.storeUs = Median(store);
    f.storeMeanUs = Mean(store);
    return f;
}

// ---- Running ---------------------------------------------------------------------------------

std::string Beside(const char *name) {
    char self[4096];
    const ssize_t n = readlink("/proc/self/exe", self, sizeof self - 1);
    self[n > 0 ? n : 0] = '\0';
    std::string path = self;
    return path.substr(0, path.rfind('/') + 1) + name;
}

// The transcript of the latest terminal, for a failed transfer's report.
std::string TranscriptPath() { return g_folder + "/transcript.txt"; }

// What the line carried last before a failure.
void ReportTranscriptTail() { std::system(("tail -n 6 '" + TranscriptPath() + "' >&2").c_str()); }

// Starts rukht-sim paced at `rate` with the scenario; *device gets its pseudo-terminal.
FILE *StartTerminal(long rate, const std::string &scenario, std::string *device) {
    const std::string command = Beside("rukht-sim") + " --linger 0 --baud " + std::to_string(rate) + " --transcript '" +
                                TranscriptPath() + "' --scenario " + scenario;
    FILE *sim = popen(command.c_str(), "r");
    char line[512] = "";
    if (sim == nullptr || std::fgets(line, sizeof line, sim) == nullptr) return nullptr;
    *device = line;
    device->erase(device->find_last_not_of("\r\n") + 1);
    return sim;
}

std::string UploadScenario() {
    return "upload=name=BENCH,size=" + std::to_string(g_size) + ",count=" + std::to_string(g_count);
}

Figures RunIdeal(long rate, bool upload) {
    Figures f;
    std::string device;
    FILE *sim = StartTerminal(rate, upload ? UploadScenario() : "download", &device);
    if (sim == nullptr) return f;
    const std::string command = Beside("bench_ideal_pc") + (upload ? " upload " : " download ") + device + " " +
                                std::to_string(rate) + " " + std::to_string(g_count) + " " + std::to_string(g_size);
    FILE *pc = popen(command.c_str(), "r");
    char out[512] = "";
    long records = 0;
    double seconds = 0, perSecond = 0, gap = 0, line = 0;
    if (pc && std::fgets(out, sizeof out, pc) &&
        std::sscanf(out, "%ld records, %lf s, %lf records/s, gap %lf us, line %lf us", &records, &seconds, &perSecond,
                    &gap, &line) == 5) {
        f.ok = records == g_count;
        f.perSecond = perSecond;
        f.frameBytes = static_cast<double>(g_size + 6);
        f.gapUs = gap;
        f.lineUs = line;
    }
    if (pc) pclose(pc);
    pclose(sim);
    if (!f.ok) ReportTranscriptTail();
    return f;
}

Figures RunLibrary(long rate, bool upload, const std::function<int32_t(const ComSet &)> &transfer) {
    std::string device;
    FILE *sim = StartTerminal(rate, upload ? UploadScenario() : "download", &device);
    if (sim == nullptr) return {};
    RukHTSetPortDevice(1, device.c_str());
    const ComSet line{1, rate == 38400 ? 2 : 1, 1, 1, 1, 1};
    g_events.clear();
    g_events.reserve(static_cast<size_t>(g_count) * 8 + 64);
    g_partialLength = 0;
    rukht::SetSerialBackendForTesting(&g_recording);
    RukHTSetProgressCallback(OnProgress);
    const int32_t result = transfer(line);
    RukHTSetProgressCallback(nullptr);
    rukht::SetSerialBackendForTesting(nullptr);
    pclose(sim);
    if (result != 0) {
        std::fprintf(stderr, "transfer failed: %s\n", RukHTResultName(result));
        ReportTranscriptTail();
        return {};
    }
    return upload ? UploadFigures() : DownloadFigures();
}

// The share of the wire limit, and that share against the ideal PC's (records/s against its
// records/s when the frames are as long).
void Print(long rate, const char *direction, const char *who, const Figures &f, const Figures &ideal) {
    if (!f.ok) {
        std::printf("%6ld  %-8s %-9s failed\n", rate, direction, who);
        return;
    }
    char store[32] = "";
    if (f.storeUs >= 0) std::snprintf(store, sizeof store, "%6.0f %6.0f", f.storeUs, f.storeMeanUs);
    const double share = f.perSecond / Limit(rate, f.frameBytes);
    const double idealShare = ideal.ok ? ideal.perSecond / Limit(rate, ideal.frameBytes) : 0;
    const double wireUs = WireMicros(rate, f.frameBytes);
    std::printf("%6ld  %-8s %-9s %5.0f %8.2f %8.2f  %6.3f  %6.3f  %7.0f %7.0f %7.0f %s\n", rate, direction, who,
                f.frameBytes, Limit(rate, f.frameBytes), f.perSecond, share, idealShare > 0 ? share / idealShare : 0.0,
                wireUs, f.lineUs - wireUs, f.gapUs, store);
    std::fflush(stdout);
}

// A fresh database file with the table. `journal` "wal" puts it in SQLite's write-ahead-log
// mode, where a commit under the ODBC driver's default (synchronous NORMAL) writes the log
// without waiting for the disk: a committed record survives the program's crash but not a
// power cut before the next checkpoint. "delete" is SQLite's default rollback journal, whose
// every commit waits for the disk.
bool PrepareDatabase(const std::string &name, const char *journal) {
    std::ofstream(g_folder + "/odbcinst.ini") << "[Microsoft Access Driver (*.mdb)]\n"
                                              << "Driver = /usr/lib/x86_64-linux-gnu/odbc/libsqlite3odbc.so\n"
                                              << (g_pg ? g_server.DriverLines() : std::string());
    setenv("ODBCSYSINI", g_folder.c_str(), 1);
    const std::string path = g_folder + "/" + name;
    std::system(("rm -f '" + path + "' '" + path + "-wal' '" + path + "-shm'").c_str());
    return std::system(("sqlite3 '" + path + "' 'PRAGMA journal_mode=" + journal +
                        "; CREATE TABLE t (C1 TEXT, C2 TEXT);' >/dev/null")
                           .c_str()) == 0;
}

void RunRate(long rate) {
    const std::string f = g_folder;
    const std::string csvPath = f + "/BENCH.CSV", xlsPath = f + "/BENCH.xls";
    const CsvSet csv{1, 0, 2, 0, 1, 0, 1, 0};
    XlsSet xls = {};
    xls.xls_type = 1;
    xls.spsheet = 1;
    xls.startrow = 1;
    MdbSet mdb = {};
    mdb.mdb_type = 1;
    std::strcpy(mdb.tablename, "t");
    if (!PrepareDatabase("BENCH.MDB", "delete") || !PrepareDatabase("BENCHWAL.MDB", "wal"))
        std::fprintf(stderr, "cannot create the database files in %s\n", f.c_str());
    // The server's table, through the data source with the login in the settings.
    MdbSet pg = mdb;
    if (g_pg) {
        std::strcpy(pg.dsn, "RukhtPg");
        std::strcpy(pg.uid, "rukht");
        std::snprintf(pg.pwd, sizeof pg.pwd, "%s", g_server.password().c_str());
        const std::string sql = g_server.state() + "/psql.sql";
        std::ofstream(sql)
            << "SET client_min_messages TO warning; DROP TABLE IF EXISTS t; CREATE TABLE t (c1 TEXT, c2 TEXT);\n";
        std::ifstream in(g_server.state() + "/server");
        std::string socket, bin;
        for (std::string line; std::getline(in, line);) {
            if (line.compare(0, 7, "socket=") == 0) socket = line.substr(7);
            if (line.compare(0, 4, "bin=") == 0) bin = line.substr(4);
        }
        if (std::system(("PGPASSWORD='" + g_server.password() + "' '" + bin + "/psql' -X -q -h '" + socket +
                         "' -U rukht -d rukht -f '" + sql + "' >/dev/null")
                            .c_str()) != 0)
            std::fprintf(stderr, "cannot create the server's table\n");
    }
    std::remove(csvPath.c_str());
    std::remove(xlsPath.c_str());

    // The workbook download sends every one of the 30 columns unless an item table says
    // otherwise: the table keeps its records to the two items uploaded.
    EditTbl twoItems = {};
    twoItems.nametype = 1;
    twoItems.out_itno[0] = 1;
    twoItems.out_itno[1] = 2;

    const Figures idealUp = RunIdeal(rate, true);
    Print(rate, "upload", "ideal PC", idealUp, idealUp);
    const struct {
        const char *name;
        std::function<int32_t(const ComSet &)> up, down;
    } stores[] = {
        {"CSV", [&](const ComSet &l) { return RukHTUploadCsv(f.c_str(), "BENCH.CSV", &l, nullptr, &csv); },
         [&](const ComSet &l) { return RukHTDownloadCsv("BENCH", f.c_str(), "BENCH.CSV", &l, nullptr, &csv); }},
        {"database", [&](const ComSet &l) { return RukHTUploadMdb(f.c_str(), "BENCH.MDB", &l, nullptr, &mdb); },
         [&](const ComSet &l) { return RukHTDownloadMdb("BENCH", f.c_str(), "BENCH.MDB", &l, nullptr, &mdb); }},
        {"db (WAL)", [&](const ComSet &l) { return RukHTUploadMdb(f.c_str(), "BENCHWAL.MDB", &l, nullptr, &mdb); },
         [&](const ComSet &l) { return RukHTDownloadMdb("BENCH", f.c_str(), "BENCHWAL.MDB", &l, nullptr, &mdb); }},
        {"workbook", [&](const ComSet &l) { return RukHTUploadXls(f.c_str(), "BENCH.xls", &l, nullptr, &xls); },
         [&](const ComSet &l) { return RukHTDownloadXls("BENCH", f.c_str(), "BENCH.xls", &l, &twoItems, &xls); }},
        {"PostgreSQL", [&](const ComSet &l) { return RukHTUploadMdb("", "", &l, nullptr, &pg); },
         [&](const ComSet &l) { return RukHTDownloadMdb("BENCH", "", "", &l, nullptr, &pg); }},
    };
    auto wanted = [](const char *name) { return Selected(name) && (g_pg || std::strcmp(name, "PostgreSQL") != 0); };
    for (const auto &s : stores)
        if (wanted(s.name)) Print(rate, "upload", s.name, RunLibrary(rate, true, s.up), idealUp);
    const Figures idealDown = RunIdeal(rate, false);
    Print(rate, "download", "ideal PC", idealDown, idealDown);
    for (const auto &s : stores)
        if (wanted(s.name)) Print(rate, "download", s.name, RunLibrary(rate, false, s.down), idealDown);
}

}  // namespace

int main(int argc, char **argv) {
    std::vector<long> rates = {115200L, 38400L};
    int first = 1;
    for (; first < argc && std::strncmp(argv[first], "--", 2) == 0; ++first) {
        if (std::strcmp(argv[first], "--pg") == 0) g_pg = true;
        else if (std::strcmp(argv[first], "--only") == 0 && first + 1 < argc) g_only = argv[++first];
        else if (std::strcmp(argv[first], "--rate") == 0 && first + 1 < argc) rates = {std::atol(argv[++first])};
    }
    argc -= first - 1;
    argv += first - 1;
    g_count = argc > 1 ? std::atol(argv[1]) : 2000;
    g_size = argc > 2 ? std::atol(argv[2]) : 60;
    if (argc > 3) {
        g_folder = argv[3];
        mkdir(g_folder.c_str(), 0700);
    } else {
        char pattern[] = "/tmp/rukht-wire-XXXXXX";
        g_folder = mkdtemp(pattern);
    }
    if (g_pg && !g_server.Start(g_folder)) return 1;
    g_recording = rukht::PlatformSerial();
    g_recording.read = RecordingRead;
    g_recording.write = RecordingWrite;

    std::printf("%ld records of %ld bytes, files in %s\n", g_count, g_size, g_folder.c_str());
    std::printf(
        "limit = 1 / ((frame + 4) * 10 / rate + 0.002), frame = %ld + 6 bytes: %.2f/s at 115200, "
        "%.2f/s at 38400\n",
        g_size, Limit(115200, g_size + 6.0), Limit(38400, g_size + 6.0));
    std::printf(
        "  rate  direction store  frame    limit    rec/s  /limit  /ideal  wire us answer  gap us  store us (median, mean)\n");
    for (long rate : rates) RunRate(rate);
    g_server.Stop();
    if (argc <= 3) std::system(("rm -rf '" + g_folder + "'").c_str());
    return 0;
}

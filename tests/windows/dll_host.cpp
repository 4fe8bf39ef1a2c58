// A small Windows host of RukHTCom.dll, as a host program uses it: it loads the DLL with
// LoadLibraryA (or, given its full path, LoadLibraryW), finds the functions with GetProcAddress
// and calls them with the standard calling convention. Its arguments are read as the system
// gives them in UTF-16 and handed to the DLL in code page 932, as a Japanese host holds its
// texts, whatever the system's ANSI code page. The Wine tests (wine_transfers.sh) run one
// command of it at a time against the simulated terminal and look at the files and tables it
// leaves.
//
//   dll_host [--port N] [--library PATH] COMMAND ARGUMENTS
//                                        (COM1 and RukHTCom.dll by name unless told)
//   dll_host exports DLL LIST            every name of the export list LIST, and nothing else,
//                                        at its ordinal (the same address by name and ordinal)
//   dll_host upload-csv FOLDER FILE      the terminal's file on COM1 into a CSV file
//   dll_host download-csv FILE           a CSV file to the terminal on COM1
//   dll_host upload-xls FOLDER FILE      into an Excel 97 workbook through XlsCrt2.DLL
//   dll_host upload-mdb DATABASE TABLE   into a table through the ODBC driver manager
//   dll_host settings FILE               a settings file written and read back, password too
//   dll_host download-hex FOLDER FILE    a .HEX program installed through HUDUTY.dll, with
//                                        progress from the thread timer
//   dll_host serial                      the raw serial functions on a direct line
//   dll_host run-setting FILE            a settings record's CSV upload into FILE through
//                                        RukHTRunComSetting, with a __cdecl progress callback
//   dll_host run-job FILE                a job checked (RukHTCheckJob) and run into FILE
//                                        (RukHTRunJob), its report read back
//
// Every command prints the result and the last status message, and exits 0 when the call
// returned 0 (for exports: when every check held).
#include <windows.h>
#include <shellapi.h>

#include <cstdio>
#include <cstring>
#include <fstream>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "RukHTCom.h"

namespace {

HMODULE g_library = nullptr;
std::wstring g_libraryPath;  // empty: by name

HMODULE Library() {
    if (g_library == nullptr)
        g_library = g_libraryPath.empty() ? LoadLibraryA("RukHTCom.dll") : LoadLibraryW(g_libraryPath.c_str());
    if (g_library == nullptr) {
        std::fprintf(stderr, "loading RukHTCom.dll failed: %lu\n", GetLastError());
        std::exit(2);
    }
    return g_library;
}

// The program's arguments in code page 932 (the first is the program itself).
std::vector<std::string> Arguments(std::vector<std::wstring> *wide) {
    int count = 0;
    LPWSTR *arguments = CommandLineToArgvW(GetCommandLineW(), &count);
    std::vector<std::string> cp932;
    for (int i = 0; i < count; ++i) {
        wide->push_back(arguments[i]);
        const int n = WideCharToMultiByte(932, 0, arguments[i], -1, nullptr, 0, nullptr, nullptr);
        std::string text(n > 0 ? static_cast<size_t>(n) : 1, '\0');
        if (n > 0) WideCharToMultiByte(932, 0, arguments[i], -1, &text[0], n, nullptr, nullptr);
        text.resize(std::strlen(text.c_str()));
        cp932.push_back(text);
    }
    LocalFree(arguments);
    return cp932;
}

template <typename F>
F Function(const char *name) {
    auto f = reinterpret_cast<F>(reinterpret_cast<void *>(GetProcAddress(Library(), name)));
    if (f == nullptr) {
        std::fprintf(stderr, "no export %s\n", name);
        std::exit(2);
    }
    return f;
}

// ---- exports --------------------------------------------------------------------------------

// Names and ordinals (0 for none) of an export list: "Name @N", "Name = Internal" or "Name".
std::map<std::string, int> ReadExportList(const char *path) {
    std::map<std::string, int> names;
    std::ifstream in(path);
    std::string line;
    bool inExports = false;
    while (std::getline(in, line)) {
        if (!line.empty() && line.back() == '\r') line.pop_back();
        std::istringstream words(line);
        std::string first;
        if (!(words >> first) || first[0] == ';') continue;
        if (first == "EXPORTS") {
            inExports = true;
            continue;
        }
        if (!inExports || line[0] != ' ') continue;
        int ordinal = 0;
        std::string word;
        while (words >> word)
            if (word[0] == '@') ordinal = std::atoi(word.c_str() + 1);
        names[first] = ordinal;
    }
    return names;
}

// The names in the loaded module's export directory, with their ordinals.
std::map<std::string, int> ExportedNames(HMODULE module) {
    std::map<std::string, int> names;
    const auto *base = reinterpret_cast<const unsigned char *>(module);
    const auto *dos = reinterpret_cast<const IMAGE_DOS_HEADER *>(base);
    const auto *nt = reinterpret_cast<const IMAGE_NT_HEADERS *>(base + dos->e_lfanew);
    const IMAGE_DATA_DIRECTORY &entry = nt->OptionalHeader.DataDirectory[IMAGE_DIRECTORY_ENTRY_EXPORT];
    if (entry.VirtualAddress == 0) return names;
    const auto *dir = reinterpret_cast<const IMAGE_EXPORT_DIRECTORY *>(base + entry.VirtualAddress);
    const auto *nameRvas = reinterpret_cast<const DWORD *>(base + dir->AddressOfNames);
    const auto *ordinals = reinterpret_cast<const WORD *>(base + dir->AddressOfNameOrdinals);
    for (DWORD i = 0; i < dir->NumberOfNames; ++i)
        names[reinterpret_cast<const char *>(base + nameRvas[i])] = static_cast<int>(dir->Base + ordinals[i]);
    return names;
}

int CheckExports(const char *dll, const char *list) {
    HMODULE module = LoadLibraryA(dll);
    if (module == nullptr) {
        std::printf("LoadLibraryA(%s) failed: %lu\n", dll, GetLastError());
        return 1;
    }
    const std::map<std::string, int> wanted = ReadExportList(list);
    const std::map<std::string, int> exported = ExportedNames(module);
    int faults = 0;
    if (wanted.empty()) {
        std::printf("no names in %s\n", list);
        ++faults;
    }
    for (const auto &[name, ordinal] : wanted) {
        FARPROC byName = GetProcAddress(module, name.c_str());
        if (byName == nullptr) {
            std::printf("%s: not found by name\n", name.c_str());
            ++faults;
            continue;
        }
        if (ordinal == 0) continue;
        FARPROC byOrdinal = GetProcAddress(module, MAKEINTRESOURCEA(ordinal));
        auto found = exported.find(name);
        if (byOrdinal != byName || found == exported.end() || found->second != ordinal) {
            std::printf("%s: not the same function at ordinal %d\n", name.c_str(), ordinal);
            ++faults;
        }
    }
    for (const auto &[name, ordinal] : exported) {
        if (wanted.count(name) == 0) {
            std::printf("%s (ordinal %d): exported but not in the list\n", name.c_str(), ordinal);
            ++faults;
        }
    }
    std::printf("%s: %zu names checked, %d faults\n", dll, wanted.size(), faults);
    FreeLibrary(module);
    return faults == 0 ? 0 : 1;
}

// ---- transfers ------------------------------------------------------------------------------

using StatusGetFn = int32_t(RUKHT_CALL *)(char *, int32_t *, int32_t *, int32_t *);

int Report(const char *what, int32_t result) {
    char message[1024] = "";
    int32_t status = 0, count = 0, total = 0;
    Function<StatusGetFn>("RukHTStatusGet")(message, &status, &count, &total);
    std::printf("%s: result %ld, count %ld, message \"%s\"\n", what, static_cast<long>(result),
                static_cast<long>(count), message);
    return result == 0 ? 0 : 1;
}

// COM1 (or the port of --port), 115200, direct line, VOL, checksum type 1, dedicated frames.
ComSet kLine = {1, 1, 1, 1, 1, 1};
// No title row, overwrite, comma, double quote.
const CsvSet kCsv = {1, 0, 2, 0, 1, 0, 1, 0};

int UploadCsv(const char *folder, const char *file) {
    using Fn = int32_t(RUKHT_CALL *)(const char *, const char *, const ComSet *, const EditTbl *, const CsvSet *);
    return Report("upload-csv", Function<Fn>("RukHTUploadCsv")(folder, file, &kLine, nullptr, &kCsv));
}

int DownloadCsv(const char *file) {
    using Fn = int32_t(RUKHT_CALL *)(const char *, const char *, const char *, const ComSet *, const EditTbl *,
                                     const CsvSet *);
    return Report("download-csv", Function<Fn>("RukHTDownloadCsv")("", "", file, &kLine, nullptr, &kCsv));
}

int UploadXls(const char *folder, const char *file) {
    using Fn = int32_t(RUKHT_CALL *)(const char *, const char *, const ComSet *, const EditTbl *, const XlsSet *);
    XlsSet xls{};
    xls.xls_type = 1;  // Excel 97/2000, no template, one sheet, data from row 1
    xls.spsheet = 1;
    xls.shselect = 1;
    xls.shselectitem = 1;
    xls.titlerow = 0;
    xls.startrow = 1;
    return Report("upload-xls", Function<Fn>("RukHTUploadXls")(folder, file, &kLine, nullptr, &xls));
}

int UploadMdb(const char *database, const char *table) {
    using Fn = int32_t(RUKHT_CALL *)(const char *, const char *, const ComSet *, const EditTbl *, const MdbSet *);
    MdbSet mdb{};
    mdb.mdb_type = 1;
    std::snprintf(mdb.tablename, sizeof mdb.tablename, "%s", table);
    return Report("upload-mdb", Function<Fn>("RukHTUploadMdb")("", database, &kLine, nullptr, &mdb));
}

// Progress messages of the install: only the 500 ms thread timer (SetTimer, its WM_TIMER
// dispatched by the pump the installer calls) posts them.
int g_installTicks = 0;
void RUKHT_CDECL CountInstallTicks(const char *message, int32_t, int32_t, int32_t) {
    static const char kProgress[] = "プログラム ";
    if (message && std::strncmp(message, kProgress, sizeof kProgress - 1) == 0) ++g_installTicks;
}

// The terminal's answers come late enough for the install to outlast the timer's period
// whatever the machine's speed (wine_transfers.sh), so the timer must have ticked.
int DownloadHex(const char *folder, const char *file) {
    using Fn = int32_t(RUKHT_CALL *)(const char *, const char *, const char *, const ComSet *);
    using SetCallbackFn = void(RUKHT_CALL *)(ProgressCallback);
    Function<SetCallbackFn>("RukHTSetProgressCallback")(CountInstallTicks);
    const int32_t result = Function<Fn>("RukHTDownloadProgHex")("HT01ABCD", folder, file, &kLine);
    Function<SetCallbackFn>("RukHTSetProgressCallback")(nullptr);
    std::printf("download-hex: %d progress ticks\n", g_installTicks);
    return Report("download-hex", result) == 0 && g_installTicks > 0 ? 0 : 1;
}

int SettingsRoundTrip(const char *file) {
    using EnableFn = ComSetting *(RUKHT_CALL *)(ComSetting *);
    using PutFn = int32_t(RUKHT_CALL *)(const char *, const ComSetting *);
    using GetFn = int32_t(RUKHT_CALL *)(const char *, ComSetting *);
    static ComSetting written, read;
    Function<EnableFn>("RukHTComSetEnable")(&written);
    std::snprintf(written.filename, sizeof written.filename, "%s", "表ソ能.CSV");
    std::snprintf(written.mdb.pwd, sizeof written.mdb.pwd, "%s", "pass;word\\表");
    int32_t put = Function<PutFn>("RukHTComSettingPut")(file, &written);
    int32_t got = Function<GetFn>("RukHTComSettingGet")(file, &read);
    std::printf("settings: put %ld, get %ld, filename \"%s\", password %s\n", static_cast<long>(put),
                static_cast<long>(got), read.filename,
                std::strcmp(read.mdb.pwd, written.mdb.pwd) == 0 ? "recovered" : "LOST");
    const bool same = std::strcmp(read.filename, written.filename) == 0 &&
                      std::strcmp(read.mdb.pwd, written.mdb.pwd) == 0;
    return put == 0 && got == 0 && same ? 0 : 1;
}

// The callback a host hands to the configured run: __cdecl, unlike the exports.
int g_progressCalls = 0;
int32_t g_lastCount = 0;
void RUKHT_CDECL CountProgress(const char *, int32_t, int32_t count, int32_t) {
    ++g_progressCalls;
    g_lastCount = count;
}

int RunSetting(const char *file) {
    using EnableFn = ComSetting *(RUKHT_CALL *)(ComSetting *);
    using RunFn = int32_t(RUKHT_CALL *)(const ComSetting *, ProgressCallback);
    using UploadFn = int32_t(RUKHT_CALL *)(const char *, const char *, const ComSet *, const EditTbl *, const CsvSet *);
    static ComSetting job, before;
    Function<EnableFn>("RukHTComSetEnable")(&job);
    job.direct = 1;  // upload into a CSV file that it replaces, items as the terminal sends them
    job.filetype = 16;
    job.foldfile = 1;
    job.itemedit = 2;
    job.csv.openmode = 2;
    job.comset.mode = 1;
    job.comset.port = kLine.port;
    std::snprintf(job.filename, sizeof job.filename, "%s", file);
    before = job;
    const int32_t result = Function<RunFn>("RukHTRunComSetting")(&job, CountProgress);
    const bool kept = std::memcmp(&job, &before, sizeof job) == 0;
    const int calls = g_progressCalls;
    const int32_t count = g_lastCount;
    // The callback was for that call only: a transfer refused afterwards (no CsvSet) posts its
    // message without it.
    Function<UploadFn>("RukHTUploadCsv")("", file, &kLine, nullptr, nullptr);
    const bool left = g_progressCalls != calls;
    std::printf("run-setting: %d progress calls, last count %ld, record %s, callback %s\n", calls,
                static_cast<long>(count), kept ? "unchanged" : "WRITTEN", left ? "LEFT" : "removed");
    const bool held = result == 0 && calls > 0 && count == 3 && kept && !left;
    std::printf("run-setting: result %ld\n", static_cast<long>(result));
    return held ? 0 : 1;
}

// A job whose record names a file nowhere: its check fails on that folder, without the line;
// with FILE in its place the check passes and the run's report names the terminal's file and
// its records, as the header lays the report out.
int RunJob(const char *file) {
    using EnableFn = ComSetting *(RUKHT_CALL *)(ComSetting *);
    using JobFn = int32_t(RUKHT_CALL *)(const ComSetting *, const char *, RukHTJobReport *);
    static ComSetting job;
    Function<EnableFn>("RukHTComSetEnable")(&job);
    job.direct = 1;
    job.filetype = 16;
    job.foldfile = 1;
    job.itemedit = 2;
    job.csv.openmode = 2;
    job.comset.mode = 1;
    job.comset.port = kLine.port;
    std::snprintf(job.filename, sizeof job.filename, "%s", "Z:\\nonexistent\\rukht\\OUT.CSV");
    const auto check = Function<JobFn>("RukHTCheckJob");
    RukHTJobReport report{};
    report.size = sizeof report;
    const int32_t nowhere = check(&job, nullptr, &report);
    std::printf("run-job: check of the record's own file: %ld %s\n", static_cast<long>(nowhere), report.message);
    const int32_t checked = check(&job, file, &report);
    std::printf("run-job: check with FILE: %ld\n", static_cast<long>(checked));
    const int32_t result = Function<JobFn>("RukHTRunJob")(&job, file, &report);
    std::printf("run-job: result %ld, report: result %ld, %ld of %ld records, announced %ld \"%s\"\n",
                static_cast<long>(result), static_cast<long>(report.result), static_cast<long>(report.records),
                static_cast<long>(report.total), static_cast<long>(report.announced), report.name);
    const bool held = nowhere == HTE_FILE && std::strcmp(report.message, "ファイル受信 : 正常終了") == 0 &&
                      checked == 0 && result == 0 && report.result == 0 && report.records == 3 && report.total == 3 &&
                      report.announced == 1 && std::strcmp(report.name, "STOCK") == 0;
    return held ? 0 : 1;
}

// ---- raw serial access -------------------------------------------------------------------

int g_portNumber = 1;

// Checks one expectation of the raw serial functions, counting the faults.
int g_serialFaults = 0;
void Expect(bool held, const char *what) {
    std::printf("serial: %s: %s\n", what, held ? "ok" : "FAULT");
    if (!held) ++g_serialFaults;
}

// The raw serial functions on the port (a direct line) against a terminal that answers "ENQ"
// with "ACK" and then waits for "XYZ" and stays silent.
int RawSerial() {
    using OpenFn = RukPortHandle(RUKHT_CALL *)(int16_t, int32_t, int16_t);
    using HandleFn = int32_t(RUKHT_CALL *)(RukPortHandle);
    using WriteFn = int32_t(RUKHT_CALL *)(RukPortHandle, const char *);
    using WriteExFn = int32_t(RUKHT_CALL *)(RukPortHandle, const void *, int16_t);
    using ReadFn = int32_t(RUKHT_CALL *)(RukPortHandle, char *, int16_t);
    const auto open = Function<OpenFn>("RukOpenCom");
    const auto close = Function<HandleFn>("RukCloseCom");
    const auto clear = Function<HandleFn>("RukClearCom");
    const auto read = Function<ReadFn>("RukReadCom");
    char out[256] = "left over";

    Expect(open(0, 38400, 0) == nullptr && open(9, 38400, 0) == nullptr, "ports 0 and 9 refused");
    Expect(read(nullptr, out, 13) == -9 && out[0] == '\0', "no port: -9 and an empty line");
    Expect(close(nullptr) == 0 && clear(nullptr) == 0, "no port: nothing to close or clear");

    RukPortHandle port = open(static_cast<int16_t>(g_portNumber), 38400, 0);  // direct line
    Expect(port != nullptr, "the port opens");
    if (port == nullptr) return 1;
    // (A second open of the port is refused by Windows' serial driver; Wine lets it through,
    // so it is not checked here.)
    Expect(Function<WriteFn>("RukWriteCom")(port, "ENQ\r") != 0, "ENQ written");
    // The answer must come within one read's 500 ms; a terminal slowed by a loaded machine gets
    // a few more reads, the first line that comes is what counts.
    int32_t got = -1;
    for (int tries = 0; tries < 10 && got == -1; ++tries) got = read(port, out, 13);
    Expect(got == 4 && std::strcmp(out, "ACK\r") == 0, "the answer ACK and its CR");
    Expect(Function<WriteExFn>("RukWriteComEx")(port, "XYZ\r", 4) != 0, "XYZ written");
    std::strcpy(out, "left over");
    Expect(read(port, out, 13) == -1 && out[0] == '\0', "silence: -1 and an empty line");
    Expect(clear(port) == 0, "cleared");
    Expect(close(port) != 0, "closed");
    std::printf("serial: %d faults\n", g_serialFaults);
    return g_serialFaults == 0 ? 0 : 1;
}

int Usage() {
    std::fprintf(stderr,
                 "usage: dll_host exports DLL LIST | upload-csv FOLDER FILE | "
                 "download-csv FILE | upload-xls FOLDER FILE | upload-mdb DATABASE TABLE | "
                 "settings FILE | download-hex FOLDER FILE | run-setting FILE | run-job FILE | "
                 "serial\n");
    return 2;
}

}  // namespace

int main() {
    std::setvbuf(stdout, nullptr, _IONBF, 0);
    std::vector<std::wstring> wide;
    const std::vector<std::string> texts = Arguments(&wide);
    std::vector<const char *> pointers;
    for (const std::string &text : texts) pointers.push_back(text.c_str());
    int argc = static_cast<int>(pointers.size());
    const char *const *argv = pointers.data();
    size_t first = 0;
    if (argc > 2 && std::strcmp(argv[1], "--port") == 0) {
        g_portNumber = std::atoi(argv[2]);
        kLine.port = 1 << (g_portNumber - 1);
        argc -= 2;
        argv += 2;
        first += 2;
    }
    if (argc > 2 && std::strcmp(argv[1], "--library") == 0) {
        g_libraryPath = wide[first + 2];
        argc -= 2;
        argv += 2;
    }
    const std::string command = argc > 1 ? argv[1] : "";
    if (command == "exports" && argc == 4) return CheckExports(argv[2], argv[3]);
    if (command == "upload-csv" && argc == 4) return UploadCsv(argv[2], argv[3]);
    if (command == "download-csv" && argc == 3) return DownloadCsv(argv[2]);
    if (command == "upload-xls" && argc == 4) return UploadXls(argv[2], argv[3]);
    if (command == "upload-mdb" && argc == 4) return UploadMdb(argv[2], argv[3]);
    if (command == "settings" && argc == 3) return SettingsRoundTrip(argv[2]);
    if (command == "download-hex" && argc == 4) return DownloadHex(argv[2], argv[3]);
    if (command == "run-setting" && argc == 3) return RunSetting(argv[2]);
    if (command == "run-job" && argc == 3) return RunJob(argv[2]);
    if (command == "serial" && argc == 2) return RawSerial();
    return Usage();
}

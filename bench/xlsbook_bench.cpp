// Workbook library speed: writes ROWS rows of 10 cells (numbers and Japanese texts) through
// the entry points, or reads them back through them. One phase a run, so that each phase's
// time and peak memory can be measured on its own (xlsbook_bench.sh compares with xlwt/xlrd).
// The floor of each phase is what no writer or reader of the book can avoid: formatting the
// same cells the same way, and writing and syncing (or reading) as many bytes as the book has.
//   xlsbook_bench write FILE [ROWS]   |   xlsbook_bench read FILE [ROWS]
//   xlsbook_bench floor-write FILE ROWS BYTES   |   xlsbook_bench floor-read FILE [ROWS]
#include <fcntl.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "xlsbook/xlsbook.h"

namespace {

const int kColumns = 10;

// Column c of row r: even columns numbers (integers and decimals), odd ones texts.
void CellValue(int r, int c, char *out, size_t size) {
    if (c % 2 == 0) std::snprintf(out, size, c % 4 == 0 ? "%d" : "%d.25", r * 10 + c);
    else std::snprintf(out, size, "品名%d-%d番", r, c);
}

int Fail(const char *what) {
    char message[512];
    XlsGetErrorMessage(message, sizeof message);
    std::fprintf(stderr, "%s failed: %d\n", what, XlsGetErrorNo());
    return 1;
}

int FailOs(const char *what) {
    std::perror(what);
    return 1;
}

int Write(const char *path, int rows) {
    if (!XlsCreateBook(path, 97, 1, 0)) return Fail("XlsCreateBook");
    XlsSheetNo(0);
    char text[64];
    for (int r = 0; r < rows; ++r)
        for (int c = 0; c < kColumns; ++c) {
            CellValue(r, c, text, sizeof text);
            if (!XlsMove(POS(c, r, 0, 0)) || !XlsPutValue(text, 0)) return Fail("XlsPutValue");
        }
    auto start = std::chrono::steady_clock::now();
    if (!XlsCloseBook(1)) return Fail("XlsCloseBook");
    std::printf("of which the save (XlsCloseBook): %.3f s\n",
                std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count());
    return 0;
}

int Read(const char *path, int rows) {
    if (!XlsReadBook(path, 0)) return Fail("XlsReadBook");
    XlsSheetNo(0);
    char text[256], expected[64];
    long mismatches = 0;
    for (int r = 0; r < rows; ++r)
        for (int c = 0; c < kColumns; ++c) {
            if (!XlsMove(POS(c, r, 0, 0)) || !XlsGetStr(text, sizeof text, 0)) return Fail("XlsGetStr");
            CellValue(r, c, expected, sizeof expected);
            if (std::strcmp(text, expected) != 0) ++mismatches;
        }
    XlsCloseBook(0);
    if (mismatches) std::fprintf(stderr, "%ld cells differ\n", mismatches);
    return mismatches ? 1 : 0;
}

// The cells formatted into a file of `bytes` bytes (the rest zeros), written and synced.
int FloorWrite(const char *path, int rows, size_t bytes) {
    std::string file(bytes, '\0');
    char text[64];
    size_t at = 0;
    for (int r = 0; r < rows; ++r)
        for (int c = 0; c < kColumns; ++c) {
            CellValue(r, c, text, sizeof text);
            size_t n = std::strlen(text);
            if (at + n <= file.size()) std::memcpy(&file[at], text, n);
            at += n;
        }
    int fd = open(path, O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0666);
    if (fd < 0) return FailOs("open");
    for (size_t done = 0; done < file.size();) {
        ssize_t n = write(fd, file.data() + done, file.size() - done);
        if (n <= 0) return FailOs("write");
        done += static_cast<size_t>(n);
    }
    bool ok = fsync(fd) == 0;
    return close(fd) == 0 && ok ? 0 : FailOs("fsync");
}

// The file's bytes read whole, and the cells formatted as the read phase formats what it expects.
int FloorRead(const char *path, int rows) {
    FILE *f = std::fopen(path, "rb");
    if (f == nullptr) return FailOs("fopen");
    std::fseek(f, 0, SEEK_END);
    std::string file(static_cast<size_t>(std::ftell(f)), '\0');
    std::rewind(f);
    bool ok = std::fread(&file[0], 1, file.size(), f) == file.size();
    std::fclose(f);
    char expected[64];
    size_t sum = 0;
    for (int r = 0; r < rows; ++r)
        for (int c = 0; c < kColumns; ++c) {
            CellValue(r, c, expected, sizeof expected);
            sum += static_cast<unsigned char>(expected[0]) + static_cast<unsigned char>(file[sum % file.size()]);
        }
    return ok && sum != 0 ? 0 : FailOs("fread");
}

}  // namespace

int main(int argc, char **argv) {
    if (argc < 3 || (std::strcmp(argv[1], "floor-write") == 0 && argc < 5)) {
        std::fprintf(stderr, "usage: xlsbook_bench write|read|floor-read FILE [ROWS] | floor-write FILE ROWS BYTES\n");
        return 2;
    }
    int rows = argc > 3 ? std::atoi(argv[3]) : 65535;
    const std::string phase = argv[1];
    auto start = std::chrono::steady_clock::now();
    int rc = phase == "write"         ? Write(argv[2], rows)
             : phase == "read"        ? Read(argv[2], rows)
             : phase == "floor-write" ? FloorWrite(argv[2], rows, std::strtoull(argv[4], nullptr, 10))
                                      : FloorRead(argv[2], rows);
    double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    std::printf("xlsbook %s %d rows x %d cells: %.3f s\n", argv[1], rows, kColumns, seconds);
    return rc;
}

// The heap a book takes: a full sheet (65,535 rows of 10 cells, the workbook benchmark's book)
// written through the entry points and saved, then read back, each keeps its heap below twice
// the book file's size (capacities of growing vectors and tables counted whole) and makes no
// allocation of its own per cell. Counted by this binary's own operator new and delete, which
// every allocation of the test and of the library (linked in) goes through.
#include <gtest/gtest.h>

#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <new>
#include <string>

#include "support/temp_folder.h"
#include "xlsbook/xlsbook.h"

namespace {

std::atomic<long long> g_live{0}, g_peak{0}, g_allocations{0};

// Each block carries its size in front of it, so that the size freed is known.
const size_t kHeader = 16;

void *Allocate(size_t size) {
    void *block = std::malloc(size + kHeader);
    if (block == nullptr) throw std::bad_alloc();
    *static_cast<size_t *>(block) = size;
    long long live = g_live += static_cast<long long>(size);
    for (long long peak = g_peak; live > peak && !g_peak.compare_exchange_weak(peak, live);) {
    }
    ++g_allocations;
    return static_cast<char *>(block) + kHeader;
}

void Release(void *p) {
    if (p == nullptr) return;
    void *block = static_cast<char *>(p) - kHeader;
    g_live -= static_cast<long long>(*static_cast<size_t *>(block));
    std::free(block);
}

// Heap and allocations from here on.
struct HeapWatch {
    HeapWatch() : start(g_live), allocations(g_allocations) { g_peak = start; }
    long long Peak() const { return g_peak - start; }
    long long Allocations() const { return g_allocations - allocations; }
    long long start, allocations;
};

const int kRows = 65535, kColumns = 10;

// The workbook benchmark's cells: numbers (integers and decimals) and distinct Japanese texts.
std::string CellValue(int r, int c) {
    if (c % 2 == 0) return std::to_string(r * 10 + c) + (c % 4 == 0 ? "" : ".25");
    return "\x95\x69\x96\xBC" + std::to_string(r) + "-" + std::to_string(c) + "\x94\xD4";  // 品名r-c番
}

long long FileSize(const std::string &path) {
    FILE *f = std::fopen(path.c_str(), "rb");
    if (f == nullptr) return -1;
    std::fseek(f, 0, SEEK_END);
    long long size = std::ftell(f);
    std::fclose(f);
    return size;
}

}  // namespace

void *operator new(size_t size) { return Allocate(size); }
void *operator new[](size_t size) { return Allocate(size); }
void *operator new(size_t size, const std::nothrow_t &) noexcept {
    try {
        return Allocate(size);
    } catch (...) {
        return nullptr;
    }
}
void *operator new[](size_t size, const std::nothrow_t &tag) noexcept { return operator new(size, tag); }
void operator delete(void *p) noexcept { Release(p); }
void operator delete[](void *p) noexcept { Release(p); }
void operator delete(void *p, size_t) noexcept { Release(p); }
void operator delete[](void *p, size_t) noexcept { Release(p); }
void operator delete(void *p, const std::nothrow_t &) noexcept { Release(p); }
void operator delete[](void *p, const std::nothrow_t &) noexcept { Release(p); }

TEST(BookMemory, WritingAndReadingABookTakeLessHeapThanTwiceItsFile) {
    rukht::testing::TempFolder dir;
    const std::string path = dir.File("memory.xls");
    std::string text;
    long long puts, written;
    {
        HeapWatch heap;
        ASSERT_TRUE(XlsCreateBook(path.c_str(), 97, 1, 0));
        ASSERT_TRUE(XlsSheetNo(0));
        HeapWatch putting;
        for (int r = 0; r < kRows; ++r)
            for (int c = 0; c < kColumns; ++c) {
                text = CellValue(r, c);
                ASSERT_TRUE(XlsMove(POS(c, r, 0, 0)) && XlsPutValue(text.c_str(), 0));
            }
        puts = putting.Allocations();
        ASSERT_TRUE(XlsCloseBook(1));
        written = heap.Peak();
    }
    const long long file = FileSize(path);
    ASSERT_GT(file, 10 * 1000 * 1000);
    EXPECT_LT(written, 2 * file) << "heap peak of the write against a file of " << file << " bytes";
    EXPECT_LT(puts, kRows * kColumns / 5) << "allocations of " << kRows * kColumns << " puts";

    HeapWatch heap;
    ASSERT_TRUE(XlsReadBook(path.c_str(), 0));
    ASSERT_TRUE(XlsSheetNo(0));
    char cell[64];
    long long gets;
    {
        HeapWatch getting;
        for (int r = 0; r < kRows; r += 7)
            for (int c = 0; c < kColumns; ++c) {
                ASSERT_TRUE(XlsMove(POS(c, r, 0, 0)) && XlsGetStr(cell, sizeof cell, 0));
                ASSERT_EQ(cell, CellValue(r, c));
            }
        gets = getting.Allocations();
    }
    ASSERT_TRUE(XlsCloseBook(0));
    EXPECT_LT(heap.Peak(), 2 * file) << "heap peak of the read against a file of " << file << " bytes";
    EXPECT_LT(gets, 100) << "allocations of " << kRows / 7 * kColumns << " gets";
}

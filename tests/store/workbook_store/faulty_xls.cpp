// A stand-in for the workbook library that forwards every entry point to the real
// libXlsCrt2.so beside it and makes chosen calls fail, so that tests can show what the store
// and the engines do when the library fails halfway. Built twice: libXlsFaulty.so, and
// libXlsMissingEntry.so, which lacks XlsGetErrorMessage.
#include <dlfcn.h>

#include <cstdint>
#include <cstdio>
#include <cstring>
#include <string>

#include "xlsbook/xlsbook.h"

namespace {

void *RealLibrary() {
    static void *library = [] {
        Dl_info info;
        std::string folder;
        if (dladdr(reinterpret_cast<void *>(&RealLibrary), &info) != 0 && info.dli_fname) {
            folder = info.dli_fname;
            folder.erase(folder.rfind('/') + 1);
        }
        return dlopen((folder + "libXlsCrt2.so").c_str(), RTLD_NOW | RTLD_LOCAL);
    }();
    return library;
}

template <typename Fn>
Fn Real(const char *name) {
    return reinterpret_cast<Fn>(dlsym(RealLibrary(), name));
}

char gFailingEntry[64];  // entry point to fail, empty for none
long gFailFrom = 0;      // its calls from this one on (1-based) fail
long gCalls = 0;         // calls of it so far

bool Fails(const char *name) {
    if (gFailingEntry[0] == '\0' || std::strcmp(name, gFailingEntry) != 0) return false;
    return ++gCalls >= gFailFrom;
}

}  // namespace

#define FORWARD(result, name, params, args, failed)     \
    extern "C" XLS_EXPORT result XLS_CALL name params { \
        if (Fails(#name)) return failed;                \
        return Real<decltype(&::name)>(#name) args;     \
    }

FORWARD(int, XlsCreateBook, (const char *p, int v, int s, int r), (p, v, s, r), 0)
FORWARD(int, XlsOpenBook, (const char *p, const char *t, int r), (p, t, r), 0)
FORWARD(int, XlsReadBook, (const char *p, int r), (p, r), 0)
// A failing close still closes the real book, without writing it: a save that failed.
extern "C" XLS_EXPORT int XLS_CALL XlsCloseBook(int save) {
    auto close = Real<decltype(&::XlsCloseBook)>("XlsCloseBook");
    if (Fails("XlsCloseBook")) {
        close(0);
        return 0;
    }
    return close(save);
}
FORWARD(int, XlsAddSheet, (int n), (n), 0)
FORWARD(int, XlsGetSheetName, (int i, char *b, int n), (i, b, n), 0)
FORWARD(int, XlsPutSheetName, (const char *n), (n), 0)
FORWARD(int, XlsSheetNo, (int i), (i), 0)
FORWARD(int32_t, POS, (int c, int r, int c2, int r2), (c, r, c2, r2), 0)
FORWARD(int, XlsMove, (int32_t p), (p), 0)
FORWARD(int, XlsGetStr, (char *b, int n, int r), (b, n, r), 0)
FORWARD(int, XlsPutStr, (const char *t, int r), (t, r), 0)
FORWARD(int, XlsPutValue, (const char *t, int r), (t, r), 0)
FORWARD(int, XlsGetErrorNo, (void), (), 0)
#if !defined(FAULTY_XLS_MISSING_ENTRY)
FORWARD(int, XlsGetErrorMessage, (char *b, int n), (b, n), 0)
#endif

// From the nth call of `entry` on (counted from now), that entry point fails; a null entry
// makes every call succeed again.
extern "C" XLS_EXPORT void FaultyXlsFailFrom(const char *entry, long nth) {
    std::snprintf(gFailingEntry, sizeof gFailingEntry, "%s", entry ? entry : "");
    gFailFrom = nth;
    gCalls = 0;
}

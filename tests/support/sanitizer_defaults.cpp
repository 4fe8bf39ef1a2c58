// Linked into every test program of a sanitizer build (RUKHT_SANITIZE): what keeps the leak
// checker from reporting memory lost inside other projects' libraries, out of this one's reach.
#include <dlfcn.h>

namespace {

// The SQLite ODBC driver loads unixODBC's installer library to read odbc.ini at a connect and
// unloads it afterwards; what that library keeps for its life (its copy of the file) is lost at
// the unload, about a hundred bytes a time. Held loaded from the start, it stays reachable.
void *const kInstallerLibrary = dlopen("libodbcinst.so.2", RTLD_NOW);

}  // namespace

// PostgreSQL's ODBC driver leaks what it allocated for a connection that the server refused (a
// wrong password, in the tests of the server store): its own memory, which the library never
// sees. Suppressed by the driver's file, which names nothing of ours.
extern "C" __attribute__((visibility("default"), used)) const char *__lsan_default_suppressions() {
    return "leak:psqlodbca.so\n"
           "leak:psqlodbcw.so\n";
}

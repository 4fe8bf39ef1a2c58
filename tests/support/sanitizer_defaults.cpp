// Linked into every test program of a sanitizer build (RUKHT_SANITIZE): what keeps the leak
// checker from reporting memory lost inside other projects' libraries, out of this one's reach.
#include <dlfcn.h>

namespace {

// The SQLite ODBC driver loads unixODBC's installer library to read odbc.ini at a connect and
// unloads it afterwards; what that library keeps for its life (its copy of the file) is lost at
// the unload, about a hundred bytes a time. Held loaded from the start, it stays reachable.
void *const kInstallerLibrary = dlopen("libodbcinst.so.2", RTLD_NOW);

}  // namespace

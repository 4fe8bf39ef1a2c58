// Binding the programs' text domain to the catalogues beside them.
#include "console/translation.h"

#include <sys/stat.h>
#include <unistd.h>

#include <clocale>
#include <string>

#ifndef RUKHT_LOCALE_FROM_BINDIR
#define RUKHT_LOCALE_FROM_BINDIR "../share/locale"
#endif

namespace rukht::cli {
namespace {

bool IsFolder(const std::string &path) {
    struct stat info {};
    return stat(path.c_str(), &info) == 0 && S_ISDIR(info.st_mode);
}

// The folder of the running program; empty when it cannot be told.
std::string ProgramFolder() {
    char path[4096];
    const ssize_t n = readlink("/proc/self/exe", path, sizeof path - 1);
    if (n <= 0) return "";
    const std::string program(path, static_cast<size_t>(n));
    return program.substr(0, program.rfind('/'));
}

// The build writes its catalogues into "locale" beside the programs; an installed tree has
// none there, and its own at the same place relative to bin/ wherever the tree lies.
std::string CatalogueFolder() {
    const std::string folder = ProgramFolder();
    if (folder.empty()) return "";
    if (IsFolder(folder + "/locale")) return folder + "/locale";
    return folder + "/" RUKHT_LOCALE_FROM_BINDIR;
}

}  // namespace

void StartTranslation() {
    // Only these two categories: the library formats numbers into files and messages, and
    // they stay as the C locale writes them.
    std::setlocale(LC_CTYPE, "");
    std::setlocale(LC_MESSAGES, "");
    const std::string catalogues = CatalogueFolder();
    if (!catalogues.empty()) bindtextdomain(kTextDomain, catalogues.c_str());
    bind_textdomain_codeset(kTextDomain, "UTF-8");
    textdomain(kTextDomain);
}

}  // namespace rukht::cli

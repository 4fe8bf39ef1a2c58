// The tests' temporary folder.
#include "support/temp_folder.h"

#include <filesystem>
#include <fstream>
#include <sstream>
#include <random>
#include <stdexcept>

namespace rukht::testing {

namespace {

// The platform's separator, so that a path made here reads like one the library makes.
constexpr char kSeparator = std::filesystem::path::preferred_separator;

}  // namespace

// Under the system's temporary folder ($TMPDIR or /tmp; %TMP% on Windows), a name nobody
// else holds: creating the folder is what claims it.
TempFolder::TempFolder() {
    const std::filesystem::path base = std::filesystem::temp_directory_path();
    std::random_device random;
    for (int attempt = 0; attempt < 100; ++attempt) {
        std::filesystem::path candidate = base / ("rukht-" + std::to_string(random()));
        std::error_code error;
        if (std::filesystem::create_directory(candidate, error)) {
            path_ = candidate.string();
            return;
        }
        if (error) throw std::runtime_error("cannot make a folder in " + base.string());
    }
    throw std::runtime_error("no free folder name in " + base.string());
}

TempFolder::~TempFolder() {
    std::error_code ignored;
    std::filesystem::remove_all(path_, ignored);
}

std::string TempFolder::File(const std::string &name) const { return path_ + kSeparator + name; }

std::string ReadBytes(const std::string &path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream bytes;
    bytes << in.rdbuf();
    return bytes.str();
}

void WriteBytes(const std::string &path, const std::string &bytes) {
    std::ofstream out(path, std::ios::binary);
    out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
}

}  // namespace rukht::testing

// Filing the uploads of rukht serve.
#include "serve/serve_filing.h"

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>

#include "console/console_input.h"
#include "console/console_text.h"
#include "platform/calendar.h"
#include "platform/files.h"
#include "platform/text_encoding.h"

namespace rukht::cli {
namespace {

namespace fs = std::filesystem;

constexpr size_t kNamePartLimit = 64;  // bytes of the announced name kept in a file name

bool PlainByte(unsigned char c) {
    return (c >= '0' && c <= '9') || (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || c == '-' || c == '_' ||
           c == '.';
}

std::string EndStamp(int64_t ended) {
    const LocalTime t = LocalTimeAt(ended);
    char text[32];
    std::snprintf(text, sizeof text, "%04d%02d%02d-%02d%02d%02d", t.year, t.month, t.day, t.hour, t.minute, t.second);
    return text;
}

}  // namespace

std::string StagingFolder(const std::string &folder, int port) {
    return (fs::path(folder) / (".rukht-COM" + std::to_string(port))).string();
}

std::string StagingFile(const std::string &staging, const char *extension) {
    return (fs::path(staging) / (std::string("upload") + extension)).string();
}

std::string StagingNote(const std::string &staging) { return (fs::path(staging) / "announced").string(); }

std::string StagingLog(const std::string &staging) { return (fs::path(staging) / "line.log").string(); }

std::string StagingRecords(const std::string &staging) { return (fs::path(staging) / "records.CSV").string(); }

bool NoteAnnouncedName(const std::string &notePath, const std::string &name) {
    std::ofstream out(notePath, std::ios::binary | std::ios::trunc);
    out << name;
    out.close();
    return !out.fail();
}

bool AnnouncedName(const std::string &notePath, std::string *name) {
    std::ifstream in(notePath, std::ios::binary);
    if (!in.is_open()) return false;
    name->assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    return true;
}

std::string FileNamePart(const std::string &announced) {
    std::string part;
    for (size_t i = 0, step = 1; i < announced.size() && part.size() < kNamePartLimit; i += step) {
        step = Cp932CharacterLength(announced.data(), i, announced.size());
        const auto c = static_cast<unsigned char>(announced[i]);
        if (step == 2) {
            const std::string utf8 = ConsoleText(announced.substr(i, 2));
            part += utf8.find('\\') == std::string::npos ? utf8 : "_";  // no \xHH escapes
        } else if (c >= 0xA1 && c <= 0xDF) {                            // single-byte katakana
            part += ConsoleText(announced.substr(i, 1));
        } else {
            part += PlainByte(c) ? static_cast<char>(c) : '_';
        }
    }
    while (!part.empty() && part.front() == '.') part.erase(0, 1);  // no hidden files
    return part.empty() ? "Dummy" : part;
}

std::string JournalName(const std::string &announced) {
    std::string name = ConsoleText(announced);
    for (char &c : name)
        if (static_cast<unsigned char>(c) < 0x20 || c == 0x7F) c = ' ';
    return name;
}

long CountLines(const std::string &path) {
    std::ifstream in(path, std::ios::binary);
    if (!in.is_open()) return -1;
    long lines = 0;
    char buffer[65536];
    while (in.read(buffer, sizeof buffer) || in.gcount() > 0) {
        for (std::streamsize i = 0; i < in.gcount(); ++i) lines += buffer[i] == '\n';
        if (!in) break;
    }
    return lines;
}

bool FileUpload(const std::string &staged, const std::string &folder, const std::string &name, const char *extension,
                int64_t ended, bool partial, std::string *filed, std::string *error) {
    const std::string stem = EndStamp(ended) + "_" + name;
    const std::string tail = std::string(partial ? ".partial" : "") + extension;
    for (int n = 1; n < 10000; ++n) {
        const fs::path target = fs::path(folder) / (stem + (n > 1 ? "-" + std::to_string(n) : "") + tail);
        const Placement placed = PlaceFileWithoutReplacing(ArgumentText(staged).c_str(),
                                                           ArgumentText(target.string()).c_str());
        if (placed == Placement::Placed) {
            *filed = target.string();
            return true;
        }
        if (placed == Placement::Failed) {
            *error = "cannot file " + staged + " as " + target.string();
            return false;
        }
    }
    *error = "no free name for " + stem + tail;
    return false;
}

}  // namespace rukht::cli

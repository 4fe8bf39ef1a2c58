// Workbook fixtures: the Python reader and writer, LibreOffice conversion, temporary folders.
#include "book_files.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <sstream>

#include <gtest/gtest.h>

#include "platform/text_encoding.h"

namespace rukht_test {
namespace {

// Builds and inspects workbooks for the tests by running other programs through the shell, so the
// store's own code takes no part in judging its output. The Python scripts in this folder exchange
// tab-separated lines with the tests over a pipe, one way for writing a book and the other way for
// dumping it. LibreOffice gives a second reading, as CSV. The last two functions only fill the C
// records that the exports take.
const std::string kScripts = WORKBOOK_TEST_DIR;

// Single quotes keep blanks and dollar signs in a path from the shell; the text must not hold a
// single quote itself.
std::string Quote(const std::string &text) { return "'" + text + "'"; }

// Empty fields between tabs are kept, but one after the last tab is lost: "a\t\tb" gives three
// parts, "a\t" only one. Callers therefore check the size before they index.
std::vector<std::string> SplitTabs(const std::string &line) {
    std::vector<std::string> parts;
    std::string part;
    std::istringstream in(line);
    while (std::getline(in, part, '\t')) parts.push_back(part);
    return parts;
}

}  // namespace

BookCell BookDump::At(int sheet, int row, int column) const {
    auto found = cells.find({sheet, row, column});
    return found == cells.end() ? BookCell{0, "", ""} : found->second;
}

std::vector<std::string> BookDump::Row(int sheet, int row, int columns) const {
    std::vector<std::string> texts;
    for (int c = 0; c < columns; ++c) texts.push_back(At(sheet, row, c).value);
    return texts;
}

int BookDump::CellCount(int sheet) const {
    int count = 0;
    // The comparison adds 1 for a cell of this sheet and 0 for others.
    for (const auto &cell : cells) count += std::get<0>(cell.first) == sheet;
    return count;
}

BookDump ReadBook(const std::string &path) {
    BookDump dump;
    std::string command = "/usr/bin/python3 " + Quote(kScripts + "/book_dump.py") + " " + Quote(path) + " 2>/dev/null";
    FILE *pipe = popen(command.c_str(), "r");
    if (pipe == nullptr) return dump;
    std::string output;
    char chunk[4096];
    size_t got;
    while ((got = fread(chunk, 1, sizeof chunk, pipe)) > 0) output.append(chunk, got);
    // The pipe is drained before this wait, so the script cannot block on a full pipe. Only exit
    // status 0 counts as read.
    dump.read = pclose(pipe) == 0;

    std::istringstream lines(output);
    std::string line;
    while (std::getline(lines, line)) {
        std::vector<std::string> parts = SplitTabs(line);
        if (parts.size() >= 2 && parts[0] == "V") dump.biffVersion = std::stoi(parts[1]);
        if (parts.size() >= 3 && parts[0] == "S") dump.sheets.push_back(parts[2]);
        if (parts.size() >= 6 && parts[0] == "C") {
            // The style is optional, as a dump line with an empty last field splits into six
            // parts.
            BookCell cell{parts[4][0], parts[5], parts.size() > 6 ? parts[6] : ""};
            dump.cells[{std::stoi(parts[1]), std::stoi(parts[2]), std::stoi(parts[3])}] = cell;
        }
    }
    return dump;
}

void MakeBook(const std::string &path, const std::vector<std::string> &lines) {
    std::string command = "/usr/bin/python3 " + Quote(kScripts + "/book_make.py") + " " + Quote(path);
    FILE *pipe = popen(command.c_str(), "w");
    // A fatal assertion returns from this function only; the calling test runs on.
    ASSERT_NE(pipe, nullptr);
    for (const std::string &line : lines) fprintf(pipe, "%s\n", line.c_str());
    // Closing the pipe ends the script's input and waits for its exit, so the file is finished
    // when this returns.
    ASSERT_EQ(pclose(pipe), 0) << "xlwt could not write " << path;
}

std::string ConvertWithLibreOffice(const std::string &path, const std::string &folder) {
    std::string profile = folder + "/lo-profile";
    std::string out = folder + "/lo-out";
    std::filesystem::create_directories(out);
    // In a UTF-8 locale whatever the tests' own: in the C locale LibreOffice skips the sheets
    // whose names are not ASCII and still succeeds.
    std::string command =
        "HOME=" + Quote(folder) + " LC_ALL=C.UTF-8 timeout 300 soffice -env:UserInstallation=file://" + profile +
        " --headless --norestore --convert-to csv:\"Text - txt - csv (StarCalc)\":44,34,76 --outdir " + Quote(out) +
        " " + Quote(path) + " >/dev/null 2>&1";
    // A run cut off by the time limit has a nonzero status too and ends here.
    if (std::system(command.c_str()) != 0) return "";
    // The output is named after the input: "/tmp/t/rows.xls" becomes "rows.csv".
    std::string name = std::filesystem::path(path).stem().string() + ".csv";
    std::string cp932;
    rukht::Utf8ToCp932(rukht::testing::ReadBytes(out + "/" + name), &cp932);
    return cp932;
}

XlsSet MakeXlsSet(int spsheet, int shselect, int shselectitem, int titlerow, int startrow) {
    XlsSet xls = {};
    xls.xls_type = 1;
    xls.spsheet = spsheet;
    xls.shselect = shselect;
    xls.shselectitem = shselectitem;
    xls.titlerow = titlerow;
    xls.startrow = startrow;
    return xls;
}

EditTbl MakeEditTbl(int nametype, const std::vector<std::string> &names, const std::vector<int> &order) {
    EditTbl table = {};
    table.nametype = nametype;
    // Names after the 30th are dropped, and a name too long for its field is cut but still
    // terminated.
    for (size_t k = 0; k < names.size() && k < 30; ++k)
        std::snprintf(table.itname[k], sizeof table.itname[k], "%s", names[k].c_str());
    for (size_t k = 0; k < order.size() && k < 30; ++k) table.out_itno[k] = static_cast<int16_t>(order[k]);
    return table;
}

}  // namespace rukht_test

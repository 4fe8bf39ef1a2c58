// The records of a workbook upload kept in the staging folder as they are acknowledged.
#include "serve/serve_kept_records.h"

#include <cstdlib>

#include "RukHTCom.h"
#include "console/console_input.h"
#include "platform/files.h"

namespace rukht::cli {
namespace {

// A record's line of the communication log, without its CR LF:
// "( UP ) MM/DD/YY HH:MM:SS [    7] TEXT", TEXT as the terminal sent it. The tagged lines
// ("[FNAME]" ...) and the lines of a download are no records.
bool RecordOfLogLine(const std::string &line, long *number, std::string *text) {
    static const std::string kUp = "( UP ) ";
    if (line.compare(0, kUp.size(), kUp) != 0) return false;
    const size_t open = line.find('[', kUp.size());
    const size_t close = open == std::string::npos ? open : line.find("] ", open);
    if (close == std::string::npos) return false;
    const size_t first = line.find_first_not_of(' ', open + 1);
    if (first == close) return false;
    for (size_t i = first; i < close; ++i)
        if (line[i] < '0' || line[i] > '9') return false;
    *number = std::atol(line.c_str() + first);
    *text = line.substr(close + 2);
    return true;
}

// Takes the next piece of the log up to a LF into *line; true once *line is a whole line (its
// CR LF removed). A LF without the CR before it is part of a record, not its end.
bool AddPiece(const std::string &piece, std::string *line) {
    *line += piece;
    if (line->empty() || line->back() != '\r') {
        *line += '\n';
        return false;
    }
    line->pop_back();
    return true;
}

}  // namespace

bool RecordLog::Start(const std::string &path) {
    End();
    if (RukHTDataLogStart(ArgumentText(path).c_str()) == 0) return false;
    in_.open(path, std::ios::binary);
    if (in_.is_open()) return true;
    RukHTDataLogEnd();
    return false;
}

void RecordLog::End() {
    if (in_.is_open()) {
        RukHTDataLogEnd();
        in_.close();
    }
    in_.clear();
    line_.clear();
    whole_ = 0;
}

bool RecordLog::Holds(long count) {
    while (whole_ < count) {
        std::string piece;
        if (!std::getline(in_, piece)) {  // nothing more for now
            in_.clear();
            return false;
        }
        if (in_.eof()) {  // a line whose end is not there (yet)
            line_ += piece;
            in_.clear();
            return false;
        }
        if (!AddPiece(piece, &line_)) continue;
        long number = 0;
        std::string text;
        if (RecordOfLogLine(line_, &number, &text) && number > whole_) whole_ = number;
        line_.clear();
    }
    return true;
}

bool ReadLoggedRecords(const std::string &path, long limit, std::vector<std::string> *records) {
    records->clear();
    std::ifstream in(path, std::ios::binary);
    if (!in.is_open()) return false;
    std::string line, piece;
    while ((limit < 0 || static_cast<long>(records->size()) < limit) && std::getline(in, piece) && !in.eof()) {
        if (!AddPiece(piece, &line)) continue;
        long number = 0;
        std::string text;
        if (RecordOfLogLine(line, &number, &text)) records->push_back(text);
        line.clear();
    }
    return !in.bad();
}

bool WriteRecordsFile(const std::string &path, const std::vector<std::string> &records) {
    std::string text;
    for (const std::string &record : records) text += record + "\r\n";
    const ByteSpan whole{text.data(), text.size()};
    return ReplaceFileContents(ArgumentText(path).c_str(), &whole, 1);
}

}  // namespace rukht::cli

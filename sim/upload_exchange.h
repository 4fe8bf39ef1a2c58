// The terminal's side of an upload (terminal to PC): it waits for "VOL" or "ENQ", announces
// its file name (with or without an at sign and a total), sends its records as frames with a
// sequence digit (protocol 1) or as plain lines (protocol 2), sends a record again on "NAK",
// and ends with "END". Faults on demand at a given record.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "sim/line_mutator.h"
#include "sim/terminal.h"

namespace rukht::sim {

enum class UploadFault {
    None,
    BadChecksum,  // the record's frame carries a wrong checksum
    WrongDigit,   // the record's frame carries the wrong sequence digit
    Garbage,      // a line of arbitrary bytes instead of the record
    Silence,      // nothing at all (the host times out and asks again with "NAK")
    Word,         // a raw line (faultWord, "CAN" unless given) instead of the record
};

struct UploadOptions {
    std::string announce = "DATA@3";  // the file name frame's text, exactly
    std::vector<std::string> records;
    // Nonzero: this many records of generatedSize bytes numbered from 1 ("R1,ABC..."), made as
    // they are sent instead of taken from `records`, so a long run holds none of them.
    long generatedCount = 0;
    long generatedSize = 60;
    int protocol = 1;             // 1: frames with '0'+n%10, 2: plain lines
    std::string startWord;        // "VOL" or "ENQ" required; empty: either
    long unansweredRequests = 0;  // requests left unanswered first; -1: never answer
    UploadFault fault = UploadFault::None;
    long faultAt = 0;               // 1-based record the fault hits
    long faultTimes = 1;            // sendings of that record that carry it; -1: every one
    std::string faultWord = "CAN";  // the line UploadFault::Word sends
    bool sendEnd = true;            // false: stop after the last record, silent
    unsigned pauseMs = 0;           // before each record, a terminal that is slow to read
    // When given, the file name, the records and "END" go out through it (damaged at will);
    // the terminal then also answers a repeated request with its file name again and sends
    // "END" again on "NAK", as a terminal does on a line that loses lines.
    std::shared_ptr<LineMutator> mutator;
};

// The records the demo terminal holds: a few stock counts with Japanese item names.
std::vector<std::string> SampleRecords();

// The announcement for a name and a total (-1: no at sign).
std::string Announcement(const std::string &name, long total);

Scenario UploadScenario(UploadOptions options);

// For rukht-sim --scenario upload=...: see sim/README.md for the options.
Scenario MakeUploadScenario(const std::string &argument, std::string *error);

}  // namespace rukht::sim

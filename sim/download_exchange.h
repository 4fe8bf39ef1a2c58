// The terminal's side of a download (PC to terminal): it takes the title, for a menu the
// barcode setting line, then the record frames, checking each frame's sequence digit and
// checksum, answers each line ("ACK", or on demand "NAK", "BEL", "FUL", garbage or silence),
// and answers "END". What it stored can be written to a file.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "sim/line_mutator.h"
#include "sim/terminal.h"

namespace rukht::sim {

enum class DownloadAnswer { Ack, Nak, Bel, Ful, Garbage, Silence };

struct DownloadResult {
    std::string title;
    std::string barcodeSetting;        // the "*BC*" line, when one came
    std::vector<std::string> records;  // in the order stored (when kept)
    long stored = 0;                   // records stored, kept or not
    std::string lastRecord;            // the latest of them
    bool ended = false;                // "END" arrived and was acknowledged
};

struct DownloadOptions {
    bool menu = false;                                 // a barcode setting line follows the title
    std::string title;                                 // required title; empty: any
    DownloadAnswer titleAnswer = DownloadAnswer::Nak;  // how a refused title is answered
    long titleRefusals = 0;                            // titles answered with titleAnswer before "ACK"; -1: all
    DownloadAnswer fault = DownloadAnswer::Ack;
    long faultAt = 0;     // 1-based record the fault answers
    long faultTimes = 1;  // sendings of that record it answers; -1: every one
    DownloadAnswer endAnswer = DownloadAnswer::Ack;
    std::string output;                      // file the stored records are written to, one a line,
                                             // as they are stored
    bool keepRecords = true;                 // false: result.records stays empty (long runs)
    std::shared_ptr<DownloadResult> result;  // filled in while the exchange runs, when given
    // When given, every answer goes out through it (damaged at will); the terminal then also
    // acknowledges a title or barcode setting line sent again and an "END" sent again, as a
    // terminal does on a line that loses its answers.
    std::shared_ptr<LineMutator> mutator;
};

Scenario DownloadScenario(DownloadOptions options);

// For rukht-sim --scenario download=...: see sim/README.md for the options.
Scenario MakeDownloadScenario(const std::string &argument, std::string *error);

}  // namespace rukht::sim

// Scripted terminals: a scenario written as lines of text, one step each, run in order.
//
//   expect TEXT         wait for the host's next line (CR removed) and require it to be TEXT;
//                       "expect *" takes any line
//   expect-frame C [T]  require a valid frame with command C (and text T) under the current type
//   expect-bytes N      take exactly N bytes from the host
//   send TEXT           send TEXT and CR (the handshake words: send ACK, send NAK ...)
//   frame C TEXT        send a data frame with command C
//   bad-crc C TEXT      send a frame whose checksum does not match
//   raw BYTES           send bytes as they stand, no CR added
//   split MS A|B|C      send the pieces A, B, C as separate writes MS ms apart
//   garbage N           send N arbitrary bytes (never CR)
//   delay MS            stay silent for MS ms (what the host sends meanwhile stays queued)
//   ignore MS           take and drop whatever the host sends during MS ms
//   crc 1|2             checksum type of the frames from here on
//   baud N              the wire carries bytes at N bit/s from here on (0: unpaced)
//   answer-all TEXT     answer every further line with TEXT and CR until the host stays quiet
//                       for the expect time-out
// TEXT and BYTES take the escapes \r \n \t \\ \xHH; "#" starts a comment line.
#pragma once

#include <string>
#include <vector>

#include "sim/terminal.h"

namespace rukht::sim {

struct ScriptStep {
    std::string verb;
    std::string text;                 // argument after the verb (escapes resolved)
    char command = 0;                 // frame steps
    long number = 0;                  // times, counts, types
    std::vector<std::string> pieces;  // split
    int sourceLine = 0;
};

using Script = std::vector<ScriptStep>;

// False with *error naming the line when the text is not a valid script.
bool ParseScript(const std::string &text, Script *script, std::string *error);

// A scenario that runs the steps and fails the line at the first unmet expectation.
Scenario RunScript(Script script);

// Parses and runs; a script that does not parse fails the line at once with the reason.
Scenario ScriptScenario(const std::string &text);

// Resolves the escapes above; false for a malformed escape.
bool Unescape(const std::string &text, std::string *bytes);

}  // namespace rukht::sim

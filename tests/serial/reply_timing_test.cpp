// How long a read may sleep through the terminal's next line: from the end of the host's write,
// the soonest start and the shortest length of the last eight lines at the line rate, less the
// time kept to watch the last piece arrive; never when too little is known or the line is short.
#include <gtest/gtest.h>

#include <vector>

#include "serial/reply_timing.h"

namespace {

using rukht::ReplyTiming;

struct Line {
    size_t length;
    int64_t leadMicros;  // from the end of the host's write to the line's first byte
    bool seenArriving;
};

constexpr uint64_t kWriteEnds = 1000000;  // the host's last write, off the wire
constexpr uint64_t kEarly = ReplyTiming::kWakeBeforeEndMicros;
// 66 bytes at 115200 bit/s, 10 bits a byte: 5729.1 us, rounded down.
constexpr uint64_t kFrame115200 = 5729;

std::vector<Line> Same(size_t count, Line line) { return std::vector<Line>(count, line); }

TEST(ReplyTiming, SleepsThroughTheLineUntilJustBeforeItsEarliestEnd) {
    std::vector<Line> mixed = Same(8, {66, 300, true});
    mixed[2] = {40, 900, true};  // the shortest line
    mixed[5] = {70, 150, true};  // the soonest start
    std::vector<Line> olderForgotten = Same(3, {10, 0, true});
    for (const Line &line : Same(8, {66, 300, true})) olderForgotten.push_back(line);
    std::vector<Line> foundWhole = Same(8, {66, 300, true});
    foundWhole[7].seenArriving = false;
    const struct {
        const char *what;
        uint32_t rate;
        std::vector<Line> lines;
        uint64_t now;
        uint64_t until;  // 0: no sleep (the answer is `now`)
    } cases[] = {
        {"eight like lines", 115200, Same(8, {66, 300, true}), kWriteEnds, kWriteEnds + 300 + kFrame115200 - kEarly},
        {"a read a little after the write", 115200, Same(8, {66, 300, true}), kWriteEnds + 2000,
         kWriteEnds + 300 + kFrame115200 - kEarly},
        {"the write still on the wire", 115200, Same(8, {66, 300, true}), kWriteEnds - 300,
         kWriteEnds + 300 + kFrame115200 - kEarly},
        // 40 bytes: 3472 us; the lead 150 us of another line.
        {"the shortest length and the soonest start of different lines", 115200, mixed, kWriteEnds,
         kWriteEnds + 150 + 3472 - kEarly},
        // 66 bytes at 38400: 17187 us.
        {"the line rate", 38400, Same(8, {66, 300, true}), kWriteEnds, kWriteEnds + 300 + 17187 - kEarly},
        {"a line that came before the write's end", 115200, Same(8, {66, -200, true}), kWriteEnds,
         kWriteEnds - 200 + kFrame115200 - kEarly},
        {"only the last eight lines count", 115200, olderForgotten, kWriteEnds,
         kWriteEnds + 300 + kFrame115200 - kEarly},
        {"a line found whole without waiting for it: the next sleep ends sooner", 115200, foundWhole, kWriteEnds,
         kWriteEnds + 300 - kEarly + kFrame115200 - kEarly},
        {"seven lines are too few", 115200, Same(7, {66, 300, true}), kWriteEnds, 0},
        {"short lines arrive in a piece or two", 115200, Same(8, {4, 300, true}), kWriteEnds, 0},
        // 13 bytes: 1128 us, less than twice the time kept for the last piece.
        {"a line of under twice the watched time", 115200, Same(8, {13, 300, true}), kWriteEnds, 0},
        {"a read long after the write answers nothing of it", 115200, Same(8, {66, 300, true}),
         kWriteEnds + ReplyTiming::kReplyWithinMicros + 1, 0},
        {"the end already passed", 115200, Same(8, {66, 300, true}), kWriteEnds + 300 + kFrame115200, 0},
        {"lines that began long after the write are no replies", 115200,
         Same(8, {66, ReplyTiming::kReplyWithinMicros + 1, true}), kWriteEnds, 0},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.what);
        ReplyTiming timing;
        timing.SetBaudRate(c.rate);
        for (const Line &line : c.lines) {
            const uint64_t wire = static_cast<uint64_t>(line.length) * 10 * 1000000 / c.rate;
            timing.LineEnded(line.length,
                             static_cast<uint64_t>(static_cast<int64_t>(kWriteEnds) + line.leadMicros) + wire,
                             line.seenArriving, kWriteEnds);
        }
        EXPECT_EQ(timing.SleepUntil(c.now, kWriteEnds), c.until ? c.until : c.now);
    }
}

TEST(ReplyTiming, NothingWrittenYetMeansNoSleep) {
    ReplyTiming timing;
    timing.SetBaudRate(115200);
    for (int i = 0; i < 8; ++i) timing.LineEnded(66, 5000 + static_cast<uint64_t>(i), true, 0);
    EXPECT_EQ(timing.SleepUntil(5000, 0), 5000u);
    for (int i = 0; i < 8; ++i) timing.LineEnded(66, kWriteEnds + 6000, true, kWriteEnds);
    EXPECT_EQ(timing.SleepUntil(kWriteEnds, 0), kWriteEnds);
}

}  // namespace

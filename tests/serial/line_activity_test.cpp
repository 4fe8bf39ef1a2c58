// The time the next write may start: 2 ms after the line's last byte, received or sent, with
// sent bytes on the wire one after another at the line rate (10 bits a byte).
#include <gtest/gtest.h>

#include <vector>

#include "serial/line_activity.h"

namespace {

struct Event {
    bool sent;     // false: received
    size_t count;  // bytes sent
    uint64_t atMicros;
};

TEST(LineActivity, NextWriteComesTwoMillisecondsAfterTheLastByte) {
    const struct {
        const char *what;
        uint32_t rate;
        std::vector<Event> events;
        uint64_t nextWrite;
    } cases[] = {
        {"a line that carried nothing: at once", 115200, {}, 0},
        {"after a receive", 115200, {{false, 0, 1000}}, 1000 + 1 + 2000},
        {"the latest of several receives", 115200, {{false, 0, 1000}, {false, 0, 4000}}, 4000 + 1 + 2000},
        // 4 bytes at 115200: 347.2 us on the wire, rounded up.
        {"after a send, once the wire carried it", 115200, {{true, 4, 1000}}, 1000 + 348 + 1 + 2000},
        // 66 bytes at 38400: 17187.5 us.
        {"a frame at 38400", 38400, {{true, 66, 1000}}, 1000 + 17188 + 1 + 2000},
        {"a send after a receive", 115200, {{false, 0, 5000}, {true, 4, 5100}}, 5100 + 348 + 1 + 2000},
        {"a receive while the send is still on the wire",
         38400,
         {{true, 66, 1000}, {false, 0, 9000}},
         1000 + 17188 + 1 + 2000},
        {"a receive after the send", 115200, {{true, 4, 1000}, {false, 0, 9000}}, 9000 + 1 + 2000},
        {"sends queue up behind one another", 115200, {{true, 4, 1000}, {true, 4, 1100}}, 1000 + 348 + 348 + 1 + 2000},
        {"nothing sent adds no wire time", 115200, {{false, 0, 1000}, {true, 0, 1500}}, 1000 + 1 + 2000},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.what);
        rukht::LineActivity activity;
        activity.SetBaudRate(c.rate);
        for (const Event &e : c.events) {
            if (e.sent) activity.Sent(e.count, e.atMicros);
            else activity.Received(e.atMicros);
        }
        EXPECT_EQ(activity.NextWriteAt(), c.nextWrite);
    }
}

}  // namespace

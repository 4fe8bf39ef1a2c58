// The RE-705 adapter path of RukOpenCom (mode 1) against the simulated adapter, with the
// recording back end showing the RTS sequence that a pseudo-terminal cannot carry.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "RukHTCom.h"
#include "support/serial_faults.h"
#include "support/sim_port.h"
#include "support/test_clock.h"

namespace {

using rukht::LineSettings;
using rukht::testing::SerialFaults;
using rukht::testing::SimPort;

rukht::sim::TerminalOptions WithAdapterAt(uint32_t rate) {
    rukht::sim::TerminalOptions options;
    options.adapter.present = true;
    options.adapter.baudRate = rate;
    return options;
}

struct Step {
    uint32_t rate;
    bool rts;
};

std::vector<Step> AppliedSteps(const SerialFaults &faults) {
    std::vector<Step> steps;
    for (const LineSettings &s : faults.applied()) {
        EXPECT_TRUE(s.dtrOn);
        steps.push_back({s.baudRate, s.rtsOn});
    }
    return steps;
}

void ExpectSteps(const std::vector<Step> &got, const std::vector<Step> &want) {
    ASSERT_EQ(got.size(), want.size());
    for (size_t i = 0; i < want.size(); ++i) {
        EXPECT_EQ(got[i].rate, want[i].rate) << "step " << i;
        EXPECT_EQ(got[i].rts, want[i].rts) << "step " << i;
    }
}

struct AdapterCase {
    uint32_t adapterRate;
    int32_t wanted;
    std::vector<uint32_t> probed;
    char code;
    uint32_t finalRate;
};

class AdapterSetup : public ::testing::TestWithParam<AdapterCase> {};

// Probes in the order 9600, 38400, 115200, 57600, 19200 with RTS off, then 0x07, the rate code
// and "Q" at the adapter's rate, RTS off; then the port runs at the wanted rate with RTS on.
TEST_P(AdapterSetup, FindsTheAdapterAndSetsTheWantedRate) {
    const AdapterCase &c = GetParam();
    SimPort sim("expect VOL\nsend ACK\n", WithAdapterAt(c.adapterRate));
    SerialFaults faults;
    RukPortHandle port = RukOpenCom(static_cast<int16_t>(sim.port()), c.wanted, 1);
    ASSERT_NE(port, nullptr) << sim.Report();

    std::vector<Step> want = {{38400, true}};
    for (uint32_t rate : c.probed) {
        want.push_back({rate, false});
        want.push_back({rate, true});
    }
    want.push_back({c.adapterRate, false});
    want.push_back({c.finalRate, true});
    want.push_back({c.finalRate, true});  // applied once more by the opening
    ExpectSteps(AppliedSteps(faults), want);

    std::vector<rukht::testing::RecordedWrite> writes = faults.writes();
    ASSERT_EQ(writes.size(), c.probed.size() + 3);
    for (size_t i = 0; i < c.probed.size(); ++i) {
        EXPECT_EQ(writes[i].bytes, "\x0F");
        EXPECT_EQ(writes[i].settings.baudRate, c.probed[i]);
        EXPECT_FALSE(writes[i].settings.rtsOn);
    }
    const std::string command[] = {"\x07", std::string(1, c.code), "Q"};
    for (size_t k = 0; k < 3; ++k) {
        const auto &w = writes[c.probed.size() + k];
        EXPECT_EQ(w.bytes, command[k]);
        EXPECT_EQ(w.settings.baudRate, c.adapterRate);
        EXPECT_FALSE(w.settings.rtsOn);
    }

    EXPECT_EQ(sim.terminal().AdapterBaudRate(), c.finalRate);
    EXPECT_EQ(sim.terminal().CurrentBaudRate(), c.finalRate);
    ASSERT_NE(RukWriteCom(port, "VOL\r"), 0);
    char out[256];
    EXPECT_EQ(RukReadCom(port, out, 13), 4);
    EXPECT_STREQ(out, "ACK\r");
    EXPECT_TRUE(sim.WaitDone()) << sim.Report();
    RukCloseCom(port);
}

INSTANTIATE_TEST_SUITE_P(Rates, AdapterSetup,
                         ::testing::Values(AdapterCase{9600, 38400, {9600}, '4', 38400},
                                           AdapterCase{57600, 115200, {9600, 38400, 115200, 57600}, '6', 115200},
                                           AdapterCase{19200, 4800, {9600, 38400, 115200, 57600, 19200}, '2', 9600}),
                         [](const ::testing::TestParamInfo<AdapterCase> &info) {
                             return "At" + std::to_string(info.param.adapterRate) + "Want" +
                                    std::to_string(info.param.wanted);
                         });

// A terminal cabled directly, opened through the adapter path: no probe is answered.
TEST(AdapterSetupFails, WithoutAdapterNoProbeIsAnswered) {
    SimPort sim("ignore 100000\n");
    SerialFaults faults;
    rukht::testing::TestClock clock;
    const uint32_t start = clock.Now();
    EXPECT_EQ(RukOpenCom(static_cast<int16_t>(sim.port()), 115200, 1), nullptr);
    EXPECT_GE(clock.Now() - start, 1500u);  // every rate was given its settle time
    std::vector<rukht::testing::RecordedWrite> writes = faults.writes();
    const uint32_t order[] = {9600, 38400, 115200, 57600, 19200};
    ASSERT_EQ(writes.size(), 5u);
    for (size_t i = 0; i < 5; ++i) {
        EXPECT_EQ(writes[i].bytes, "\x0F");
        EXPECT_EQ(writes[i].settings.baudRate, order[i]);
    }
    // The port was closed: it opens again.
    RukPortHandle port = RukOpenCom(static_cast<int16_t>(sim.port()), 115200, 0);
    EXPECT_NE(port, nullptr);
    RukCloseCom(port);
}

// A garbled answer fails its probe at once, without a second read.
TEST(AdapterSetupFails, WrongAnswerByteFailsTheProbe) {
    SimPort sim("ignore 100000\n", WithAdapterAt(9600));
    SerialFaults faults;
    faults.plan().corruptByte = 0;
    EXPECT_EQ(RukOpenCom(static_cast<int16_t>(sim.port()), 38400, 1), nullptr);
    EXPECT_EQ(faults.readCalls(), 5);
    EXPECT_EQ(faults.bytesRead(), 1u);
}

// Switching RTS off for the rate command (the 4th line setting) or back on at the new rate (the
// 5th) fails: the port is not opened, and not left locked either.
TEST(AdapterSetupFails, LineSettingsFailingAroundTheRateCommand) {
    const struct {
        int failApplyFrom;
        std::vector<std::string> written;
    } cases[] = {
        {4, {"\x0F"}},
        {5, {"\x0F", "\x07", "4", "Q"}},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.failApplyFrom);
        SimPort sim("ignore 100000\n", WithAdapterAt(9600));
        {
            SerialFaults faults;
            faults.plan().failApplyFrom = c.failApplyFrom;
            EXPECT_EQ(RukOpenCom(static_cast<int16_t>(sim.port()), 38400, 1), nullptr);
            std::vector<std::string> written;
            for (const auto &w : faults.writes()) written.push_back(w.bytes);
            EXPECT_EQ(written, c.written);
        }
        RukPortHandle port = RukOpenCom(static_cast<int16_t>(sim.port()), 115200, 0);
        EXPECT_NE(port, nullptr);
        RukCloseCom(port);
    }
}

}  // namespace

// Opening, configuring, writing to, clearing and closing a port through the exported functions,
// over a real pseudo-terminal with the simulated terminal on the other side.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <stdlib.h>
#include <sys/mman.h>
#include <termios.h>
#include <unistd.h>

#include <chrono>
#include <cstring>
#include <string>
#include <vector>

#include "RukHTCom.h"
#include "platform/clock.h"
#include "platform/os_error.h"
#include "serial/port_devices.h"
#include "support/serial_faults.h"
#include "support/sim_port.h"

namespace {

using rukht::testing::SerialFaults;
using rukht::testing::SimPort;
using rukht::testing::TempFolder;

RukPortHandle AllBitsSet() { return reinterpret_cast<RukPortHandle>(~static_cast<uintptr_t>(0)); }

// COMn is /dev/ttyS(n-1) until mapped; a null or empty path restores that.
TEST(PortDevices, MapsOnlyPortsOneToEight) {
    EXPECT_EQ(RukHTSetPortDevice(0, "/dev/null"), 0);
    EXPECT_EQ(RukHTSetPortDevice(9, "/dev/null"), 0);
    EXPECT_STREQ(rukht::PortDevicePath(3), "/dev/ttyS2");
    EXPECT_EQ(rukht::PortDevicePath(0), nullptr);
    EXPECT_EQ(rukht::PortDevicePath(9), nullptr);
    for (const char *restore : {static_cast<const char *>(nullptr), ""}) {
        EXPECT_NE(RukHTSetPortDevice(1, "/dev/null"), 0);
        EXPECT_NE(RukHTSetPortDevice(8, "/dev/zero"), 0);
        EXPECT_STREQ(rukht::PortDevicePath(1), "/dev/null");
        EXPECT_STREQ(rukht::PortDevicePath(8), "/dev/zero");
        EXPECT_NE(RukHTSetPortDevice(1, restore), 0);
        EXPECT_NE(RukHTSetPortDevice(8, restore), 0);
        EXPECT_STREQ(rukht::PortDevicePath(1), "/dev/ttyS0");
        EXPECT_STREQ(rukht::PortDevicePath(8), "/dev/ttyS7");
    }
    // A path too long to keep is refused rather than cut (a cut path names another device).
    EXPECT_NE(RukHTSetPortDevice(2, "/dev/null"), 0);
    EXPECT_EQ(RukHTSetPortDevice(2, std::string(5000, 'x').c_str()), 0);
    EXPECT_STREQ(rukht::PortDevicePath(2), "/dev/null");
    RukHTSetPortDevice(2, nullptr);
}

// A path is looked at no further than the limit: a host's buffer of 2000 bytes without a NUL,
// right before a page that may not be read, is refused without a read past it; 1023 bytes and
// the NUL are the longest path kept.
TEST(PortDevices, APathIsMeasuredNoFurtherThanItsLimit) {
    const size_t page = static_cast<size_t>(sysconf(_SC_PAGESIZE)), size = 2000;
    const size_t length = (size + page - 1) / page * page;
    char *pages = static_cast<char *>(
        mmap(nullptr, length + page, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0));
    ASSERT_NE(pages, MAP_FAILED);
    ASSERT_EQ(mprotect(pages + length, page, PROT_NONE), 0);
    char *unterminated = pages + length - size;
    std::memset(unterminated, 'x', size);
    EXPECT_EQ(RukHTSetPortDevice(3, unterminated), 0);
    EXPECT_STREQ(rukht::PortDevicePath(3), "/dev/ttyS2");
    unterminated[1023] = '\0';
    EXPECT_NE(RukHTSetPortDevice(3, unterminated), 0);
    EXPECT_EQ(std::strlen(rukht::PortDevicePath(3)), 1023u);
    unterminated[1023] = 'x';
    unterminated[1024] = '\0';
    EXPECT_EQ(RukHTSetPortDevice(3, unterminated), 0);
    RukHTSetPortDevice(3, nullptr);
    munmap(pages, length + page);
}

TEST(ComPort, PortNumberOutsideOneToEightTouchesNoDevice) {
    SimPort sim("ignore 100\n");
    SerialFaults faults;
    for (int16_t port : {0, 9, -1}) EXPECT_EQ(RukOpenCom(port, 115200, 0), nullptr) << port;
    EXPECT_TRUE(faults.applied().empty());
}

// Any rate but the four higher ones opens the line at 9600; DTR and RTS are asserted, 8N1.
TEST(ComPort, DirectLineRates) {
    SimPort sim("ignore 100000\n");
    SerialFaults faults;
    const struct {
        int32_t asked;
        uint32_t line;
    } cases[] = {
        {4800, 9600}, {9600, 9600}, {19200, 19200}, {38400, 38400}, {57600, 57600}, {115200, 115200}, {0, 9600},
    };
    for (const auto &c : cases) {
        RukPortHandle port = RukOpenCom(static_cast<int16_t>(sim.port()), c.asked, 0);
        ASSERT_NE(port, nullptr) << c.asked;
        EXPECT_EQ(sim.terminal().CurrentBaudRate(), c.line) << c.asked;
        rukht::LineSettings last = faults.applied().back();
        EXPECT_EQ(last.baudRate, c.line);
        EXPECT_TRUE(last.dtrOn && last.rtsOn);
        EXPECT_EQ(last.dataBits, 8);
        EXPECT_EQ(last.stopBits, 1);
        EXPECT_FALSE(last.parity || last.ctsOutputFlow || last.xonXoffOutput || last.xonXoffInput);
        EXPECT_NE(RukCloseCom(port), 0);
    }
}

TEST(ComPort, OpenWaitsForTheLineToSettle) {
    SimPort sim("ignore 100000\n");
    auto start = std::chrono::steady_clock::now();
    RukPortHandle port = RukOpenCom(static_cast<int16_t>(sim.port()), 115200, 0);
    ASSERT_NE(port, nullptr);
    EXPECT_GE(std::chrono::steady_clock::now() - start, std::chrono::milliseconds(100));
    RukCloseCom(port);
}

// The settle wait counts across the wrap-around of the 32-bit tick counter.
TEST(ComPort, OpenAcrossTickWrapAround) {
    SimPort sim("ignore 100000\n");
    rukht::SetTickOffsetForTesting(0u - rukht::TickCount() - 50u);
    auto start = std::chrono::steady_clock::now();
    RukPortHandle port = RukOpenCom(static_cast<int16_t>(sim.port()), 115200, 0);
    auto took = std::chrono::steady_clock::now() - start;
    rukht::SetTickOffsetForTesting(0);
    ASSERT_NE(port, nullptr);
    EXPECT_GE(took, std::chrono::milliseconds(100));
    EXPECT_LT(took, std::chrono::seconds(10));
    RukCloseCom(port);
}

TEST(ComPort, MissingOrUnsuitableDeviceDoesNotOpen) {
    TempFolder folder;
    std::string plainFile = folder.File("not-a-tty");
    close(open(plainFile.c_str(), O_CREAT | O_WRONLY, 0600));
    for (const std::string &path : {folder.File("missing"), plainFile}) {
        ASSERT_NE(RukHTSetPortDevice(3, path.c_str()), 0);
        EXPECT_EQ(RukOpenCom(3, 115200, 0), nullptr) << path;
    }
    RukHTSetPortDevice(3, nullptr);
}

// Device paths cross the interface in code page 932 and reach the file system as UTF-8.
TEST(ComPort, DevicePathInCodePage932) {
    SimPort sim("expect VOL\n");
    TempFolder folder;
    ASSERT_EQ(symlink(sim.device().c_str(), folder.File("\xE3\x83\x9D\xE3\x83\xBC\xE3\x83\x88").c_str()), 0);
    ASSERT_NE(RukHTSetPortDevice(5, (folder.path() + "/ポート").c_str()), 0);  // CP932 literal
    RukPortHandle port = RukOpenCom(5, 115200, 0);
    ASSERT_NE(port, nullptr);
    EXPECT_NE(RukWriteCom(port, "VOL\r"), 0);
    EXPECT_TRUE(sim.WaitDone()) << sim.Report();
    RukCloseCom(port);
    RukHTSetPortDevice(5, nullptr);
}

TEST(ComPort, PortInUseDoesNotOpenTwice) {
    SimPort sim("ignore 100000\n");
    RukPortHandle first = RukOpenCom(static_cast<int16_t>(sim.port()), 115200, 0);
    ASSERT_NE(first, nullptr);
    EXPECT_EQ(RukOpenCom(static_cast<int16_t>(sim.port()), 115200, 0), nullptr);
    EXPECT_NE(RukCloseCom(first), 0);
    RukPortHandle again = RukOpenCom(static_cast<int16_t>(sim.port()), 115200, 0);
    EXPECT_NE(again, nullptr);
    RukCloseCom(again);
}

TEST(ComPort, LineSettingsThatCannotBeAppliedCloseThePort) {
    SimPort sim("ignore 100000\n");
    {
        SerialFaults faults;
        faults.plan().failApplyFrom = 1;
        EXPECT_EQ(RukOpenCom(static_cast<int16_t>(sim.port()), 115200, 0), nullptr);
    }
    RukPortHandle port = RukOpenCom(static_cast<int16_t>(sim.port()), 115200, 0);  // not left locked
    EXPECT_NE(port, nullptr);
    RukCloseCom(port);
}

TEST(ComPort, NoPortMeansNothingIsDone) {
    for (RukPortHandle none : {static_cast<RukPortHandle>(nullptr), AllBitsSet()}) {
        char out[256] = "junk";
        EXPECT_EQ(RukReadCom(none, out, 13), -9);
        EXPECT_STREQ(out, "");
        EXPECT_EQ(RukCloseCom(none), 0);
        EXPECT_EQ(RukWriteCom(none, "ACK\r"), 0);
        EXPECT_EQ(RukWriteComEx(none, "ACK\r", 4), 0);
        EXPECT_EQ(RukClearCom(none), 0);
    }
}

// A closed or made-up handle is no port, not a crash.
TEST(ComPort, HandleThatIsNotOpenIsNoPort) {
    SimPort sim("ignore 100000\n");
    RukPortHandle port = RukOpenCom(static_cast<int16_t>(sim.port()), 115200, 0);
    ASSERT_NE(port, nullptr);
    EXPECT_NE(RukCloseCom(port), 0);
    int madeUp = 0;
    for (RukPortHandle stale : {port, static_cast<RukPortHandle>(&madeUp)}) {
        char out[256] = "junk";
        EXPECT_EQ(RukCloseCom(stale), 0);
        EXPECT_EQ(RukReadCom(stale, out, 13), -9);
        EXPECT_STREQ(out, "");
        EXPECT_EQ(RukWriteCom(stale, "ACK\r"), 0);
        EXPECT_EQ(RukClearCom(stale), 0);
    }
}

TEST(ComPort, WritesReachTheTerminalExactly) {
    SimPort sim("expect VOL\nexpect-bytes 5\nexpect END\n");
    RukPortHandle port = RukOpenCom(static_cast<int16_t>(sim.port()), 115200, 0);
    ASSERT_NE(port, nullptr);
    EXPECT_NE(RukWriteCom(port, "VOL\r"), 0);
    const char binary[] = {'\x00', '\x0F', '\r', '\xFF', 'Z', 'n', 'o', 't'};
    EXPECT_NE(RukWriteComEx(port, binary, 5), 0);
    EXPECT_NE(RukWriteComEx(port, binary, 0), 0);
    EXPECT_EQ(RukWriteComEx(port, binary, -1), 0);
    EXPECT_EQ(RukWriteCom(port, nullptr), 0);
    EXPECT_NE(RukWriteCom(port, "END\r"), 0);
    EXPECT_TRUE(sim.WaitDone()) << sim.Report();
    EXPECT_EQ(sim.HostBytes(), std::string("VOL\r") + std::string(binary, 5) + "END\r");
    RukCloseCom(port);
}

// The line is raw both ways: every byte value arrives as it was sent, none is mapped (CR, LF),
// swallowed (XON, XOFF, interrupt, erase, end-of-file characters), stripped to 7 bits or echoed.
TEST(ComPort, EveryByteValueCrossesTheLineUnchangedBothWays) {
    std::string all;
    for (int c = 0; c < 256; ++c) all += static_cast<char>(c);
    std::string low, high;  // all but CR, split in two lines of at most 255 characters
    for (int c = 0; c < 256; ++c)
        if (c != '\r') (c < 0x80 ? low : high) += static_cast<char>(c);
    SimPort sim([low, high](rukht::sim::Line &line) {
        std::string got;
        if (!line.ReadBytes(&got, 256, 10000)) return line.Fail("only " + std::to_string(got.size()) + " bytes");
        line.Send(low + "\r");
        if (!line.ReadBytes(&got, 1, 10000)) return line.Fail("no second request");
        line.Send(high + "\r");
        line.Ignore(300);  // anything echoed back shows in the transcript
    });
    RukPortHandle port = RukOpenCom(static_cast<int16_t>(sim.port()), 115200, 0);
    ASSERT_NE(port, nullptr);
    ASSERT_NE(RukWriteComEx(port, all.data(), 256), 0);
    char out[256];
    ASSERT_EQ(RukReadCom(port, out, 13), static_cast<int32_t>(low.size()) + 1);
    EXPECT_EQ(std::string(out, low.size() + 1), low + "\r");
    ASSERT_NE(RukWriteComEx(port, "\n", 1), 0);
    ASSERT_EQ(RukReadCom(port, out, 13), static_cast<int32_t>(high.size()) + 1);
    EXPECT_EQ(std::string(out, high.size() + 1), high + "\r");
    EXPECT_TRUE(sim.WaitDone()) << sim.Report();
    EXPECT_EQ(sim.HostBytes(), all + "\n");
    RukCloseCom(port);
}

// Every write is preceded by a gap of at least 2 ms.
TEST(ComPort, WritesKeepTheirGap) {
    SimPort sim("ignore 100000\n");
    RukPortHandle port = RukOpenCom(static_cast<int16_t>(sim.port()), 115200, 0);
    ASSERT_NE(port, nullptr);
    auto start = std::chrono::steady_clock::now();
    for (int i = 0; i < 25; ++i) ASSERT_NE(RukWriteCom(port, "ACK\r"), 0);
    EXPECT_GE(std::chrono::steady_clock::now() - start, std::chrono::milliseconds(50));
    RukCloseCom(port);
}

// The platform's clock, noting for every sleep until a deadline how far off the deadline was.
struct SleepUntil {
    uint64_t deadline, calledAt;
};
std::vector<SleepUntil> g_sleepsUntil;

void RecordingSleepUntil(uint64_t deadline) {
    g_sleepsUntil.push_back({deadline, rukht::PlatformClock().micros()});
    rukht::PlatformClock().sleepUntilMicros(deadline);
}

// However long the host works between a receive and its answer, the answer starts at least
// 2 ms after the last byte the line carried, whether the terminal sent it or the host did; a
// write after 2 ms or more of quiet waits for nothing.
TEST(ComPort, WritesComeTwoMillisecondsAfterTheLinesLastByte) {
    SimPort sim(
        "expect GO\nsend R1\r\nexpect ACK\nsend R2\r\nexpect ACK\nsend R3\r\nexpect ACK\n"
        "send R4\r\nexpect ACK\nexpect ACK\nexpect ACK\n");
    SerialFaults faults;
    rukht::ClockBackend clock = rukht::PlatformClock();
    clock.sleepUntilMicros = RecordingSleepUntil;
    rukht::SetClockForTesting(&clock);
    g_sleepsUntil.clear();
    RukPortHandle port = RukOpenCom(static_cast<int16_t>(sim.port()), 115200, 0);
    ASSERT_NE(port, nullptr);
    ASSERT_NE(RukWriteCom(port, "GO\r"), 0);
    char out[256];
    std::vector<SleepUntil> afterQuiet;  // the writes' sleeps after 3 ms of work
    for (unsigned workMs : {0u, 1u, 3u, 0u}) {
        ASSERT_GT(RukReadCom(port, out, 13), 0) << sim.Report();
        if (workMs) rukht::SleepAtLeastMs(workMs);  // storing the record
        const size_t sleepsBefore = g_sleepsUntil.size();
        ASSERT_NE(RukWriteCom(port, "ACK\r"), 0);
        if (workMs == 3)
            afterQuiet.assign(g_sleepsUntil.begin() + static_cast<long>(sleepsBefore), g_sleepsUntil.end());
    }
    ASSERT_NE(RukWriteCom(port, "ACK\r"), 0);
    ASSERT_NE(RukWriteCom(port, "ACK\r"), 0);
    EXPECT_TRUE(sim.WaitDone()) << sim.Report();
    RukCloseCom(port);
    rukht::SetClockForTesting(nullptr);

    // The line's last byte came before the 3 ms of work: the write went out at once.
    for (const SleepUntil &sleep : afterQuiet) EXPECT_LE(sleep.deadline, sleep.calledAt);

    const std::vector<rukht::testing::RecordedWrite> writes = faults.writes();
    ASSERT_EQ(writes.size(), 7u);
    for (size_t i = 1; i < writes.size(); ++i) {
        SCOPED_TRACE(i);
        // What was sent before is on the wire 10 bits a byte, at 115200 bit/s.
        const uint64_t wireMicros = writes[i - 1].bytes.size() * 10 * 1000000u / 115200;
        EXPECT_GE(writes[i].atMicros, writes[i].lastReceivedMicros + 2000);
        EXPECT_GE(writes[i].atMicros, writes[i - 1].atMicros + wireMicros + 2000);
    }
}

// A peer that takes nothing: once the line's buffer is full, a write is abandoned after its
// time-out (50 + 5 ms per byte) instead of hanging. The buffer is filled beforehand through a
// second descriptor of the same device, at once rather than at the line's pace.
TEST(ComPort, WriteToAPeerThatTakesNothingEnds) {
    int master = posix_openpt(O_RDWR | O_NOCTTY);
    ASSERT_GE(master, 0);
    ASSERT_EQ(grantpt(master), 0);
    ASSERT_EQ(unlockpt(master), 0);
    int filler = open(ptsname(master), O_RDWR | O_NOCTTY | O_NONBLOCK);
    ASSERT_GE(filler, 0);
    // Raw, as the port sets the line: in cooked mode the kernel keeps room back for output
    // processing, which the port's switch to raw would free for its write.
    struct termios raw;
    ASSERT_EQ(tcgetattr(filler, &raw), 0);
    cfmakeraw(&raw);
    ASSERT_EQ(tcsetattr(filler, TCSANOW, &raw), 0);
    const std::string block(1000, 'x');
    size_t buffered = 0;
    // Full once a few short pauses free no more room (the kernel moves bytes on behind the
    // writes).
    for (int pauses = 0; pauses < 5;) {
        const ssize_t n = write(filler, block.data(), block.size());
        if (n > 0) {
            buffered += static_cast<size_t>(n);
            pauses = 0;
        } else {
            usleep(20 * 1000);
            ++pauses;
        }
    }
    ASSERT_GT(buffered, 0u);
    ASSERT_NE(RukHTSetPortDevice(4, ptsname(master)), 0);
    RukPortHandle port = RukOpenCom(4, 115200, 0);
    char reason[256] = "";
    rukht::LastOsError(reason, sizeof reason);
    ASSERT_NE(port, nullptr) << reason;
    const auto start = std::chrono::steady_clock::now();
    EXPECT_EQ(RukWriteComEx(port, block.data(), 100), 0);
    const auto took = std::chrono::steady_clock::now() - start;
    EXPECT_GE(took, std::chrono::milliseconds(500));  // 50 + 5 * 100 ms, on a coarser tick
    EXPECT_LT(took, std::chrono::seconds(30));
    RukCloseCom(port);
    close(filler);
    close(master);
    RukHTSetPortDevice(4, nullptr);
}

TEST(ComPort, FailedWriteIsReportedAsZero) {
    SimPort sim("ignore 100000\n");
    RukPortHandle port = RukOpenCom(static_cast<int16_t>(sim.port()), 115200, 0);
    ASSERT_NE(port, nullptr);
    SerialFaults faults;
    faults.plan().failWrites = true;
    EXPECT_EQ(RukWriteCom(port, "ACK\r"), 0);
    EXPECT_EQ(RukWriteComEx(port, "ACK\r", 4), 0);
    RukCloseCom(port);
}

// Clearing reads until a read comes back empty: 250 waiting bytes taken 10 at a time.
TEST(ComPort, ClearReadsUntilNothingIsLeft) {
    SimPort sim("expect GO\nraw " + std::string(250, 'z') + "\nexpect *\n");
    RukPortHandle port = RukOpenCom(static_cast<int16_t>(sim.port()), 115200, 0);
    ASSERT_NE(port, nullptr);
    ASSERT_NE(RukWriteCom(port, "GO\r"), 0);
    ASSERT_TRUE(sim.WaitTerminalSent(250));
    SerialFaults faults;
    faults.plan().maxReadBytes = 10;
    EXPECT_EQ(RukClearCom(port), 0);
    EXPECT_EQ(faults.bytesRead(), 250u);
    EXPECT_EQ(faults.readCalls(), 26);
    RukCloseCom(port);
}

TEST(ComPort, ClearEndsOnAPortThatKeepsReceiving) {
    SimPort sim([](rukht::sim::Line &line) {
        std::string go;
        line.ReadLine(&go, 10000);
        for (int i = 0; i < 400 && !line.Stopping(); ++i) {
            line.Send(std::string(30, 'q'));
            line.Pause(2);
        }
    });
    RukPortHandle port = RukOpenCom(static_cast<int16_t>(sim.port()), 115200, 0);
    ASSERT_NE(port, nullptr);
    ASSERT_NE(RukWriteCom(port, "GO\r"), 0);
    rukht::SleepMs(100);
    for (int i = 0; i < 5; ++i) EXPECT_EQ(RukClearCom(port), 0);
    RukCloseCom(port);
}

TEST(ComPort, CloseDiscardsWhatWasNotRead) {
    SimPort sim("expect GO\nraw ACK\\r\nignore 100000\n");
    RukPortHandle port = RukOpenCom(static_cast<int16_t>(sim.port()), 115200, 0);
    ASSERT_NE(port, nullptr);
    ASSERT_NE(RukWriteCom(port, "GO\r"), 0);
    ASSERT_TRUE(sim.WaitTerminalSent(4));
    EXPECT_NE(RukCloseCom(port), 0);
    port = RukOpenCom(static_cast<int16_t>(sim.port()), 115200, 0);
    ASSERT_NE(port, nullptr);
    char out[256];
    EXPECT_EQ(RukReadCom(port, out, 13), -1);
    RukCloseCom(port);
}

}  // namespace

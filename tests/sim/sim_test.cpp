// The simulated terminal itself: its own frames against the worked example, its scripts, and
// its adapter, driven from a raw pseudo-terminal without the library.
#include <gtest/gtest.h>

#include <cerrno>
#include <chrono>

#include <fcntl.h>
#include <poll.h>
#include <stdlib.h>
#include <sys/wait.h>
#include <termios.h>
#include <unistd.h>

#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

#include "sim/frames.h"
#include "sim/script.h"
#include "sim/terminal.h"
#include "support/temp_folder.h"

namespace {

using namespace rukht::sim;

TEST(SimFrames, WorkedExampleUnderBothTypes) {
    EXPECT_EQ(BuildFrame('D', "A001,12", 1), "^DA001,12*2D\r");
    EXPECT_EQ(BuildFrame('D', "A001,12", 2), "^DA001,12*8B\r");
    EXPECT_EQ(BuildFrame('D', "", 1), "^D*CC\r");
    EXPECT_EQ(BuildFrame('D', "", 2), "^D*2A\r");
    char command = 0;
    std::string text;
    EXPECT_EQ(ReadFrame("^DA001,12*2D", 1, &command, &text), FrameCheck::Valid);
    EXPECT_EQ(command, 'D');
    EXPECT_EQ(text, "A001,12");
    EXPECT_EQ(ReadFrame("^DA001,12*2D", 2, &command, &text), FrameCheck::BadChecksum);
    EXPECT_EQ(ReadFrame("^DA001,12*2d", 1, &command, &text), FrameCheck::BadChecksum);
    EXPECT_EQ(ReadFrame("ACK", 1, &command, &text), FrameCheck::Malformed);
    std::string bad = BuildBadChecksumFrame('D', "A001,12", 1);
    EXPECT_EQ(ReadFrame(bad.substr(0, bad.size() - 1), 1, &command, &text), FrameCheck::BadChecksum);
}

TEST(SimScript, RejectsWhatItCannotRead) {
    Script script;
    std::string error;
    EXPECT_TRUE(ParseScript("# comment\n\nexpect VOL\r\nsend ACK\nsplit 5 A|B\\r\ncrc 2\n", &script, &error)) << error;
    EXPECT_EQ(script.size(), 4u);
    for (const char *bad : {"fly away\n", "delay soon\n", "crc 3\n", "raw \\q\n", "raw \\x4\n", "frame\n"}) {
        EXPECT_FALSE(ParseScript(bad, &script, &error)) << bad;
        EXPECT_NE(error.find("line 1"), std::string::npos);
    }
}

// A raw end of the line, as a host without the library would have it.
class RawHost {
  public:
    explicit RawHost(const std::string &path) { fd_ = open(path.c_str(), O_RDWR | O_NOCTTY | O_NONBLOCK); }
    ~RawHost() { close(fd_); }
    void SetRate(speed_t speed) {
        struct termios tio;
        tcgetattr(fd_, &tio);
        cfmakeraw(&tio);
        cfsetispeed(&tio, speed);
        cfsetospeed(&tio, speed);
        tcsetattr(fd_, TCSANOW, &tio);
    }
    void Send(const std::string &bytes) { ASSERT_EQ(write(fd_, bytes.data(), bytes.size()), (ssize_t)bytes.size()); }
    // What arrives until `count` bytes are there or the time is up. A read right after a poll
    // that said readable finds the bytes: the pseudo-terminal hands them over inside the read.
    std::string Receive(size_t count, int waitMs) {
        std::string got;
        struct pollfd p = {fd_, POLLIN, 0};
        auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(waitMs);
        while (got.size() < count) {
            auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline -
                                                                              std::chrono::steady_clock::now())
                            .count();
            if (left <= 0 || poll(&p, 1, static_cast<int>(left)) <= 0) break;
            char buffer[256];
            ssize_t n = read(fd_, buffer, sizeof buffer);
            if (n <= 0) break;
            got.append(buffer, static_cast<size_t>(n));
        }
        return got;
    }
    // Whatever arrives within the time (for checking that nothing does).
    std::string ReceiveAny(int waitMs) {
        std::string got;
        struct pollfd p = {fd_, POLLIN, 0};
        while (poll(&p, 1, waitMs) > 0) {
            char buffer[256];
            ssize_t n = read(fd_, buffer, sizeof buffer);
            if (n <= 0) break;
            got.append(buffer, static_cast<size_t>(n));
        }
        return got;
    }

  private:
    int fd_;
};

TEST(SimTerminal, ScriptAnswersAndFailsOnTheUnexpected) {
    Terminal terminal;
    ASSERT_TRUE(terminal.Start(ScriptScenario("expect VOL\nsend ACK\nexpect-frame D A001,12\nexpect END\n")));
    RawHost host(terminal.DevicePath());
    host.SetRate(B115200);
    host.Send("VOL\r");
    EXPECT_EQ(host.Receive(4, 20000), "ACK\r");
    host.Send("^DA001,12*2D\r");
    host.Send("NAK\r");
    ASSERT_TRUE(terminal.WaitDone(10000));
    EXPECT_NE(terminal.Failure().find("expected \"END\", got \"NAK\""), std::string::npos) << terminal.Failure();
    std::vector<std::string> lines = terminal.transcript().HostLines();
    EXPECT_EQ(lines, (std::vector<std::string>{"VOL", "^DA001,12*2D", "NAK"}));
}

uint64_t NowNs() {
    return static_cast<uint64_t>(
        std::chrono::duration_cast<std::chrono::nanoseconds>(std::chrono::steady_clock::now().time_since_epoch())
            .count());
}

// The host sends a request at `sentNs` and reads the answer as it comes. On a paced line no
// byte can be there sooner than the wire carries the request and the answer up to that byte,
// however late the host gets to read: after every read, (request + bytes so far) * 10 bits
// must fit into the time since the request went out. Returns what came.
std::string ReceivePaced(int fd, size_t requestBytes, size_t count, uint32_t rate, uint64_t sentNs) {
    const uint64_t byteNs = 10u * 1000000000u / rate;
    std::string got;
    struct pollfd p = {fd, POLLIN, 0};
    while (got.size() < count && poll(&p, 1, 20000) > 0) {
        char buffer[256];
        ssize_t n = read(fd, buffer, sizeof buffer);
        if (n <= 0) break;
        const uint64_t now = NowNs();
        got.append(buffer, static_cast<size_t>(n));
        EXPECT_LE((requestBytes + got.size()) * byteNs, now - sentNs)
            << got.size() << " bytes at " << rate << " bit/s came sooner than the wire carries them";
    }
    return got;
}

// --baud: the terminal takes the host's line and sends its answer no faster than a wire at
// that rate, at each rate.
TEST(SimTerminal, PacedLineIsNeverFasterThanTheWire) {
    const std::string answer = "^D" + std::string(60, 'x') + "*00\r";
    for (uint32_t rate : {9600u, 38400u, 115200u}) {
        TerminalOptions options;
        options.wireBaudRate = rate;
        Terminal terminal(options);
        ASSERT_TRUE(terminal.Start(ScriptScenario("expect " + std::string(40, 'v') + "\nraw " +
                                                  answer.substr(0, answer.size() - 1) + "\\r\n")));
        int fd = open(terminal.DevicePath().c_str(), O_RDWR | O_NOCTTY | O_NONBLOCK);
        ASSERT_GE(fd, 0);
        const std::string request = std::string(40, 'v') + "\r";
        const uint64_t sent = NowNs();
        ASSERT_EQ(write(fd, request.data(), request.size()), static_cast<ssize_t>(request.size()));
        EXPECT_EQ(ReceivePaced(fd, request.size(), answer.size(), rate, sent), answer) << rate;
        close(fd);
        EXPECT_TRUE(terminal.WaitDone(10000));
        EXPECT_EQ(terminal.Failure(), "") << rate;
    }
}

// The transcript keeps its latest bytes only; the sink sees every entry as it is made.
TEST(SimTranscript, KeepsABoundedTailAndHandsEveryEntryToTheSink) {
    Transcript transcript;
    std::vector<std::string> sunk;
    transcript.Configure(100, [&](const TranscriptEntry &entry) { sunk.push_back(entry.bytes); });
    for (int i = 0; i < 50; ++i) transcript.Add({0, Side::Terminal, std::string(30, 'a' + i % 26), 9600, true});
    transcript.Add({0, Side::Host, std::string(150, 'z'), 9600, true});
    ASSERT_EQ(sunk.size(), 51u);
    std::vector<TranscriptEntry> kept = transcript.Entries();
    ASSERT_EQ(kept.size(), 1u);  // the newest stays even when longer than the tail
    EXPECT_EQ(kept[0].bytes, std::string(150, 'z'));
    EXPECT_EQ(transcript.Dropped(), 50u);
    EXPECT_EQ(transcript.Format().rfind("(50 earlier entries not kept)\n", 0), 0u) << transcript.Format();
    transcript.Add({0, Side::Host, "ACK\r", 9600, true});
    EXPECT_EQ(transcript.BytesFrom(Side::Host), "ACK\r");
    transcript.Add({0, Side::Host, "NAK\r", 9600, true});
    EXPECT_EQ(transcript.BytesFrom(Side::Host), "ACK\rNAK\r");
}

// Waits until the terminal has taken `count` bytes from the host in all. The terminal reads the
// line rate when it takes bytes, so the host changes the rate only after that.
bool TookHostBytes(const Terminal &terminal, size_t count) {
    for (int waited = 0; waited < 20000; waited += 2) {
        if (terminal.transcript().BytesFrom(Side::Host).size() >= count) return true;
        usleep(2000);
    }
    return false;
}

bool AdapterReaches(const Terminal &terminal, uint32_t rate) {
    for (int waited = 0; waited < 20000 && terminal.AdapterBaudRate() != rate; waited += 2) usleep(2000);
    return terminal.AdapterBaudRate() == rate;
}

// The adapter answers its probe only at its own rate, and switches rate on 0x07, code, "Q",
// each a byte on its own.
TEST(SimTerminal, AdapterAnswersOnlyAtItsRate) {
    TerminalOptions options;
    options.adapter.present = true;
    options.adapter.baudRate = 19200;
    Terminal terminal(options);
    ASSERT_TRUE(terminal.Start(ScriptScenario("expect VOL\nsend ACK\n")));
    RawHost host(terminal.DevicePath());
    host.SetRate(B9600);
    host.Send("\x0F");
    ASSERT_TRUE(TookHostBytes(terminal, 1));
    EXPECT_EQ(host.ReceiveAny(300), "");
    host.SetRate(B19200);
    host.Send("\x0F");
    EXPECT_EQ(host.Receive(1, 20000), "\x0F");
    size_t sent = 2;
    for (const char *byte : {"\x07", "5", "Q"}) {
        host.Send(byte);
        ASSERT_TRUE(TookHostBytes(terminal, ++sent)) << byte;
    }
    EXPECT_TRUE(AdapterReaches(terminal, 57600));
    host.Send("VOL\r");  // still at 19200: not understood by the terminal
    ASSERT_TRUE(TookHostBytes(terminal, sent + 4));
    EXPECT_EQ(host.ReceiveAny(300), "");
    host.SetRate(B57600);
    host.Send("VOL\r");
    EXPECT_EQ(host.Receive(4, 20000), "ACK\r");
    EXPECT_TRUE(terminal.WaitDone(10000));
    EXPECT_EQ(terminal.Failure(), "");
}

}  // namespace

namespace {

// The program: prints the device first, plays the script, exits 0 when it passed. The script
// ends on the terminal's answer: the program keeps the line open until the host has read it
// (closing a pseudo-terminal's master hangs up its slave, and unread input is discarded).
TEST(SimProgram, PlaysAScriptFileOnANewPseudoTerminal) {
    char scriptPath[] = "/tmp/rukht-sim-script-XXXXXX";
    int fd = mkstemp(scriptPath);
    ASSERT_GE(fd, 0);
    const std::string script = "expect VOL\nframe D A001,12\n";
    ASSERT_EQ(write(fd, script.data(), script.size()), static_cast<ssize_t>(script.size()));
    close(fd);
    std::string command = std::string("./rukht-sim --linger 0 --expect-timeout 20000 --script ") + scriptPath;
    FILE *sim = popen(command.c_str(), "r");
    ASSERT_NE(sim, nullptr);
    char device[256] = "";
    ASSERT_NE(fgets(device, sizeof device, sim), nullptr);
    device[strcspn(device, "\n")] = '\0';
    {
        RawHost host(device);
        host.SetRate(B115200);
        host.Send("VOL\r");
        EXPECT_EQ(host.Receive(13, 20000), "^DA001,12*2D\r");
    }
    int status = pclose(sim);
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << status;
    unlink(scriptPath);
}

// The program with --baud paces its line, writes the transcript as it goes, and refuses a rate
// that is no positive number.
TEST(SimProgram, PacesItsLineAndWritesTheTranscriptAsItGoes) {
    char transcriptPath[] = "/tmp/rukht-sim-transcript-XXXXXX";
    int fd = mkstemp(transcriptPath);
    ASSERT_GE(fd, 0);
    close(fd);
    // The terminal's waits are long and the host ends the exchange with "CAN": a host that a
    // loaded machine starts late still finds the terminal. The line is a link that goes before
    // the line closes, so that a host later still finds no device, rather than another
    // program's pseudo-terminal that got the number next.
    char linkFolder[] = "/tmp/rukht-sim-link-XXXXXX";
    ASSERT_NE(mkdtemp(linkFolder), nullptr);
    const std::string link = std::string(linkFolder) + "/line";
    std::string command = std::string("./rukht-sim --linger 0 --expect-timeout 20000 --baud 19200 --link ") + link +
                          " --transcript " + transcriptPath + " --scenario upload=name=S,count=2,size=20";
    FILE *sim = popen(command.c_str(), "r");
    ASSERT_NE(sim, nullptr);
    char device[256] = "";
    ASSERT_NE(fgets(device, sizeof device, sim), nullptr);
    device[strcspn(device, "\n")] = '\0';
    {
        int host = open(device, O_RDWR | O_NOCTTY | O_NONBLOCK);
        ASSERT_GE(host, 0);
        const uint64_t sent = NowNs();
        ASSERT_EQ(write(host, "VOL\r", 4), 4);
        const std::string name = ReceivePaced(host, 4, 9, 19200, sent);  // ^#S@2*XX\r
        EXPECT_EQ(name.substr(0, 5), "^#S@2") << name;
        ASSERT_EQ(write(host, "CAN\r", 4), 4);  // the host gives up: the terminal ends at once
        close(host);
    }
    const int status = pclose(sim);
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << status;
    EXPECT_FALSE(std::filesystem::exists(std::filesystem::symlink_status(link)));
    rmdir(linkFolder);
    std::FILE *file = std::fopen(transcriptPath, "rb");
    ASSERT_NE(file, nullptr);
    char text[4096] = "";
    size_t n = std::fread(text, 1, sizeof text - 1, file);
    std::fclose(file);
    text[n] = '\0';
    EXPECT_NE(std::strstr(text, "host"), nullptr) << text;
    EXPECT_NE(std::strstr(text, "VOL\\r"), nullptr) << text;
    unlink(transcriptPath);
    for (const char *bad : {"0", "fast", "-5"}) {
        std::string refused = std::string("./rukht-sim --baud ") + bad + " --scenario upload >/dev/null 2>&1";
        int status = std::system(refused.c_str());
        EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 2) << bad;
    }
}

}  // namespace

using rukht::testing::ReadBytes;

// The program's download writes each record to its output file as it stores it (it keeps none
// in memory), so the file already holds them while the exchange still runs.
TEST(SimProgram, DownloadWritesEachRecordAsItIsStored) {
    char outputPath[] = "/tmp/rukht-sim-output-XXXXXX";
    int fd = mkstemp(outputPath);
    ASSERT_GE(fd, 0);
    close(fd);
    std::string command = std::string("./rukht-sim --linger 0 --expect-timeout 5000 --scenario download=output=") +
                          outputPath;
    FILE *sim = popen(command.c_str(), "r");
    ASSERT_NE(sim, nullptr);
    char device[256] = "";
    ASSERT_NE(fgets(device, sizeof device, sim), nullptr);
    device[strcspn(device, "\n")] = '\0';
    {
        RawHost host(device);
        host.SetRate(B115200);
        host.Send("MASTER\r");
        EXPECT_EQ(host.Receive(4, 20000), "ACK\r");
        host.Send(BuildFrame('0', "A01,12", 1));
        EXPECT_EQ(host.Receive(4, 20000), "ACK\r");
        host.Send(BuildFrame('1', "りんご,3", 1));
        EXPECT_EQ(host.Receive(4, 20000), "ACK\r");
        EXPECT_EQ(ReadBytes(outputPath), "A01,12\nりんご,3\n");
        host.Send("END\r");
        EXPECT_EQ(host.Receive(4, 20000), "ACK\r");
    }
    int status = pclose(sim);
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << status;
    EXPECT_EQ(ReadBytes(outputPath), "A01,12\nりんご,3\n");
    unlink(outputPath);
}

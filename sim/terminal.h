// The simulated handheld terminal: one end of a serial line (a pseudo-terminal it creates, or a
// device it is given) on which a scenario plays the terminal's side while the transcript
// records every byte. An RE-705 adapter can sit in front of it. One thread of its own does it
// all: the scenario's waits are where the host's bytes are taken.
//
//   sim::Terminal terminal(options);
//   terminal.Start(sim::ScriptScenario("expect VOL\nsend ACK\n"));
//   ... the library opens terminal.DevicePath() ...
//   terminal.WaitDone(10000);  terminal.Failure();  terminal.transcript().HostLines();
#pragma once

#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <deque>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <thread>

#include "sim/transcript.h"

namespace rukht::sim {

struct AdapterOptions {
    bool present = false;
    uint32_t baudRate = 9600;  // the adapter's rate before the host sets it
};

struct TerminalOptions {
    std::string device;              // empty: create a pseudo-terminal
    uint32_t deviceBaudRate = 9600;  // rate set on a given device (and on a new pty's slave)
    int checksumType = 1;            // of the frames the terminal builds and checks
    uint32_t terminalBaudRate = 0;   // nonzero: the terminal only understands bytes at this rate
    AdapterOptions adapter;
    uint32_t expectTimeoutMs = 10000;  // how long a scenario waits for the host by default
    // Nonzero: the line carries bytes as a serial wire at this many bit/s would (10 bits a
    // byte), both ways: what the terminal sends reaches the host as a steady stream at that
    // pace, and what the host writes reaches the terminal no sooner than the wire brings it.
    // 0: bytes cross as fast as the pseudo-terminal takes them.
    uint32_t wireBaudRate = 0;
    // How many bytes of the latest line traffic the in-memory transcript keeps (older entries
    // are let go, so memory stays flat over long runs); 0 keeps everything.
    size_t transcriptTailBytes = 256 * 1024;
    // Called with every transcript entry as it is made (rukht-sim --transcript writes it out).
    std::function<void(const TranscriptEntry &)> transcriptSink;
};

class Terminal;

// What a scenario sees: the host's bytes arriving and the means to answer.
class Line {
  public:
    // The next line from the host, CR removed. False on time-out or stop.
    bool ReadLine(std::string *line, uint32_t timeoutMs);
    bool ReadLine(std::string *line);  // with the default time-out
    // Exactly `count` bytes from the host. False on time-out or stop (*bytes holds what came).
    bool ReadBytes(std::string *bytes, size_t count, uint32_t timeoutMs);
    // Takes whatever the host sends during `milliseconds` without answering; returns it.
    std::string Ignore(uint32_t milliseconds);

    bool Send(const std::string &bytes);     // raw bytes, as one write
    bool SendLine(const std::string &text);  // text and CR
    bool SendFrame(char command, const std::string &text);
    bool SendBadChecksumFrame(char command, const std::string &text);
    void Pause(uint32_t milliseconds);  // ends early on stop
    // Waits until the host has read everything sent so far (taking its bytes meanwhile): what
    // is sent next then reaches the host in a read of its own. False after the time or on stop.
    bool WaitHostTookAll(uint32_t timeoutMs);

    int checksumType() const;
    void SetChecksumType(int type);
    uint32_t defaultTimeoutMs() const;
    uint32_t CurrentBaudRate() const;  // of the line, as the host set it
    // The pace of the wire from here on (TerminalOptions::wireBaudRate; 0: no pacing).
    void SetWireBaudRate(uint32_t bitsPerSecond);
    uint32_t WireBaudRate() const;
    bool Stopping() const;
    // Marks the scenario failed (the first reason is kept); the scenario should then return.
    void Fail(const std::string &reason);

  private:
    friend class Terminal;
    explicit Line(Terminal *terminal) : terminal_(terminal) {}
    Terminal *terminal_;
};

using Scenario = std::function<void(Line &line)>;

class Terminal {
  public:
    explicit Terminal(TerminalOptions options = {});
    ~Terminal();
    Terminal(const Terminal &) = delete;
    Terminal &operator=(const Terminal &) = delete;

    // Creates the pseudo-terminal (or opens the device) and starts listening: from here on every
    // host byte is recorded and the adapter answers. DevicePath is valid afterwards.
    bool Open(std::string *error = nullptr);
    // Opens if need be and plays the scenario on the terminal's thread. Another scenario may
    // follow once this one is done (WaitDone); bytes that arrived in between are waiting for it.
    bool Start(Scenario scenario, std::string *error = nullptr);
    // The path the library opens: the pty's slave, or the given device.
    const std::string &DevicePath() const { return devicePath_; }
    // Waits for the scenario to end; false when it is still running after the time.
    bool WaitDone(uint32_t timeoutMs);
    bool Done() const { return done_; }
    // Waits until the host has read every byte the terminal sent: on a pseudo-terminal its
    // slave's input queue is empty, on a device the port's output queue. Closing the line
    // before would lose them, because a pseudo-terminal whose master closes hangs up its slave
    // and the kernel discards the input the host has not read yet. False after the time.
    bool WaitHostTookAll(uint32_t timeoutMs);
    // Waits until the terminal has read every byte the host wrote so far (the line holds none
    // for it any more). False after the time.
    bool WaitTookHostBytes(uint32_t timeoutMs);
    // Ends the scenario (its waits return false) and the line at once; the transcript stays
    // readable. Bytes the host has not read yet are lost (see WaitHostTookAll).
    void Stop();

    std::string Failure() const;  // empty while nothing failed
    const Transcript &transcript() const { return transcript_; }
    uint32_t CurrentBaudRate() const;
    uint32_t AdapterBaudRate() const { return adapterRate_; }
    // Bytes the terminal and the adapter have written to the line, each write counted once it
    // is complete: the host's next read finds them.
    size_t SentBytes() const { return sentBytes_; }

  private:
    friend class Line;
    enum class AdapterState { Idle, WantCode, WantEnd };

    void Run();
    void Wake();
    // Takes the host's bytes as they come until `ready` holds, the time runs out or the
    // terminal stops. Every wait of the terminal goes through here, so the transcript and the
    // adapter see every byte whatever the scenario is doing.
    bool PumpUntil(uint32_t timeoutMs, const std::function<bool()> &ready);
    bool PumpUntilNs(uint64_t deadlineNs, const std::function<bool()> &ready);
    void ReadHostBytes();
    // Hands the host's bytes still on the wire to the terminal once the wire has brought them;
    // the time the next ones arrive (0: none on the wire).
    uint64_t DeliverArrivedBytes();
    // Nanoseconds a byte takes on the wire; 0 without pacing.
    uint64_t ByteTimeNs() const;
    bool WritePaced(const std::string &bytes);
    bool WriteNow(const char *bytes, size_t count);
    void TakeHostBytes(const unsigned char *bytes, size_t count);
    bool AdapterTakes(unsigned char byte, uint32_t lineRate);
    bool WriteAll(const std::string &bytes, Side from);
    // Bytes sent that the host has not read yet; -1 when the line cannot say.
    int UnreadByHost() const;
    void Record(Side from, const std::string &bytes, uint32_t rate, bool understood);
    uint32_t ElapsedMs() const;
    void SetFailure(const std::string &reason);

    TerminalOptions options_;
    std::string devicePath_;
    int lineFd_ = -1;  // pty master or the device
    int rateFd_ = -1;  // where the line rate is read: the pty's slave (kept open) or the device
    int wakeFd_[2] = {-1, -1};
    uint64_t openedAtMs_ = 0;

    Transcript transcript_;
    std::deque<char> received_;  // host bytes for the terminal not yet taken (terminal thread only)
    // Host bytes read from the line but still on the simulated wire: each read, with the time
    // its last byte arrives (terminal thread only).
    struct InFlight {
        std::string bytes;
        uint64_t arrivesNs;
    };
    std::deque<InFlight> inFlight_;
    std::atomic<size_t> inFlightBytes_{0};
    uint64_t hostWireFreeNs_ = 0;      // when the wire from the host is idle again
    uint64_t terminalWireFreeNs_ = 0;  // when the wire to the host is idle again
    std::atomic<uint32_t> wireBaudRate_{0};
    mutable std::mutex mutex_;  // guards failure_ and done_
    std::condition_variable doneChanged_;
    std::string failure_;
    std::atomic<bool> stopping_{false};
    std::atomic<bool> done_{false};
    Scenario pending_;  // handed from Start to the terminal's thread
    std::atomic<bool> scenarioPending_{false};
    bool started_ = false;

    AdapterState adapterState_ = AdapterState::Idle;
    std::atomic<uint32_t> adapterRate_{0};
    uint32_t pendingRate_ = 0;
    std::atomic<int> checksumType_{1};
    std::atomic<size_t> sentBytes_{0};

    std::thread thread_;  // from Open to Stop: takes the host's bytes and plays the scenarios
    Line line_{this};
};

}  // namespace rukht::sim

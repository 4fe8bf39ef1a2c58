// The simulated terminal sending its data file: file name, records, resends, "END".
#include "sim/upload_exchange.h"

#include "sim/frames.h"
#include "sim/scenario_options.h"
#include "sim/scenarios.h"

namespace rukht::sim {
namespace {

// Record `n` (from 1) of `size` bytes: its number, a comma, then letters.
std::string GeneratedRecord(long n, long size) {
    std::string record = "R" + std::to_string(n) + ",";
    while (static_cast<long>(record.size()) < size) record += static_cast<char>('A' + record.size() % 26);
    record.resize(static_cast<size_t>(size < 1 ? 1 : size));
    return record;
}

long RecordCount(const UploadOptions &options) {
    return options.generatedCount > 0 ? options.generatedCount : static_cast<long>(options.records.size());
}

std::string RecordText(const UploadOptions &options, long index) {
    if (options.generatedCount > 0) return GeneratedRecord(index + 1, options.generatedSize);
    return options.records[static_cast<size_t>(index)];
}

// Waits for the host's request for the file name, leaving the first ones unanswered when
// asked to. False when the host stopped (it sent "CAN" after a cancel, or fell silent).
bool AwaitRequest(Line &line, const UploadOptions &options) {
    long unanswered = options.unansweredRequests;
    std::string request;
    for (;;) {
        if (!line.ReadLine(&request)) {
            if (unanswered >= 0) line.Fail("no VOL or ENQ from the host");
            return false;
        }
        if (request == "CAN") return false;
        const bool isRequest = options.startWord.empty() ? request == "VOL" || request == "ENQ"
                                                         : request == options.startWord;
        if (!isRequest) {
            line.Fail("expected " + (options.startWord.empty() ? "VOL or ENQ" : options.startWord) + ", host sent " +
                      request);
            return false;
        }
        if (unanswered == 0) return true;
        if (unanswered > 0) --unanswered;
    }
}

// Sends one line of the exchange, through the mutator when there is one.
Sent Emit(Line &line, const UploadOptions &options, const std::string &bytes) {
    if (options.mutator) return options.mutator->Send(line, bytes);
    line.Send(bytes);
    return Sent::AsIs;
}

Sent SendRecord(Line &line, const UploadOptions &options, long index, bool faulty) {
    const std::string record = RecordText(options, index);
    const char digit = static_cast<char>('0' + index % 10);
    if (faulty) {
        switch (options.fault) {
        case UploadFault::BadChecksum: line.SendBadChecksumFrame(digit, record); return Sent::Changed;
        case UploadFault::WrongDigit:
            line.SendFrame(static_cast<char>('0' + (index + 1) % 10), record);
            return Sent::Changed;
        case UploadFault::Garbage: line.Send("\x01\x7f?^^garbage*ZZ\r"); return Sent::Changed;
        case UploadFault::Silence: return Sent::Changed;
        case UploadFault::Word: line.SendLine(options.faultWord); return Sent::Changed;
        case UploadFault::None: break;
        }
    }
    return Emit(line, options, options.protocol == 1 ? BuildFrame(digit, record, line.checksumType()) : record + "\r");
}

// After an "END" sent too early: the host's answer ends the exchange.
void TakeAnswerToEarlyEnd(Line &line) {
    std::string answer;
    line.ReadLine(&answer);
}

// Sends one record until the host acknowledges it. False when the host ended the upload.
bool DeliverRecord(Line &line, const UploadOptions &options, long index, long *faultsLeft) {
    std::string answer;
    for (;;) {
        if (options.pauseMs) line.Pause(options.pauseMs);
        const bool faulty = index + 1 == options.faultAt && *faultsLeft != 0;
        if (faulty && *faultsLeft > 0) --*faultsLeft;
        if (SendRecord(line, options, index, faulty) == Sent::End) {
            TakeAnswerToEarlyEnd(line);
            return false;
        }
        // A silent terminal lets the host's ten read tries pass before its "NAK".
        if (!line.ReadLine(&answer, line.defaultTimeoutMs() + 6000)) {
            line.Fail("no answer to record " + std::to_string(index + 1));
            return false;
        }
        if (answer == "ACK") return true;
        if (answer == "NAK") continue;
        if (answer == "BEL") {  // the host gave up on a damaged frame; "CAN" follows
            line.ReadLine(&answer);
            return false;
        }
        if (answer != "CAN") line.Fail("unexpected answer " + answer + " to a record");
        return false;
    }
}

// Announces the file name until the host acknowledges it; on a line that loses lines the host
// asks again, and the terminal answers each request. False when the exchange is over.
bool Announce(Line &line, const UploadOptions &options) {
    std::string answer;
    for (;;) {
        Emit(line, options, BuildFrame('#', options.announce, line.checksumType()));
        if (!line.ReadLine(&answer)) {
            line.Fail("no answer to the file name");
            return false;
        }
        if (options.mutator && (answer == "VOL" || answer == "ENQ")) continue;
        break;
    }
    if (answer == "CAN") return false;  // the host could not open its file
    if (answer != "ACK") {
        line.Fail("expected ACK for the file name, host sent " + answer);
        return false;
    }
    return true;
}

// Sends "END" until the host acknowledges it (again after a "NAK" when lines get lost).
void SendEnd(Line &line, const UploadOptions &options) {
    std::string answer;
    for (int sendings = 0; sendings < 40; ++sendings) {
        Emit(line, options, "END\r");
        if (!line.ReadLine(&answer)) {
            line.Fail("no answer to END");
            return;
        }
        if (answer == "ACK") return;
        if (!options.mutator || answer != "NAK") break;
    }
    line.Fail("expected ACK for END, host sent " + answer);
}

void RunUpload(Line &line, const UploadOptions &options) {
    if (!AwaitRequest(line, options)) return;
    if (!Announce(line, options)) return;
    long faultsLeft = options.faultTimes;
    for (long index = 0; index < RecordCount(options); ++index)
        if (!DeliverRecord(line, options, index, &faultsLeft)) return;
    if (options.sendEnd) SendEnd(line, options);
}

bool ParseFault(const std::string &text, UploadFault *fault) {
    const struct {
        const char *name;
        UploadFault fault;
    } kFaults[] = {
        {"", UploadFault::None},
        {"bad-crc", UploadFault::BadChecksum},
        {"wrong-digit", UploadFault::WrongDigit},
        {"garbage", UploadFault::Garbage},
        {"silence", UploadFault::Silence},
        {"word", UploadFault::Word},
    };
    for (const auto &f : kFaults)
        if (text == f.name) {
            *fault = f.fault;
            return true;
        }
    return false;
}

const ScenarioRegistration kUpload{
    "upload",
    RUKHT_SIM_HELP("[OPTIONS]: send a data file to the host (name, total, records, count, size, protocol, ...)"),
    &MakeUploadScenario};

}  // namespace

std::vector<std::string> SampleRecords() {
    return {"4901234567894,りんご,12", "4901234567900,みかん,30", "4901234567917,バナナ,7"};
}

std::string Announcement(const std::string &name, long total) {
    return total < 0 ? name : name + "@" + std::to_string(total);
}

Scenario UploadScenario(UploadOptions options) {
    return [options](Line &line) { RunUpload(line, options); };
}

Scenario MakeUploadScenario(const std::string &argument, std::string *error) {
    ScenarioOptions parsed;
    if (!parsed.Parse(argument,
                      {"name", "total", "announce", "records", "count", "size", "protocol", "start", "ignore", "fault",
                       "word", "at", "times", "no-end", "pause"},
                      error))
        return nullptr;
    UploadOptions options;
    long count = 0, size = 0, protocol = 1, ignore = 0, at = 0, times = 1, pause = 0;
    if (!parsed.Number("count", 0, &count, error) || !parsed.Number("size", 60, &size, error) ||
        !parsed.Number("protocol", 1, &protocol, error) || !parsed.Number("ignore", 0, &ignore, error) ||
        !parsed.Number("at", 0, &at, error) || !parsed.Number("times", 1, &times, error) ||
        !parsed.Number("pause", 0, &pause, error))
        return nullptr;
    if (parsed.Has("records")) {
        if (!ReadRecordFile(parsed.Text("records"), &options.records, error)) return nullptr;
    } else if (count > 0) {
        options.generatedCount = count;
        options.generatedSize = size;
    } else {
        options.records = SampleRecords();
    }
    long total = RecordCount(options);
    if (parsed.Text("total") == "none") total = -1;
    else if (!parsed.Number("total", total, &total, error)) return nullptr;
    options.announce = parsed.Has("announce") ? parsed.Text("announce")
                                              : Announcement(parsed.Text("name", "DATA"), total);
    options.protocol = static_cast<int>(protocol);
    options.startWord = parsed.Text("start");
    options.unansweredRequests = ignore;
    if (!ParseFault(parsed.Text("fault"), &options.fault)) {
        if (error) *error = "unknown fault " + parsed.Text("fault");
        return nullptr;
    }
    options.faultWord = parsed.Text("word", "CAN");
    options.faultAt = at;
    options.faultTimes = times;
    options.sendEnd = !parsed.Has("no-end");
    options.pauseMs = static_cast<unsigned>(pause);
    return UploadScenario(options);
}

}  // namespace rukht::sim

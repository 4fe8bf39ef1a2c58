// The simulated terminal taking a download: title, barcode setting, numbered records, "END".
#include "sim/download_exchange.h"

#include <fstream>

#include "sim/frames.h"
#include "sim/scenario_options.h"
#include "sim/scenarios.h"

namespace rukht::sim {
namespace {

// Sends one answer line, through the mutator when there is one.
void Emit(Line &line, const DownloadOptions &options, const std::string &bytes) {
    if (options.mutator) options.mutator->Send(line, bytes);
    else line.Send(bytes);
}

// Sends the answer; silence sends nothing.
void Answer(Line &line, const DownloadOptions &options, DownloadAnswer answer) {
    switch (answer) {
    case DownloadAnswer::Ack: Emit(line, options, "ACK\r"); break;
    case DownloadAnswer::Nak: Emit(line, options, "NAK\r"); break;
    case DownloadAnswer::Bel: Emit(line, options, "BEL\r"); break;
    case DownloadAnswer::Ful: Emit(line, options, "FUL\r"); break;
    case DownloadAnswer::Garbage: Emit(line, options, "\x02?ACK?\r"); break;
    case DownloadAnswer::Silence: break;
    }
}

// Takes a header line (title or barcode setting), refusing it first when asked to. False when
// the host stopped sending it (a cancel: nothing more comes).
bool TakeHeader(Line &line, const DownloadOptions &options, long refusals, std::string *text) {
    for (;;) {
        if (!line.ReadLine(text)) return false;
        if (refusals == 0) {
            Answer(line, options, DownloadAnswer::Ack);
            return true;
        }
        if (refusals > 0) --refusals;
        Answer(line, options, options.titleAnswer);
    }
}

class Receiver {
  public:
    Receiver(Line &line, const DownloadOptions &options, DownloadResult &result, std::ofstream *output)
        : line_(line), options_(options), result_(result), output_(output), faultsLeft_(options.faultTimes) {}

    // Takes frames until "END", until the host falls silent, or until a line that is no record
    // in its turn: that fails the scenario and ends it. A host that is not downloading (an
    // upload asking for the file name again and again) would otherwise keep the terminal
    // answering for ever, and itself waiting for ever on the terminal's answers.
    void Run() {
        std::string text;
        while (line_.ReadLine(&text)) {
            if (text == "END") {
                TakeEnd();
                return;
            }
            if (!TakeRecord(text)) return;
        }
    }

  private:
    void TakeEnd() {
        Answer(line_, options_, options_.endAnswer);
        if (options_.endAnswer == DownloadAnswer::Ack) result_.ended = true;
        // Refused (or, on a damaging line, the answer lost): the host sends "END" again, up to
        // its limit.
        if (options_.endAnswer == DownloadAnswer::Ack && !options_.mutator) return;
        std::string text;
        while (line_.ReadLine(&text, 3000)) {
            if (text != "END") break;
            Answer(line_, options_, options_.endAnswer);
        }
    }

    // A header line again: the host did not take the terminal's answer to it.
    bool IsRepeatedHeader(const std::string &text) const {
        return options_.mutator && result_.stored == 0 &&
               (text == result_.title || (options_.menu && text == result_.barcodeSetting));
    }

    // False when the line failed the scenario (answered "NAK", the exchange is over).
    bool TakeRecord(const std::string &text) {
        if (IsRepeatedHeader(text)) {
            Answer(line_, options_, DownloadAnswer::Ack);
            return true;
        }
        char command = 0;
        std::string record;
        const FrameCheck check = ReadFrame(text, line_.checksumType(), &command, &record);
        if (check != FrameCheck::Valid) {
            line_.Fail(std::string(check == FrameCheck::BadChecksum ? "bad checksum" : "malformed frame") +
                       " from the host: " + text);
            line_.SendLine("NAK");
            return false;
        }
        const long number = result_.stored + 1;
        const char expected = static_cast<char>('0' + (number - 1) % 10);
        if (command != expected) {
            // The same record again after an answer the host did not take: store it once.
            if (number > 1 && command == '0' + (number - 2) % 10 && record == result_.lastRecord) {
                Answer(line_, options_, DownloadAnswer::Ack);
                return true;
            }
            line_.Fail("record " + std::to_string(number) + " came with digit " + command + ", expected " + expected);
            line_.SendLine("NAK");
            return false;
        }
        if (number == options_.faultAt && faultsLeft_ != 0) {
            if (faultsLeft_ > 0) --faultsLeft_;
            Answer(line_, options_, options_.fault);
            return true;
        }
        Store(record);
        Answer(line_, options_, DownloadAnswer::Ack);
        return true;
    }

    void Store(const std::string &record) {
        ++result_.stored;
        result_.lastRecord = record;
        if (options_.keepRecords) result_.records.push_back(record);
        if (output_) *output_ << record << "\n" << std::flush;
    }

    Line &line_;
    const DownloadOptions &options_;
    DownloadResult &result_;
    std::ofstream *output_;
    long faultsLeft_;
};

void RunDownload(Line &line, const DownloadOptions &options, DownloadResult &result, std::ofstream *output) {
    if (!TakeHeader(line, options, options.titleRefusals, &result.title)) return;
    if (!options.title.empty() && result.title != options.title)
        line.Fail("title " + result.title + ", expected " + options.title);
    if (options.menu) {
        if (!TakeHeader(line, options, 0, &result.barcodeSetting)) {
            line.Fail("no barcode setting line");
            return;
        }
        if (result.barcodeSetting.compare(0, 4, "*BC*") != 0)
            line.Fail("barcode setting line without *BC*: " + result.barcodeSetting);
    }
    Receiver(line, options, result, output).Run();
}

bool ParseAnswer(const std::string &text, DownloadAnswer *answer) {
    const struct {
        const char *name;
        DownloadAnswer answer;
    } kAnswers[] = {
        {"ACK", DownloadAnswer::Ack}, {"NAK", DownloadAnswer::Nak},         {"BEL", DownloadAnswer::Bel},
        {"FUL", DownloadAnswer::Ful}, {"garbage", DownloadAnswer::Garbage}, {"silence", DownloadAnswer::Silence},
    };
    for (const auto &a : kAnswers)
        if (text == a.name) {
            *answer = a.answer;
            return true;
        }
    return false;
}

const ScenarioRegistration kDownload{
    "download",
    RUKHT_SIM_HELP("[OPTIONS]: take a download from the host (menu, title, output, fault, at, times, end, ...)"),
    &MakeDownloadScenario};

}  // namespace

Scenario DownloadScenario(DownloadOptions options) {
    if (!options.result) options.result = std::make_shared<DownloadResult>();
    return [options](Line &line) {
        // The file exists, empty, even when no record comes.
        std::ofstream output;
        if (!options.output.empty()) output.open(options.output, std::ios::binary);
        RunDownload(line, options, *options.result, output.is_open() ? &output : nullptr);
    };
}

Scenario MakeDownloadScenario(const std::string &argument, std::string *error) {
    ScenarioOptions parsed;
    if (!parsed.Parse(argument,
                      {"menu", "title", "title-answer", "refuse-title", "output", "fault", "at", "times", "end"},
                      error))
        return nullptr;
    DownloadOptions options;
    options.menu = parsed.Has("menu");
    options.title = parsed.Text("title");
    options.output = parsed.Text("output");
    // The program keeps no records in memory: they go to the output file as they come.
    options.keepRecords = false;
    if (!parsed.Number("refuse-title", 0, &options.titleRefusals, error) ||
        !parsed.Number("at", 0, &options.faultAt, error) || !parsed.Number("times", 1, &options.faultTimes, error))
        return nullptr;
    const struct {
        const char *key;
        DownloadAnswer *answer;
        const char *fallback;
    } answers[] = {
        {"title-answer", &options.titleAnswer, "NAK"},
        {"fault", &options.fault, "ACK"},
        {"end", &options.endAnswer, "ACK"},
    };
    for (const auto &a : answers) {
        if (!ParseAnswer(parsed.Text(a.key, a.fallback), a.answer)) {
            if (error) *error = "option " + std::string(a.key) + ": ACK, NAK, BEL, FUL, garbage or silence";
            return nullptr;
        }
    }
    return DownloadScenario(options);
}

}  // namespace rukht::sim

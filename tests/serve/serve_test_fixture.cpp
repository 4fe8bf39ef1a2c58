// The fixture of rukht serve's program tests.
#include "serve_test_fixture.h"

#include <algorithm>

namespace rukht::testing {

// Terminals sit behind unique_ptr, so a reference handed out earlier stays valid when a second
// terminal makes the vector grow. A failed Open is reported by EXPECT, and the reference is
// returned all the same.
sim::Terminal &Serve::AddTerminal() {
    sim::TerminalOptions options;
    options.expectTimeoutMs = 30000;  // until the serve has started its workers
    terminals.push_back(std::make_unique<sim::Terminal>(options));
    std::string error;
    EXPECT_TRUE(terminals.back()->Open(&error)) << error;
    return *terminals.back();
}

void Serve::StartServe() {
    serve = std::make_unique<ServeProgram>(
        std::vector<std::string>{"--retry", "200", "--restart-delay", "200", "--journal", journal(), dir.File("jobs")},
        dir.File("serve.out"));
    ASSERT_TRUE(serve->started());
}

void Serve::StopServe(int signal) {
    serve->Signal(signal);
    int status = -1;
    // An ASSERT inside a helper leaves only the helper: on a timeout the exit status is not
    // compared, and the calling test runs on to its next check.
    ASSERT_TRUE(serve->WaitExit(&status, 30000)) << "the serve did not stop";
    EXPECT_EQ(status, 0) << serve->Output();
}

size_t Serve::AcknowledgedRecords(const sim::Terminal &terminal) {
    const std::vector<std::string> lines = terminal.transcript().HostLines();
    const long acks = std::count(lines.begin(), lines.end(), std::string("ACK"));
    // Eleven ACK lines make ten records. With no ACK yet the result is 0, because -1 cast to
    // size_t would be a huge count and end a caller's wait at once.
    return acks > 0 ? static_cast<size_t>(acks - 1) : 0;  // the first acknowledges the file name
}

void Serve::StopOneJobDuringItsTransfer(const std::string &settings, const std::string &out, const std::string &name,
                                        const std::vector<std::string> &records, JournalLine *cancelled,
                                        size_t *acknowledged) {
    sim::Terminal &t = AddTerminal();
    WriteJobs("1 " + t.DevicePath() + " " + settings + " " + out + "\n");
    t.Start(FreshUpload(UploadOf(name, records, 10)));
    StartServe();
    ASSERT_TRUE(WaitUntil([&] { return AcknowledgedRecords(t) >= 5; })) << Explain();
    StopServe();
    ASSERT_TRUE(t.WaitDone(10000));
    EXPECT_EQ(t.transcript().HostLines().back(), "CAN");
    const std::vector<JournalLine> lines = JournalOf(journal(), "COM1", "HTE_CANCEL");
    ASSERT_EQ(lines.size(), 1u) << Explain();
    *cancelled = lines[0];
    *acknowledged = AcknowledgedRecords(t);
}

std::vector<std::string> Prefix(const std::vector<std::string> &records, size_t count) {
    // A count above the size gives all the records; without the min the end iterator would run
    // past the vector.
    return {records.begin(), records.begin() + static_cast<long>(std::min(count, records.size()))};
}

}  // namespace rukht::testing

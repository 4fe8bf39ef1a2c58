// The status block after attach, its exported reader, and the progress callback.
#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include <atomic>
#include <thread>

#include "platform/message_pump.h"
#include "platform/path_rules.h"
#include "protocol/ht_status.h"

namespace {

struct Seen {
    std::string message;
    const char *pointer = nullptr;
    int32_t result = 0, count = 0, total = 0;
    int calls = 0;
} g_seen;

void RUKHT_CDECL Record(const char *message, int32_t result, int32_t count, int32_t total) {
    g_seen.message = message;
    g_seen.pointer = message;
    g_seen.result = result;
    g_seen.count = count;
    g_seen.total = total;
    ++g_seen.calls;
}

TEST(StatusBlock, StartsIdleAfterAttach) {
    rukht::AttachProcess();
    char message[1024] = "x";
    int32_t result = 7, count = 7, total = 7;
    EXPECT_EQ(RukHTStatusGet(message, &result, &count, &total), 0);
    EXPECT_STREQ(message, "");
    EXPECT_EQ(result, 0);
    EXPECT_EQ(count, 0);
    EXPECT_EQ(total, -1);
    EXPECT_EQ(RukHTStatusGet(nullptr, nullptr, nullptr, nullptr), 0);
}

TEST(StatusBlock, CallbackSeesLibraryCopyAndCurrentCounters) {
    rukht::AttachProcess();
    g_seen = Seen{};
    rukht::SetProgressCallback(Record);
    rukht::Status().result = 3;
    rukht::Status().count = 4;
    rukht::Status().total = 5;
    char text[] = "レコード";
    rukht::PostStatus(text);
    EXPECT_EQ(g_seen.calls, 1);
    EXPECT_EQ(g_seen.message, "レコード");
    EXPECT_EQ(g_seen.pointer, rukht::Status().message);
    EXPECT_EQ(g_seen.result, 3);
    EXPECT_EQ(g_seen.count, 4);
    EXPECT_EQ(g_seen.total, 5);
    rukht::SetProgressCallback(nullptr);
    rukht::PostStatus("no callback");
    EXPECT_EQ(g_seen.calls, 1);
}

TEST(StatusBlock, ModuleFolderIsTheExecutablesFolder) {
    std::string folder = rukht::ModuleFolder();
    ASSERT_FALSE(folder.empty());
    EXPECT_EQ(folder.back(), rukht::PathSeparator());
    EXPECT_EQ(std::string(rukht::DefaultSettingsPath()), folder + "RukHTCom.RHS");
}

TEST(StatusBlock, CancelOnlyClearsRunning) {
    rukht::AttachProcess();
    rukht::Status().running.store(1);
    RukHTCancelCom();
    EXPECT_EQ(RukHTStatusGet(nullptr, nullptr, nullptr, nullptr), 0);
    EXPECT_EQ(rukht::Status().total, -1);
}

// CTest runs every test in a process of its own: here nothing has attached yet, as in a
// program that links the core statically.
TEST(StatusBlock, IsIdleBeforeAnyAttachAndFirstPathUseKeepsIt) {
    int32_t result = 7, count = 7, total = 7;
    EXPECT_EQ(RukHTStatusGet(nullptr, &result, &count, &total), 0);
    EXPECT_EQ(total, -1);
    rukht::Status().running.store(1);
    rukht::Status().count = 9;
    rukht::PostStatus("busy");
    ASSERT_NE(rukht::ModuleFolder()[0], '\0');
    char message[1024];
    EXPECT_EQ(RukHTStatusGet(message, nullptr, &count, nullptr), 1);
    EXPECT_STREQ(message, "busy");
    EXPECT_EQ(count, 9);
}

int g_pumped = 0;
void CountPump() { ++g_pumped; }

TEST(StatusBlock, PostingAndPumpingRunTheInstalledPump) {
    g_pumped = 0;
    rukht::SetMessagePump(CountPump);
    rukht::PumpMessages();
    rukht::PostStatus("pumped");
    rukht::SetMessagePump(nullptr);
    rukht::PumpMessages();
    EXPECT_EQ(g_pumped, 2);
}

TEST(StatusBlock, LongMessageIsCutToTheBuffer) {
    std::string longText(2000, 'a');
    rukht::PostStatus(longText.c_str());
    char message[1024];
    RukHTStatusGet(message, nullptr, nullptr, nullptr);
    EXPECT_EQ(std::string(message), std::string(1023, 'a'));
    rukht::PostStatus(rukht::Status().message);  // its own text
    RukHTStatusGet(message, nullptr, nullptr, nullptr);
    EXPECT_EQ(std::strlen(message), 1023u);
}

TEST(StatusBlock, CancelFromAnotherThreadReachesAWaitingLoop) {
    rukht::Status().running.store(1);
    std::thread canceller([] { RukHTCancelCom(); });
    while (rukht::Status().running.load() != 0) std::this_thread::yield();
    canceller.join();
    EXPECT_EQ(RukHTStatusGet(nullptr, nullptr, nullptr, nullptr), 0);
}

// A host thread that shows the status while the operation posts never gets more than the
// buffer, whatever text it catches half-written.
TEST(StatusBlock, ReaderOnAnotherThreadStaysInsideItsBuffer) {
    std::string full(1023, 'f');
    std::atomic<bool> stop{false};
    std::atomic<bool> overrun{false};
    std::thread reader([&] {
        struct {
            char message[1024];
            char guard[64];
        } out;
        std::memset(out.guard, 'g', sizeof out.guard);
        while (!stop.load()) {
            RukHTStatusGet(out.message, nullptr, nullptr, nullptr);
            if (std::memchr(out.message, '\0', sizeof out.message) == nullptr || out.guard[0] != 'g')
                overrun.store(true);
        }
    });
    for (int i = 0; i < 20000; ++i) rukht::PostStatus(i % 2 ? full.c_str() : "s");
    stop.store(true);
    reader.join();
    EXPECT_FALSE(overrun.load());
}

}  // namespace

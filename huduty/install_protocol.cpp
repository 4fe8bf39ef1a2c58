// The install exchange, PC side. Every packet is offered up to `sendings` times, each sending
// waiting its share of `silenceMs` for the answer with the packet's sequence number; answers
// to earlier packets are skipped. The waits read in short slices and pump the host's messages
// between them, so a suspend request set from the pump ends the install within a slice.
#include "huduty/install_protocol.h"

#include <cstring>

#include "huduty/hud_installer.h"
#include "huduty/install_packet.h"
#include "platform/clock.h"

namespace hud {
namespace {

enum class Answer { Ack, Nak, Can, Silence, Suspended, LineFailed };

// State of one install, shared by its packets. seq is the number of the packet now on offer; it
// moves on only when that packet is acknowledged and wraps from 255 to 0.
struct Exchange {
    const InstallLine &line;
    InstallControl *control;
    uint8_t seq;
};

void Pump(InstallControl *control) {
    if (control->pump) control->pump();
}

// Waits up to waitMs for the answer to packet `seq`.
Answer AwaitAnswer(Exchange &ex, uint32_t waitMs) {
    uint8_t pending[64];
    size_t held = 0;
    uint32_t start = rukht::TickCount();
    for (;;) {
        Pump(ex.control);
        // Checked straight after the pump, because the pump is usually where the flag gets set.
        if (ex.control->suspend) return Answer::Suspended;
        uint32_t elapsed = rukht::TicksSince(start);
        if (elapsed >= waitMs) return Answer::Silence;
        // The last slice is cut to the time left: with 1000 ms allowed and 990 gone, the read
        // waits 10 ms.
        uint32_t slice = waitMs - elapsed < kPumpSliceMs ? waitMs - elapsed : kPumpSliceMs;
        int got = ex.line.read(ex.line.port, pending + held, sizeof pending - held, slice);
        if (got < 0) return Answer::LineFailed;
        held += static_cast<size_t>(got);
        uint8_t code, seq;
        size_t consumed;
        // One read may bring several answers, so the buffer is searched until no complete one
        // remains. At most two bytes are then left over, which keeps room in pending for the next
        // read.
        while (held > 0) {
            bool found = FindAnswer(pending, held, &code, &seq, &consumed);
            std::memmove(pending, pending + consumed, held - consumed);
            held -= consumed;
            if (!found) break;
            if (seq != ex.seq) continue;  // a late answer to an earlier sending
            if (code == kAck) return Answer::Ack;
            if (code == kNak) return Answer::Nak;
            return Answer::Can;
        }
    }
}

// Offers one packet until it is acknowledged; a HUD_ result.
int32_t Deliver(Exchange &ex, uint8_t kind, const uint8_t *payload, size_t length) {
    uint8_t packet[kMaxPacket];
    size_t size = BuildPacket(kind, ex.seq, payload, length, packet);
    int32_t sendings = ex.control->sendings > 0 ? ex.control->sendings : 1;
    // The silence limit is shared out among the sendings: 3000 ms and 3 sendings give 1000 ms
    // each. The floor of 1 ms below keeps a tiny limit from giving no wait at all.
    uint32_t waitMs = ex.control->silenceMs / static_cast<uint32_t>(sendings);
    if (waitMs == 0) waitMs = 1;
    bool refused = false;
    for (int32_t i = 0; i < sendings; ++i) {
        Pump(ex.control);
        if (ex.control->suspend) return HUD_SUSPENDED;
        // Drops old input before each sending, so that what is read afterwards has arrived since.
        // It must come before the write, or a quick answer could be lost.
        ex.line.clear(ex.line.port);
        if (!ex.line.write(ex.line.port, packet, size)) return HUD_LINE_FAILED;
        // A NAK leads to the next sending at once, silence only after its full share. Each repeat
        // carries the same bytes and sequence number, so an answer to any sending of this packet
        // counts.
        switch (AwaitAnswer(ex, waitMs)) {
        case Answer::Ack: ++ex.seq; return HUD_OK;
        case Answer::Nak: refused = true; break;
        case Answer::Can: return HUD_REFUSED;
        case Answer::Silence: break;
        case Answer::Suspended: return HUD_SUSPENDED;
        case Answer::LineFailed: return HUD_LINE_FAILED;
        }
    }
    return refused ? HUD_NAK_LIMIT : HUD_TIMEOUT;
}

// The id field is always three bytes, padded with spaces: "A1" goes out as 'A', '1', ' '. A longer
// id is cut to its first three characters.
size_t StartPayload(const HexImage &image, const char *terminalId, uint8_t flags, uint8_t *out) {
    std::memset(out, ' ', 3);
    for (int i = 0; i < 3 && terminalId[i] != '\0'; ++i) out[i] = static_cast<uint8_t>(terminalId[i]);
    out[3] = flags;
    PutLe32(out + 4, image.dataBytes);
    PutLe16(out + 8, static_cast<uint32_t>(CountBlocks(image)));
    PutLe32(out + 10, image.startAddress);
    return kStartPayload;
}

// Chains the sum through the runs in the order SendBlocks sends them, so it equals the sum over
// all data bytes sent. Address gaps between runs add nothing.
uint16_t ImageCrc(const HexImage &image) {
    uint16_t crc = 0xFFFF;
    for (const HexRun &run : image.runs) crc = Crc16(run.bytes.data(), run.bytes.size(), crc);
    return crc;
}

int32_t SendBlocks(Exchange &ex, const HexImage &image, InstallProgress *progress) {
    uint8_t payload[kMaxPayload];
    for (const HexRun &run : image.runs) {
        // A block never spans two runs, since it carries a single start address. A run of 300
        // bytes at 0x1000 goes out as 256 bytes for 0x1000 and 44 for 0x1100.
        for (size_t offset = 0; offset < run.bytes.size(); offset += kMaxBlockData) {
            size_t n = run.bytes.size() - offset;
            if (n > kMaxBlockData) n = kMaxBlockData;
            PutLe32(payload, run.address + static_cast<uint32_t>(offset));
            std::memcpy(payload + 4, run.bytes.data() + offset, n);
            int32_t result = Deliver(ex, kDataPacket, payload, 4 + n);
            if (result != HUD_OK) return result;
            // Counted only after the acknowledgement, so progress shows what the terminal has
            // accepted.
            ++progress->blocksDone;
            progress->bytesDone += static_cast<int32_t>(n);
            // 100 is kept for the confirmed image
            int64_t percent = progress->bytesTotal > 0
                                  ? static_cast<int64_t>(progress->bytesDone) * 100 / progress->bytesTotal
                                  : 0;
            // The product is formed in 64 bits, as 32 would overflow beyond about 21 million
            // bytes.
            progress->percent = static_cast<int32_t>(percent > 99 ? 99 : percent);
        }
    }
    return HUD_OK;
}

// Every end of RunInstall passes through here, so the state always becomes done or failed. Only a
// suspend sends an abort packet; its write result is ignored because the install has ended either
// way.
int32_t Finish(Exchange &ex, int32_t result, InstallProgress *progress) {
    if (result == HUD_SUSPENDED) {
        uint8_t packet[kMaxPacket];
        size_t size = BuildPacket(kAbortPacket, ex.seq, nullptr, 0, packet);
        ex.line.write(ex.line.port, packet, size);  // the terminal discards what it received
    }
    progress->state = result == HUD_OK ? kStateDone : kStateFailed;
    if (result == HUD_OK) progress->percent = 100;
    return result;
}

}  // namespace

// Rounds up for each run separately, matching how SendBlocks splits them: runs of 300 and 10 bytes
// make 2 + 1 = 3 blocks, though 310 joined bytes would fit in 2.
int32_t CountBlocks(const HexImage &image) {
    int32_t blocks = 0;
    for (const HexRun &run : image.runs)
        blocks += static_cast<int32_t>((run.bytes.size() + kMaxBlockData - 1) / kMaxBlockData);
    return blocks;
}

// Start, data and end packets go out strictly in turn, each acknowledged before the next. The
// first failure skips the rest, and progress keeps the counts reached so far.
int32_t RunInstall(const InstallLine &line, const HexImage &image, const char *terminalId, InstallControl *control,
                   InstallProgress *progress) {
    *progress = InstallProgress{kStateStarting, 0, CountBlocks(image), 0, static_cast<int32_t>(image.dataBytes), 0};
    Exchange ex{line, control, 0};

    uint8_t start[kStartPayload];
    StartPayload(image, terminalId, control->flags, start);
    int32_t result = Deliver(ex, kStartPacket, start, sizeof start);
    if (result != HUD_OK) return Finish(ex, result, progress);

    progress->state = kStateSending;
    result = SendBlocks(ex, image, progress);
    if (result != HUD_OK) return Finish(ex, result, progress);

    progress->state = kStateEnding;
    uint8_t end[kEndPayload];
    PutLe32(end, image.dataBytes);
    PutLe16(end + 4, ImageCrc(image));
    return Finish(ex, Deliver(ex, kEndPacket, end, sizeof end), progress);
}

}  // namespace hud

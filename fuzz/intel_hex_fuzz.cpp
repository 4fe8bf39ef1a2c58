// Fuzz target: the installer's Intel HEX parser and its packet and answer scanners take any
// bytes without crashing, and a file that parses gives runs that add up to its data count.
#include <cstddef>
#include <cstdint>
#include <cstdlib>

#include "huduty/install_packet.h"
#include "huduty/intel_hex.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
    hud::HexImage image;
    hud::HexParseResult result = hud::ParseIntelHex(reinterpret_cast<const char *>(data), size, &image);
    uint64_t sum = 0;
    for (const hud::HexRun &run : image.runs) sum += run.bytes.size();
    if (sum != image.dataBytes) std::abort();
    if (result.error != hud::HexError::None && !image.runs.empty()) std::abort();

    size_t packetSize = 0;
    if (hud::ScanPacket(data, size, &packetSize) == hud::PacketScan::Packet && packetSize > size) std::abort();
    uint8_t code, seq;
    size_t consumed = 0;
    hud::FindAnswer(data, size, &code, &seq, &consumed);
    if (consumed > size) std::abort();
    return 0;
}

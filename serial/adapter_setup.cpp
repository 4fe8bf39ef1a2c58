// The RE-705 adapter path of ConfigureLine. The adapter speaks at a rate of its own, unknown to
// the PC: probe it at each rate in turn, then send it 0x07, the wanted rate's code and "Q" with
// RTS off (RTS off addresses the adapter, RTS on the terminal behind it). Each step is followed
// by the settle wait, which is what gives the adapter time to answer or switch.
#include "serial/adapter_setup.h"

#include "platform/clock.h"
#include "serial/com_port.h"

namespace rukht {
namespace {

constexpr unsigned char kProbe = 0x0F;
constexpr unsigned char kRateCommand = 0x07;
constexpr unsigned char kEnd = 'Q';
constexpr uint32_t kProbeAnswerMs = 100;
constexpr uint32_t kProbeOrder[] = {9600, 38400, 115200, 57600, 19200};

// Single bytes to the adapter go out without the write gap; their results are not examined
// (a lost byte shows as a probe without answer).
void SendAdapterByte(SerialDevice *device, unsigned char byte) { Serial().write(device, &byte, 1); }

bool ApplyWithRts(SerialDevice *device, LineSettings *settings, bool rtsOn) {
    settings->rtsOn = rtsOn;
    return Serial().applyLine(device, settings);
}

// The rate code of a wanted rate; any rate but the four higher ones is set as 9600.
unsigned char RateCode(int32_t wantedRate, uint32_t *rate) {
    *rate = SupportedRate(wantedRate);
    switch (*rate) {
    case 19200: return '3';
    case 38400: return '4';
    case 57600: return '5';
    case 115200: return '6';
    default: return '2';
    }
}

// Reads the answer byte. Only a failing read is repeated: a read that returns nothing ends the
// probe at once, because the settle wait before it already gave the adapter its time.
unsigned char ReadProbeAnswer(SerialDevice *device) {
    unsigned char answer = 0;
    const uint32_t start = TickCount();
    while (TicksSince(start) < kProbeAnswerMs) {
        size_t got = 0;
        if (Serial().read(device, &answer, 1, &got)) {
            if (got == 0) answer = 0;
            break;
        }
        SleepMs(1);
    }
    return answer;
}

}  // namespace

bool ProbeAdapterRate(SerialDevice *device, LineSettings *settings, uint32_t baudRate) {
    settings->baudRate = baudRate;
    ApplyWithRts(device, settings, false);
    SettleDelay();
    SendAdapterByte(device, kProbe);
    SettleDelay();
    const bool answered = ReadProbeAnswer(device) == kProbe;
    ApplyWithRts(device, settings, true);
    SettleDelay();
    return answered;
}

bool ConfigureAdapterLine(SerialDevice *device, LineSettings *settings, int32_t wantedRate) {
    settings->baudRate = 38400;
    settings->dataBits = 8;
    settings->parity = false;
    settings->stopBits = 1;
    settings->dtrOn = true;
    ApplyWithRts(device, settings, true);
    SettleDelay();

    bool found = false;
    for (uint32_t rate : kProbeOrder) {
        if (ProbeAdapterRate(device, settings, rate)) {
            found = true;
            break;
        }
    }
    if (!found) return false;

    if (!ApplyWithRts(device, settings, false)) return false;
    SettleDelay();
    SendAdapterByte(device, kRateCommand);
    SettleDelay();
    uint32_t rate;
    const unsigned char code = RateCode(wantedRate, &rate);
    settings->baudRate = rate;
    SendAdapterByte(device, code);
    SettleDelay();
    SendAdapterByte(device, kEnd);
    SettleDelay();
    if (!ApplyWithRts(device, settings, true)) return false;
    SettleDelay();

    settings->ctsOutputFlow = false;
    settings->xonXoffOutput = false;
    settings->dataBits = 8;
    settings->parity = false;
    return true;
}

}  // namespace rukht

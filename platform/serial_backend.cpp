// Selection of the serial back end: the platform's own, or one a test installed around it.
#include "platform/serial_port.h"

#include <atomic>

namespace rukht {
namespace {
std::atomic<const SerialBackend *> g_installed{nullptr};
}

const SerialBackend &Serial() {
    const SerialBackend *installed = g_installed.load(std::memory_order_acquire);
    return installed ? *installed : PlatformSerial();
}

void SetSerialBackendForTesting(const SerialBackend *backend) { g_installed.store(backend, std::memory_order_release); }

}  // namespace rukht

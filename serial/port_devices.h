// The devices behind the port numbers 1..8 (COM1..COM8): the platform's default devices
// (/dev/ttyS0../dev/ttyS7 on Linux, the ports themselves on Windows) unless the host mapped
// them with RukHTSetPortDevice.
#pragma once

namespace rukht {

// The device path (code page 932) of COMn, or null for a number outside 1..8. The text stays
// valid until the mapping of that port changes.
const char *PortDevicePath(int portNumber);

}  // namespace rukht

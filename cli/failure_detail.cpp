// Failure details, found out after the transfer by looking at the device or the file again.
#include "cli/failure_detail.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <termios.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

#include "RukHTCom.h"
#include "console/console_text.h"
#include "cli/upload_placement.h"

namespace rukht::cli {
namespace {

std::string Join(const std::string &folder, const std::string &file) {
    if (file.empty() || file[0] == '/' || folder.empty()) return file;
    return folder + "/" + file;
}

// Why the device cannot serve as a serial port; empty when it opens now.
std::string DeviceReason(const std::string &device) {
    const int fd = open(device.c_str(), O_RDWR | O_NOCTTY | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0) return std::strerror(errno);
    termios settings {};
    const bool serial = tcgetattr(fd, &settings) == 0;
    close(fd);
    return serial ? "" : "not a serial device";
}

}  // namespace

// The file (or, for a path ending in "/", the folder) and why it cannot be read or written.
std::string FileReason(const std::string &path, bool forWriting) {
    if (!forWriting) {
        const int fd = open(path.c_str(), O_RDONLY | O_CLOEXEC);
        if (fd < 0) return path + ": " + std::strerror(errno);
        close(fd);
        return path;
    }
    const std::string folder = path.substr(0, path.rfind('/') + 1);
    if (!folder.empty() && access(folder.c_str(), W_OK) != 0) return folder + ": " + std::strerror(errno);
    if (path.back() == '/') return path;
    struct stat info {};
    if (stat(path.c_str(), &info) == 0 && S_ISDIR(info.st_mode)) return path + ": is a folder";
    if (access(path.c_str(), F_OK) == 0 && access(path.c_str(), W_OK) != 0)
        return path + ": " + std::strerror(errno);
    return path;
}

namespace {

// The companion of a .SYN program: the same name with ".ini" in place of the extension.
std::string Companion(const std::string &program) {
    const size_t slash = program.rfind('/');
    const size_t dot = program.rfind('.');
    const size_t stem = dot != std::string::npos && (slash == std::string::npos || dot > slash) ? dot : program.size();
    return program.substr(0, stem) + ".ini";
}

}  // namespace

std::string PortDevice(const TransferOptions &options) {
    if (!options.device.empty()) return options.device;
    return "/dev/ttyS" + std::to_string(options.port - 1);
}

std::string FailureDetail(int32_t result, Direction direction, const TransferOptions &options) {
    // The library keeps the system's reason for the opening that failed; where it has none (the
    // installer's own line, a database driver) the device or file is looked at again.
    char kept[1024] = "";
    const bool known = RukHTLastOsError(kept, sizeof kept) != 0;
    const std::string reason = ConsoleText(kept);
    const std::string com = "COM" + std::to_string(options.port);
    if (result == HTE_OPEN) {
        if (known) return com + " is " + reason;
        const std::string device = PortDevice(options);
        const std::string probed = DeviceReason(device);
        return com + " is " + device + (probed.empty() ? "" : ": " + probed);
    }
    if (result != HTE_FILE && result != HTE_WRITE && result != HTE_READ) return "";
    const bool upload = direction == Direction::Upload;
    const std::string path = NativePath(Join(options.folder, options.file));
    if (options.store == Store::Database) {
        // The status message has the driver's reason; a database file that is not there, or
        // cannot be read, is named with the system's.
        const std::string readable = FileReason(path, false);
        return readable == path ? "" : readable;
    }
    if (options.store == Store::Program && ProgramModel(options) == 1 && access(path.c_str(), R_OK) == 0) {
        const std::string companion = Companion(path);
        if (access(companion.c_str(), R_OK) != 0)
            return "the program's companion " + companion + " is missing (" + std::strerror(errno) +
                   "); it lies beside the program, with .ini in place of its extension";
    }
    if (known) return reason;
    if (options.file.empty()) return FileReason(NativePath(options.folder) + "/", upload);
    return FileReason(path, upload);
}

}  // namespace rukht::cli

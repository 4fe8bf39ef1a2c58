// RukHTDownloadProgSyn: loads a .SYN program into a Redez8000 terminal over the line
// protocol. The terminal is announced with its name, then takes the companion ".ini" file's
// first 100 bytes and the program file in blocks of fixed sizes, each acknowledged by "ACK",
// and finally "END".
//
// Divisions: result messages; file layout check; block sending; the download.
#include "transfer/prog_syn_download.h"

#include <cstdio>
#include <cstring>

#include "RukHTCom.h"
#include "platform/files.h"
#include "platform/os_error.h"
#include "platform/path_rules.h"
#include "platform/text_encoding.h"
#include "protocol/ht_status.h"
#include "protocol/line_protocol.h"
#include "store/file_path.h"
#include "transfer/transfer_common.h"
#include "transfer/transfer_guard.h"

namespace rukht {

const char kProgramProgressFormat[] = "プログラム %d / %d バイト ダウンロード済み";

namespace {

constexpr int kPathSize = 2048;
constexpr int kBlockBufferSize = 1024;
constexpr int kCompanionBlock = 100;
constexpr int kHeaderBlock = 8;
constexpr int kCountBlock = 2;
constexpr int kSectionBlock = 64;
constexpr int16_t kBlockTries = 10;  // reads of about 500 ms each for the answer to a block

const char kOpenErrorText[] = "プログラムファイルオープンエラー";
constexpr int kMessageSize = 256;

// ---- File layout check -----------------------------------------------------------------

// Layout of a .SYN file as its counts describe it.
struct SynLayout {
    int32_t firstCount;    // N1: blocks of the first section; the second has (N1 + 1) / 2
    int32_t thirdCount;    // N3: blocks of the third section
    int64_t expectedSize;  // 12 + 64 * (N1 + (N1 + 1) / 2 + N3)
};

int32_t CountAt(FILE *file, int64_t offset, bool *ok) {
    unsigned char bytes[2];
    *ok = std::fseek(file, static_cast<long>(offset), SEEK_SET) == 0 && std::fread(bytes, 1, 2, file) == 2;
    return bytes[0] | bytes[1] << 8;
}

// Reads both counts and checks that the file holds every block they announce. The file is
// left at its start. A file that is shorter would send, for its missing bytes, the contents
// of earlier blocks as if they were program bytes.
bool ReadSynLayout(FILE *file, int64_t size, SynLayout *layout) {
    bool ok = size >= kHeaderBlock + kCountBlock;
    int32_t n1 = ok ? CountAt(file, kHeaderBlock, &ok) : 0;
    int64_t thirdCountAt = kHeaderBlock + kCountBlock + int64_t{kSectionBlock} * (n1 + (n1 + 1) / 2);
    int32_t n3 = 0;
    if (ok && size >= thirdCountAt + kCountBlock) n3 = CountAt(file, thirdCountAt, &ok);
    else ok = false;
    layout->firstCount = n1;
    layout->thirdCount = n3;
    layout->expectedSize = thirdCountAt + kCountBlock + int64_t{kSectionBlock} * n3;
    std::rewind(file);
    return ok && size >= layout->expectedSize;
}

// ---- Block sending ---------------------------------------------------------------------

struct SynDownload {
    RukPortHandle port;
    FILE *program;
    unsigned char block[kBlockBufferSize];  // cleared once; a short read leaves old bytes
};

int32_t SendBlock(SynDownload &d, int size) {
    return SendAndWait(d.port, d.block, size, 0, nullptr, kBlockTries, 1, HTR_ACK);
}

void PostRefusal(int32_t answer) {
    char message[128];
    HTStatus &status = Status();
    status.result = SynResultMessage(answer, message);
    PostStatus(message);
}

// Reads and sends one program-file block; progress on "ACK". True when acknowledged.
bool SendProgramBlock(SynDownload &d, int size) {
    std::fread(d.block, 1, static_cast<size_t>(size), d.program);
    int32_t answer = SendBlock(d, size);
    HTStatus &status = Status();
    if (answer != HTR_ACK) {
        PostRefusal(answer);
        return false;
    }
    // The text shows the bytes done before this block; the callback gets the new count.
    const int32_t before = status.count;
    status.count += size;
    PostFormatted(kProgramProgressFormat, before, status.total);
    return true;
}

// A line that is gone takes nothing more: the download stops at once.
bool LineLost() { return Status().result == HTE_LOST; }

// Every block of a section is offered even after a refusal, each with its own wait; after a
// cancel the line operations write nothing more, but each block still reports the cancel.
// True when the section ended with the result still 0.
bool SendSection(SynDownload &d, int32_t blocks) {
    for (int32_t i = 0; i < blocks && !LineLost(); ++i) SendProgramBlock(d, kSectionBlock);
    return Status().result == 0;
}

bool SendCount(SynDownload &d, int32_t *count) {
    if (!SendProgramBlock(d, kCountBlock)) return false;
    *count = d.block[0] | d.block[1] << 8;
    return true;
}

void SendProgram(SynDownload &d, FILE *companion) {
    std::fread(d.block, 1, kCompanionBlock, companion);
    int32_t answer = SendBlock(d, kCompanionBlock);
    if (answer != HTR_ACK) PostRefusal(answer);
    if (LineLost()) return;
    int32_t n1 = 0, n3 = 0;
    if (!SendProgramBlock(d, kHeaderBlock)) return;
    if (!SendCount(d, &n1)) return;
    if (!SendSection(d, n1)) return;
    if (!SendSection(d, (n1 + 1) / 2)) return;
    if (!SendCount(d, &n3)) return;
    SendSection(d, n3);
}

void EndDownload(RukPortHandle port) {
    HTStatus &status = Status();
    int32_t answer = RukHTPutRawData_Wait(port, "END", 0, nullptr, 1, 20, HTR_ACK | HTR_BEL);
    if (answer == HTR_ACK) return;
    if (answer == HTE_LOST) {
        status.result = HTE_LOST;
        PostStatus(kLineLostMessage);
    } else if (answer == HTE_TIMEOUT) {
        status.result = HTE_TIMEOUT;
        PostStatus("タイムアウト");
    } else if (answer == HTR_BEL) {
        status.result = HTR_BEL;
        PostStatus("ハンドシェイク BEL受信");
    } else {
        status.result = HTE_FAIL;
        PostStatus(kExceptionMessage);
    }
}

// A folder opens as a stream on POSIX but reads nothing: only files count.
FILE *OpenProgramFile(const char *path) {
    const PathKind kind = QueryPath(path);
    if (kind == PathKind::File) return OpenFile(path, "rb");
    if (kind == PathKind::None) NoteOsError(path);  // the query's system call left its reason
    return nullptr;
}

// The program file and its companion, closed on every way out.
struct ProgramFiles {
    FILE *program = nullptr;
    FILE *companion = nullptr;
    ~ProgramFiles() { Close(); }
    void Close() {
        if (program) std::fclose(program);
        if (companion) std::fclose(companion);
        program = companion = nullptr;
    }
};

// Opens the program and its companion and checks that the program holds every block its
// counts announce; 0 with *size the program's bytes, or HTE_FILE with the message (256 bytes).
int32_t OpenSynFiles(const char *path, ProgramFiles *files, int64_t *size, char *message) {
    char companionPath[kPathSize];
    std::snprintf(message, kMessageSize, "%s", kOpenErrorText);
    files->program = OpenProgramFile(path);
    if (files->program == nullptr) return HTE_FILE;
    if (SynCompanionPath(path, companionPath, sizeof companionPath)) files->companion = OpenProgramFile(companionPath);
    if (files->companion == nullptr) return HTE_FILE;
    *size = FileSize(path);
    SynLayout layout;
    if (!ReadSynLayout(files->program, *size, &layout)) {
        std::snprintf(message, kMessageSize, "プログラムファイルが短すぎます (%lld / %lld バイト)",
                      static_cast<long long>(*size), static_cast<long long>(layout.expectedSize));
        return HTE_FILE;
    }
    message[0] = '\0';
    return 0;
}

int32_t FailBeforeLine(int32_t result, const char *message) {
    HTStatus &status = Status();
    status.result = result;
    PostStatus(message);
    status.running = 0;
    return result;
}

}  // namespace

// ---- Result messages --------------------------------------------------------------------

int32_t SynResultMessage(int32_t result, char *message) {
    struct Entry {
        int32_t result;
        const char *text;
        int32_t kept;
    };
    static const Entry kEntries[] = {
        {HTE_CANCEL, kUserAbortMessage, HTE_CANCEL},
        {HTE_LOST, kLineLostMessage, HTE_LOST},
        {HTE_TIMEOUT, "タイムアウト", HTE_TIMEOUT},
        {HTE_FORMAT, kPacketFormatMessage, HTE_FORMAT},
        {HTE_CRC, kPacketCrcMessage, HTE_CRC},
        {HTE_PACKET, kPacketExceptionMessage, HTE_PACKET},
        {HTR_NAK, "ハンドシェイク NAK受信", HTR_NAK},
        {HTR_BEL, "ハンドシェイク BEL受信", HTR_BEL},
        {HTR_FUL, "ハンドシェイク FUL受信<PDTメモリフル>", HTR_FUL},
    };
    for (const Entry &entry : kEntries) {
        if (entry.result == result) {
            std::strcpy(message, entry.text);
            return entry.kept;
        }
    }
    std::strcpy(message, kExceptionMessage);
    return HTE_FAIL;
}

bool SynCompanionPath(const char *programPath, char *out, int capacity) {
    const size_t length = std::strlen(programPath);
    // The extension: the last dot of the last component, or the end for none.
    const char *lastSeparator = FindLastCp932Character(programPath, length, PathSeparatorText());
    const char *component = lastSeparator ? lastSeparator + 1 : programPath;
    const char *lastDot = FindLastCp932Character(component, length - (component - programPath), ".");
    const size_t dot = lastDot ? static_cast<size_t>(lastDot - programPath) : length;
    static const char kExtension[] = ".ini";
    if (dot + sizeof kExtension > static_cast<size_t>(capacity)) return false;
    std::memcpy(out, programPath, dot);
    std::memcpy(out + dot, kExtension, sizeof kExtension);
    return true;
}

int32_t CheckSynProgram(const char *path, char *message) {
    ProgramFiles files;
    int64_t size = 0;
    return OpenSynFiles(path, &files, &size, message);
}

// ---- The download -----------------------------------------------------------------------

int32_t DownloadProgSyn(const char *htName, const char *folder, const char *fileName, const ComSet *comSet) {
    HTStatus &status = Status();
    BeginTransfer(0);
    if (comSet == nullptr) return FailBeforeLine(HTE_FAIL, kExceptionMessage);

    char path[kPathSize];
    ResolveFilePath(folder, fileName, path, sizeof path);
    ProgramFiles files;
    int64_t size = 0;
    char message[kMessageSize];
    if (const int32_t failed = OpenSynFiles(path, &files, &size, message)) return FailBeforeLine(failed, message);

    SynDownload d{};
    if (!OpenTransferLine(*comSet, &d.port)) return HTE_OPEN;
    PumpMessages();
    PostStatus("プログラムダウンロード待ち.....");

    const char *name = htName && htName[0] ? htName : "DAVEVE";
    const int32_t named = RukHTPutRawData_Wait(d.port, name, 0, nullptr, 1, 0, HTR_ACK);
    if (named == HTE_CANCEL) {
        PostStatus(kUserAbortMessage);
        status.result = HTE_CANCEL;
    } else if (named == HTE_LOST) {
        PostStatus(kLineLostMessage);
        status.result = HTE_LOST;
    }
    status.total = static_cast<int32_t>(size);

    if (status.result == 0) {
        d.program = files.program;
        SendProgram(d, files.companion);
    }
    files.Close();

    if (status.result == 0) EndDownload(d.port);
    if (status.result == HTE_CANCEL) PostStatus(kUserAbortMessage);
    if (status.result == 0) PostStatus("ファイル送信 : 正常終了");
    return FinishTransfer(d.port);
}

}  // namespace rukht

extern "C" RUKHT_API int32_t RUKHT_CALL RukHTDownloadProgSyn(const char *htName, const char *folder,
                                                             const char *fileName, const ComSet *comSet) {
    rukht::TransferGuard guard;
    if (!guard.acquired()) return HTE_FAIL;  // another thread's transfer runs
    return rukht::DownloadProgSyn(htName, folder, fileName, comSet);
}

// The upload engine: line open, file name, store open, the record loop, and the end that
// closes the store, tells the terminal "ACK" or "CAN" and closes the line on every way out.
#include "transfer/upload_engine.h"

#include <climits>
#include <cstdio>
#include <cstring>

#include "platform/text_encoding.h"
#include "protocol/comm_log.h"
#include "protocol/ht_status.h"
#include "protocol/line_protocol.h"
#include "store/file_path.h"
#include "transfer/announced_file.h"
#include "transfer/transfer_common.h"

namespace rukht {
namespace {

constexpr int kPathSize = 1024;
constexpr int kLineSize = 256;
constexpr int16_t kRecordTries = 10;
constexpr int16_t kRecordRetries = 20;

const char kReceiveExceptionMessage[] = "データ受信 : 例外エラー";

// Like the C atol on what follows the at sign, but clamped instead of overflowing.
int32_t ReadTotal(const char *text) {
    while (*text == ' ' || (*text >= '\t' && *text <= '\r')) ++text;
    bool negative = *text == '-';
    if (*text == '-' || *text == '+') ++text;
    long long value = 0;
    for (; *text >= '0' && *text <= '9'; ++text) {
        value = value * 10 + (*text - '0');
        if (value > INT32_MAX) value = static_cast<long long>(INT32_MAX) + 1;
    }
    if (negative) value = -value;
    if (value > INT32_MAX) value = INT32_MAX;
    if (value < INT32_MIN) value = INT32_MIN;
    return static_cast<int32_t>(value);
}

// The first at sign of the announced text that is a character of its own: the second byte of
// a double-byte character may be 0x40 too ("院" is 0x89 0x40), and splitting there would break
// the name and lose the total.
char *FindAtSign(char *text) { return const_cast<char *>(FindCp932Character(text, std::strlen(text), "@")); }

void PostProgress(const HTStatus &status) {
    if (status.total >= 0) PostFormatted("レコード %d / %d 件 受信済み", status.count, status.total);
    else PostFormatted("レコード %d 件 受信済み", status.count);
}

// Posts why a receive ended the record loop; a damaged frame is answered with "BEL".
void ReportReceiveFailure(RukPortHandle port, HTStatus &status) {
    switch (status.result) {
    case HTE_FORMAT:
        PostStatus("データ受信 : パケットフォーマットエラー");
        RukHTPutRawData(port, "BEL");
        break;
    case HTE_CRC:
        PostStatus("データ受信 : パケットＣＲＣエラー");
        RukHTPutRawData(port, "BEL");
        break;
    case HTE_PACKET:
        PostStatus("データ受信 : パケット例外エラー");
        RukHTPutRawData(port, "BEL");
        break;
    case HTE_TIMEOUT: PostStatus("データ受信 : タイムアウト"); break;
    case HTE_CANCEL: PostStatus(kUserAbortMessage); break;
    case HTE_LOST: PostStatus(kLineLostMessage); break;
    default:
        status.result = HTE_FAIL;
        PostStatus(kReceiveExceptionMessage);
        break;
    }
}

// Receives and stores records until "END" or a failure; HTStatus.result tells which.
void ReceiveRecords(RukPortHandle port, const RecordStore &store, const ComSet &comSet, const EditTbl *editTbl,
                    const void *sub) {
    HTStatus &status = Status();
    char record[kLineSize];
    char message[kStoreMessageSize];
    for (;;) {
        const int32_t command = comSet.protocol == 1 ? '0' + status.count % 10 : 0;
        status.result = RukHTGetTextData_Retry(port, record, command, kRecordTries, kRecordRetries, HTR_DATA | HTR_END);
        if (status.result == HTR_END) return;
        if (status.result != HTR_DATA) {
            ReportReceiveFailure(port, status);
            return;
        }
        WriteLogLine(LogDirection::Up, status.count + 1, record);
        status.result = 0;
        message[0] = '\0';
        if (!store.writeRecord(record, editTbl, sub, message)) {
            status.result = HTE_WRITE;
            PostStatus(message);
            return;
        }
        ++status.count;
        PostProgress(status);
        RukHTPutRawData(port, "ACK");
        status.result = 0;
    }
}

// Opens the store on `path`; false (HTE_FILE posted) when it cannot be opened.
bool OpenStore(const RecordStore &store, const char *path, const char *folder, const EditTbl *editTbl,
               const void *sub) {
    char message[kStoreMessageSize] = "";
    if (store.openUpload != nullptr && store.openUpload(path, folder, editTbl, sub, message)) return true;
    Status().result = HTE_FILE;
    PostStatus(message);
    return false;
}

// The last message, why the upload ended, followed by where the store kept its records.
void PostWhereKept(const char *note) {
    char text[sizeof Status().message];
    const int n = std::snprintf(text, sizeof text, "%s : ", Status().message);
    const size_t used = n > 0 && static_cast<size_t>(n) < sizeof text ? static_cast<size_t>(n) : 0;
    CopyCp932Text(note, std::strlen(note), text + used, sizeof text - used);
    PostStatus(text);
}

}  // namespace

int32_t SplitAnnouncement(const char *text, char *before) {
    int32_t total = -1;
    std::snprintf(before, kLineSize, "%s", text);
    if (char *at = FindAtSign(before)) {
        total = ReadTotal(at + 1);
        *at = '\0';
    }
    return total;
}

void ParseAnnouncedName(const char *text, char *name, int32_t *total) {
    char before[kLineSize];
    *total = SplitAnnouncement(text, before);
    // The name becomes a path: whatever the line carried, only a plain file name is kept.
    PlainFileName(before, name, kLineSize);
    if (name[0] == '\0') std::snprintf(name, kLineSize, "%s", "Dummy");
}

int32_t ReceiveFileName(RukPortHandle port, const RecordStore &store, const char *folder, const char *fileName,
                        int32_t sendcod, char *path, int capacity) {
    HTStatus &status = Status();
    status.total = -1;
    char text[kLineSize] = "";
    const int32_t answer = RukHTPutRawData_Wait(port, sendcod == 2 ? "ENQ" : "VOL", '#', text, 1, 0, HTR_DATA);
    if (answer == HTE_CANCEL) {
        PostStatus(kUserAbortMessage);
        status.result = HTE_CANCEL;
        return HTE_CANCEL;
    }
    if (answer == HTE_LOST) {
        PostStatus(kLineLostMessage);
        status.result = HTE_LOST;
        return HTE_LOST;
    }
    if (answer != HTR_DATA) {  // only a broken line ends an unlimited wait otherwise
        status.result = HTE_FAIL;
        PostStatus(kReceiveExceptionMessage);
        return HTE_FAIL;
    }
    WriteLogLine(LogDirection::Up, "FNAME", text);
    char before[kLineSize];
    SplitAnnouncement(text, before);
    NoteAnnouncedFile(before);
    char name[kLineSize];
    ParseAnnouncedName(text, name, &status.total);
    if (fileName != nullptr && fileName[0] != '\0') {
        ResolveFilePath(folder, fileName, path, capacity);
    } else {
        char withExtension[kLineSize + 8];
        std::snprintf(withExtension, sizeof withExtension, "%s%s", name, store.extension);
        ResolveFilePath(folder, withExtension, path, capacity);
    }
    return 0;
}

int32_t RunUpload(const char *folder, const char *fileName, const ComSet *comSet, const EditTbl *editTbl,
                  const void *sub, StoreKind kind) {
    HTStatus &status = Status();
    editTbl = static_cast<const EditTbl *>(PresentSubRecord(editTbl));
    sub = PresentSubRecord(sub);
    RukPortHandle port = nullptr;
    const RecordStore *store = StartTransfer(kind, -1, *comSet, &port);
    if (store == nullptr) return status.result;
    PostStatus("ファイル名受信待ち .....");

    char path[kPathSize];
    if (ReceiveFileName(port, *store, folder, fileName, comSet->sendcod, path, kPathSize) == 0) {
        status.result = 0;
        RukHTPutRawData(port, "ACK");  // the name is acknowledged before the store opens
        PostStatus("初期処理中 .....");
        if (OpenStore(*store, path, folder, editTbl, sub)) {
            PostStatus("データ受信待ち.....");
            ReceiveRecords(port, *store, *comSet, editTbl, sub);
        }
    }

    // Records acknowledged but not kept must not end the upload as a success: the terminal
    // then gets "CAN" and keeps its data.
    char closeMessage[kStoreMessageSize] = "";
    const bool kept = ReleaseStore(*store, status.result == HTR_END, closeMessage);
    if (!kept) {
        if (status.result == HTR_END) status.result = HTE_WRITE;
        PostStatus(closeMessage);
    }
    if (status.result == HTR_END) {
        status.result = 0;
        PostStatus("ファイル受信 : 正常終了");
        RukHTPutRawData(port, "ACK");
    } else if (status.result != HTE_LOST) {  // a line that is gone takes nothing more
        if (status.result == HTE_CANCEL) PostStatus(kUserAbortMessage);
        RukHTPutRawData(port, "CAN");
    }
    if (kept && closeMessage[0] != '\0') PostWhereKept(closeMessage);
    return FinishTransfer(port);
}

}  // namespace rukht

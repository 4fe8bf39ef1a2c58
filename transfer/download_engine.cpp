// The download engine: line open, store open with its record total, title (and barcode
// setting), the record loop, and the end that sends "END" only after a download in which
// every step succeeded.
#include "transfer/download_engine.h"

#include <cstdio>

#include "platform/clock.h"
#include "protocol/comm_log.h"
#include "protocol/ht_status.h"
#include "protocol/line_protocol.h"
#include "store/file_path.h"
#include "transfer/transfer_common.h"

namespace rukht {
namespace {

constexpr int kPathSize = 2048;
constexpr int kRecordSize = 256;
constexpr int kMaxLine = 255;  // what the terminal takes in one line
constexpr int16_t kTitleTries = 3;
constexpr int16_t kRecordTries = 10;
constexpr int16_t kRecordRepeats = 20;
constexpr int16_t kEndRepeats = 20;
// The terminal needs a moment after the title and longer after the barcode setting before
// it takes the next line.
constexpr uint32_t kAfterTitleMs = 30;
constexpr uint32_t kAfterBarcodeMs = 200;

// Sends a header line ("TITLE" or "BCSET") until "ACK" or a cancel; HTStatus.result keeps
// 0 or what ended the wait.
void SendHeaderLine(RukPortHandle port, const char *tag, const char *line) {
    HTStatus &status = Status();
    WriteLogLine(LogDirection::Down, tag, line);
    const int32_t answer = RukHTPutRawData_Wait(port, line, 0, nullptr, kTitleTries, 0, HTR_ACK);
    if (answer != HTR_ACK) {
        if (answer == HTE_CANCEL) PostStatus(kUserAbortMessage);
        if (answer == HTE_LOST) PostStatus(kLineLostMessage);
        status.result = answer;
    }
}

// The message and result of an answer to a record that ends the loop.
void ReportRecordFailure(int32_t answer) {
    HTStatus &status = Status();
    const int32_t n = status.count + 1;
    status.result = answer;
    switch (answer) {
    case HTR_NAK: PostFormatted("レコード %d : ハンドシェイク NAK受信", n); break;
    case HTR_BEL: PostFormatted("レコード %d : ハンドシェイク BEL受信", n); break;
    case HTR_FUL: PostFormatted("レコード %d : ハンドシェイク FUL受信<PDTメモリフル>", n); break;
    case HTE_TIMEOUT: PostFormatted("レコード %d : タイムアウト", n); break;
    case HTE_CANCEL: PostStatus(kUserAbortMessage); break;
    case HTE_LOST: PostStatus(kLineLostMessage); break;
    case HTE_FORMAT: PostStatus(kPacketFormatMessage); break;
    case HTE_CRC: PostStatus(kPacketCrcMessage); break;
    case HTE_PACKET: PostStatus(kPacketExceptionMessage); break;
    default:
        status.result = HTE_FAIL;
        PostFormatted("レコード %d : 例外エラー", n);
        break;
    }
}

void SendRecords(RukPortHandle port, const RecordStore &store, const EditTbl *editTbl, const void *sub) {
    HTStatus &status = Status();
    char record[kRecordSize];
    char message[kStoreMessageSize];
    while (status.count < status.total && status.result == 0) {
        message[0] = '\0';
        const StoreRead read = store.readRecord(record, kRecordSize, editTbl, sub, message);
        if (read == StoreRead::End) break;
        if (read == StoreRead::Failed) {
            status.result = HTE_READ;
            PostStatus(message);
            break;
        }
        if (record[0] == '\0') continue;  // empty records are neither sent nor counted
        WriteLogLine(LogDirection::Down, status.count + 1, record);
        const int32_t answer = RukHTPutTextData_Wait(port, record, '0' + status.count % 10, nullptr, kRecordTries,
                                                     kRecordRepeats, HTR_ACK | HTR_FUL);
        if (answer != HTR_ACK) {
            ReportRecordFailure(answer);
            break;
        }
        ++status.count;
        PostFormatted("レコード %d / %d 件ダウンロード済み", status.count, status.total);
    }
}

void SendEnd(RukPortHandle port) {
    HTStatus &status = Status();
    const int32_t answer = RukHTPutRawData_Wait(port, "END", 0, nullptr, 1, kEndRepeats, HTR_ACK | HTR_BEL);
    if (answer == HTR_ACK) return;
    switch (answer) {
    case HTE_TIMEOUT:
        status.result = HTE_TIMEOUT;
        PostStatus("タイムアウト");
        break;
    case HTE_CANCEL:
        status.result = HTE_CANCEL;
        PostStatus(kUserAbortMessage);
        break;
    case HTE_LOST:
        status.result = HTE_LOST;
        PostStatus(kLineLostMessage);
        break;
    case HTR_BEL:
        status.result = HTR_BEL;
        PostStatus("ハンドシェイク BEL受信");
        break;
    default:
        status.result = HTE_FAIL;
        PostStatus(kExceptionMessage);
        break;
    }
}

// Sends title (and barcode setting) and records; HTStatus.result tells how it ended.
void RunExchange(RukPortHandle port, const RecordStore &store, const char *htFileName, const char *barcodeLine,
                 const EditTbl *editTbl, const void *sub) {
    HTStatus &status = Status();
    PostStatus("データダウンロード待ち.....");
    char title[kMaxLine + 1];
    const char *name = htFileName != nullptr && htFileName[0] != '\0' ? htFileName
                                                                      : (store.kind == kStoreMenu ? "MENU" : "MASTER");
    std::snprintf(title, sizeof title, "%s", name);
    SendHeaderLine(port, "TITLE", title);
    SleepMs(kAfterTitleMs);
    if (status.result != 0) return;
    if (store.kind == kStoreMenu) {
        char setting[kMaxLine + 1];
        std::snprintf(setting, sizeof setting, "*BC*%.251s", barcodeLine);
        SendHeaderLine(port, "BCSET", setting);
        SleepMs(kAfterBarcodeMs);
        if (status.result != 0) return;
    }
    SendRecords(port, store, editTbl, sub);
}

}  // namespace

int32_t RunDownload(const char *htFileName, const char *folder, const char *fileName, const ComSet *comSet,
                    const EditTbl *editTbl, const void *sub, StoreKind kind) {
    HTStatus &status = Status();
    editTbl = static_cast<const EditTbl *>(PresentSubRecord(editTbl));
    sub = PresentSubRecord(sub);
    RukPortHandle port = nullptr;
    const RecordStore *store = StartTransfer(kind, 0, *comSet, &port);
    if (store == nullptr) return status.result;
    PostStatus("初期処理中  .....");

    char path[kPathSize];
    ResolveFilePath(folder, fileName, path, kPathSize);
    status.result = 0;
    char barcodeLine[kBarcodeLineSize] = "";
    char message[kStoreMessageSize] = "";
    if (store->openDownload != nullptr &&
        store->openDownload(path, editTbl, sub, &status.total, barcodeLine, message)) {
        RunExchange(port, *store, htFileName, barcodeLine, editTbl, sub);
    } else {
        status.result = HTE_FILE;
        PostStatus(message);
    }

    char closeMessage[kStoreMessageSize] = "";
    ReleaseStore(*store, status.result == 0, closeMessage);  // a download only reads: closing cannot lose records
    if (status.result == 0) SendEnd(port);
    if (status.result == HTE_CANCEL) PostStatus(kUserAbortMessage);
    if (status.result == 0) PostStatus("ファイル送信 : 正常終了");
    return FinishTransfer(port);
}

}  // namespace rukht

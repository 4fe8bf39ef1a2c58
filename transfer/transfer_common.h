// Pieces every data transfer shares: the parameter-check failure of the exported functions,
// the rule that a sub-record whose first field is 0 counts as absent, and the texts of the
// status messages that more than one engine posts.
#pragma once

#include <cstdint>

#include "RukHTCom.h"
#include "store/record_store.h"

namespace rukht {

// The start of every transfer, data or program: counters set (`total` as given), result 0,
// running 1, an empty message, no announced file.
void BeginTransfer(int32_t total);

// Posts that the port is being prepared, opens the line from the ComSet and posts that it
// opened. False when it did not: HTStatus.result HTE_OPEN, RukHTPortOpen's message, running 0.
bool OpenTransferLine(const ComSet &comSet, RukPortHandle *port);

// The start of every data transfer: BeginTransfer, the store of the kind found and its
// run-time library bound, then OpenTransferLine. Null when it failed, with HTStatus.result
// HTE_FAIL or HTE_OPEN, running 0 and nothing left to release.
const RecordStore *StartTransfer(StoreKind kind, int32_t total, const ComSet &comSet, RukPortHandle *port);

// The store closed and its library released; harmless when nothing was opened. `complete`:
// the transfer ended well. False, with the store's message (kStoreMessageSize bytes), when
// what it stored could not be kept where it belongs; true with a message when it was kept
// elsewhere, which the message names.
bool ReleaseStore(const RecordStore &store, bool complete, char *message);

// The line closed and running 0; returns HTStatus.result.
int32_t FinishTransfer(RukPortHandle port);

// A failed parameter check: result HTE_FAIL and the message, nothing else touched.
int32_t FailParameter(const char *message);

// The sub-record itself, or null when it is null or its first field is 0 (every settings
// sub-record begins with a 32-bit choice whose 0 means "not set").
const void *PresentSubRecord(const void *sub);

// Posts the text with a number formatted into it ("%d", "%d ... %d").
void PostFormatted(const char *format, int32_t first, int32_t second = 0);

extern const char kExceptionMessage[];  // "例外エラー": a result no other message names
// A damaged packet, as a download posts it: "パケットフォーマットエラー" (HTE_FORMAT),
// "パケットＣＲＣエラー" (HTE_CRC), "パケット例外エラー" (HTE_PACKET).
extern const char kPacketFormatMessage[];
extern const char kPacketCrcMessage[];
extern const char kPacketExceptionMessage[];
extern const char kLineLostMessage[];    // "通信回線が切断されました", with HTE_LOST
extern const char kPortInitMessage[];    // "通信ポート初期化中  ....."
extern const char kPortOpenedMessage[];  // "通信ポート正常オープン"
extern const char kLibraryMissingMessage[];
extern const char kNoComSetMessage[];  // a null ComSet, refused like a parameter

}  // namespace rukht

// The list of PC stores behind the engines, and the one way a store reports a failure.
#include "store/record_store.h"

#include <cstring>

#include "platform/text_encoding.h"

namespace rukht {

const RecordStore *FindRecordStore(int32_t kind) {
    static const RecordStore *const kStores[] = {
        &kMenuStore,
        &kTextStore,
        &kDatabaseStore,
        &kWorkbookStore,
    };
    for (const RecordStore *store : kStores)
        if (store->kind == kind) return store;
    return nullptr;
}

bool StoreFailure(char *message, const char *text) {
    CopyCp932Text(text, std::strlen(text), message, kStoreMessageSize);
    return false;
}

}  // namespace rukht

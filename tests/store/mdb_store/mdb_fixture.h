// Shared steps of the database store's tests: a database with the driver registered, the
// spy table installed, and uploads and downloads run through the store's operations.
#pragma once

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "RukHTCom.h"
#include "support/access_database.h"
#include "support/odbc_spy.h"
#include "store/mdb_store.h"

namespace rukht_test {

inline EditTbl MakeEditTbl(int nametype, std::vector<int16_t> order, std::vector<std::string> names = {}) {
    EditTbl t{};
    t.nametype = nametype;
    for (size_t i = 0; i < order.size() && i < 30; ++i) t.out_itno[i] = order[i];
    for (size_t i = 0; i < names.size() && i < 30; ++i)
        std::snprintf(t.itname[i], sizeof t.itname[i], "%s", names[i].c_str());
    return t;
}

class MdbStoreTest : public ::testing::Test {
  protected:
    AccessDatabase db;
    SpyGuard guard;
    MdbSet mdb{};
    char message[rukht::kStoreMessageSize] = {0};

    MdbStoreTest() {
        mdb.mdb_type = 1;
        UseTable("t");
    }
    ~MdbStoreTest() override {
        rukht::MdbClose();
        EXPECT_EQ(guard.spy().handlesHeld, 0) << "handles left after MdbClose";
        EXPECT_EQ(guard.spy().connectionsOpen, 0);
    }

    void UseTable(const char *name) { std::snprintf(mdb.tablename, sizeof mdb.tablename, "%s", name); }

    // Opens the upload and writes the records; false at the first failure (message set).
    bool Upload(const std::vector<std::string> &records, const EditTbl *editTbl = nullptr) {
        if (!rukht::MdbOpenUpload(db.path().c_str(), editTbl, &mdb, message)) return false;
        for (const std::string &r : records) {
            char record[256];
            std::snprintf(record, sizeof record, "%s", r.c_str());
            if (!rukht::MdbWriteRecord(record, editTbl, &mdb, message)) return false;
        }
        rukht::MdbClose();
        return true;
    }

    // Opens the download and reads every record; the total in *total.
    bool Download(std::vector<std::string> *records, int32_t *total, const EditTbl *editTbl = nullptr) {
        if (!rukht::MdbOpenDownload(db.path().c_str(), editTbl, &mdb, total, message)) return false;
        for (int guardRows = 0; guardRows < 10000; ++guardRows) {
            char record[256];
            bool end = false;
            if (!rukht::MdbReadRecord(record, sizeof record, &end, message)) return false;
            if (end) {
                EXPECT_STREQ(record, "");
                break;
            }
            records->push_back(record);
        }
        rukht::MdbClose();
        return true;
    }
};

}  // namespace rukht_test

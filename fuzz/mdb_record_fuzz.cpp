// Fuzz target: terminal records and item tables into the database store. Each input is an
// item table (its first 61 bytes) and a record (the rest), uploaded into a table with text,
// number and date columns through SQLite's ODBC driver, then read back by a download.
//
//   cmake -S . -B build-fuzz -G Ninja -DRUKHT_FUZZ=ON -DCMAKE_CXX_COMPILER=clang++ \
//         -DCMAKE_C_COMPILER=clang && cmake --build build-fuzz --target mdb_record_fuzz
//   build-fuzz/mdb_record_fuzz -max_total_time=60
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <string>

#include "store/mdb_store.h"

namespace {

std::string g_path;

void SetUpDatabase() {
    char pattern[] = "/tmp/rukht_mdb_fuzz_XXXXXX";
    if (mkdtemp(pattern) == nullptr) std::abort();
    std::string folder = pattern;
    std::ofstream(folder + "/odbcinst.ini") << "[Microsoft Access Driver (*.mdb)]\n"
                                            << "Driver = /usr/lib/x86_64-linux-gnu/odbc/libsqlite3odbc.so\n";
    setenv("ODBCSYSINI", folder.c_str(), 1);
    g_path = folder + "/FUZZ.MDB";
    std::remove(g_path.c_str());
    std::string create = "sqlite3 '" + g_path + "' 'CREATE TABLE t (A TEXT, B INTEGER, D TIMESTAMP, E VARCHAR(4));'";
    if (std::system(create.c_str()) != 0) std::abort();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
    if (g_path.empty()) SetUpDatabase();
    if (size < 61) return 0;
    EditTbl editTbl{};
    editTbl.nametype = data[0] % 3;
    for (int i = 0; i < 30; ++i) {
        int16_t v = static_cast<int16_t>(data[1 + 2 * i] | (data[2 + 2 * i] << 8));
        editTbl.out_itno[i] = (v & 0x100) ? 9999 : static_cast<int16_t>(v % 40);
    }
    const char *names[] = {"A", "B", "D", "E", "a", ""};
    for (int i = 0; i < 30; ++i) std::strcpy(editTbl.itname[i], names[i % 6]);
    const EditTbl *table = editTbl.nametype == 0 ? nullptr : &editTbl;

    char record[256];
    size_t n = size - 61 < sizeof record - 1 ? size - 61 : sizeof record - 1;
    std::memcpy(record, data + 61, n);
    record[n] = '\0';

    MdbSet mdb{};
    mdb.mdb_type = 1;
    std::strcpy(mdb.tablename, "t");
    char message[rukht::kStoreMessageSize];
    if (rukht::MdbOpenUpload(g_path.c_str(), table, &mdb, message)) rukht::MdbWriteRecord(record, table, &mdb, message);
    rukht::MdbClose();

    int32_t total = 0;
    if (rukht::MdbOpenDownload(g_path.c_str(), table, &mdb, &total, message)) {
        char row[256];
        bool end = false;
        rukht::MdbReadRecord(row, sizeof row, &end, message);
        if (std::strlen(row) > 255) std::abort();
    }
    rukht::MdbClose();
    return 0;
}

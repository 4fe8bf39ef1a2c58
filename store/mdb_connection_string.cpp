// The database store's connection strings: the attributes of a database file for the Access
// driver, or of a data source, each value written so that it ends only where we end it.
#include "store/mdb_connection_string.h"

#include <cstddef>
#include <cstring>

#include "platform/text_encoding.h"
#include "store/record_store.h"

namespace rukht {
namespace {

constexpr char kDriverName[] = "Microsoft Access Driver (*.mdb)";
constexpr char kConnectFailed[] = "データベース接続に失敗しました";

// The text of a fixed-size field that may fill it without a terminator.
size_t FieldLength(const char *field, size_t size) { return strnlen(field, size - 1); }

struct Builder {
    char *out;
    size_t used;
    bool Append(const char *text, size_t n) {
        if (used + n >= kConnectionStringSize) return false;
        std::memcpy(out + used, text, n);
        used += n;
        out[used] = '\0';
        return true;
    }
    bool Append(const char *text) { return Append(text, std::strlen(text)); }
    // name={value}, a '}' inside doubled, so that the value ends only where we end it. The
    // second byte of a double-byte character may look like '}' (0x7D); it is part of its
    // character, and doubling it would leave a real '}' once the text is converted.
    bool AppendBraced(const char *name, const char *value, size_t n) {
        if (!Append(name) || !Append("={")) return false;
        for (size_t i = 0; i < n; i += Cp932CharacterLength(value, i, n)) {
            if (value[i] == '}' && !Append("}")) return false;
            if (!Append(value + i, Cp932CharacterLength(value, i, n))) return false;
        }
        return Append("};");
    }
    bool AppendPlain(const char *name, const char *value, size_t n) {
        return Append(name) && Append("=") && Append(value, n) && Append(";");
    }
};

// True when no character of the text could end or open an unbraced attribute value.
bool NeedsNoBraces(const char *text, size_t n) { return FindCp932Character(text, n, ";{}") == nullptr; }

// True when the text holds a ';' byte (0x3B is never the second byte of a character).
bool HoldsSemicolon(const char *text, size_t n) { return std::memchr(text, ';', n) != nullptr; }

// Braces keep a ';' inside a value only for drivers that read them. The driver behind the
// Access driver's name or a data source may be any registered one, and some (SQLite's) split
// the string at every ';', so that the rest of such a value would become attributes of their
// own (another database file, an extension library to load). Such values are not passed at all.
bool ValuesAreSafe(const char *path, const MdbSet *mdb) {
    if (path != nullptr && HoldsSemicolon(path, std::strlen(path))) return false;
    if (mdb == nullptr) return true;
    return !HoldsSemicolon(mdb->uid, FieldLength(mdb->uid, sizeof mdb->uid)) &&
           !HoldsSemicolon(mdb->pwd, FieldLength(mdb->pwd, sizeof mdb->pwd));
}

// Driver, DBQ, Uid and Pwd as the Access driver takes them; Database repeats the path for
// drivers that read only that attribute (SQLite's), only when it cannot end the value early.
bool BuildFileString(const char *path, const MdbSet *mdb, Builder *b) {
    if (!b->Append("Driver={") || !b->Append(kDriverName) || !b->Append("};")) return false;
    if (!b->AppendBraced("DBQ", path, std::strlen(path))) return false;
    if (mdb != nullptr) {
        size_t uid = FieldLength(mdb->uid, sizeof mdb->uid);
        size_t pwd = FieldLength(mdb->pwd, sizeof mdb->pwd);
        if (uid > 0 && !b->AppendBraced("Uid", mdb->uid, uid)) return false;
        if (pwd > 0 && !b->AppendBraced("Pwd", mdb->pwd, pwd)) return false;
    }
    const size_t n = std::strlen(path);
    if (NeedsNoBraces(path, n) && !b->AppendPlain("Database", path, n)) return false;
    return true;
}

// A data source name as the driver manager looks it up: the characters ODBC keeps out of such
// names (odbc.ini could not name the section either) would end or open the value early.
bool IsUsableDataSourceName(const char *name, size_t n) {
    return FindCp932Character(name, n, "[]{}(),;?*=!@\\") == nullptr;
}

// DSN names the data source plainly (drivers such as psqlODBC look up a braced name with its
// braces). The user name goes plainly too unless it holds a brace: psqlODBC takes a braced
// one with its braces. The password always goes in braces: psqlODBC decodes a plain one as a
// form value ('+' a blank, "%41" an 'A') and takes a braced one as it stands. Uid and Pwd
// left out take the data source's own (odbc.ini).
bool BuildDataSourceString(const MdbSet *mdb, Builder *b) {
    if (!b->AppendPlain("DSN", mdb->dsn, FieldLength(mdb->dsn, sizeof mdb->dsn))) return false;
    size_t uid = FieldLength(mdb->uid, sizeof mdb->uid);
    size_t pwd = FieldLength(mdb->pwd, sizeof mdb->pwd);
    if (uid > 0) {
        bool plain = NeedsNoBraces(mdb->uid, uid);
        if (!(plain ? b->AppendPlain("Uid", mdb->uid, uid) : b->AppendBraced("Uid", mdb->uid, uid))) return false;
    }
    if (pwd > 0 && !b->AppendBraced("Pwd", mdb->pwd, pwd)) return false;
    return true;
}

}  // namespace

bool NamesDataSource(const MdbSet *mdb) { return mdb != nullptr && FieldLength(mdb->dsn, sizeof mdb->dsn) > 0; }

bool BuildConnectionString(const char *path, const MdbSet *mdb, char *out, char *message) {
    Builder b{out, 0};
    out[0] = '\0';
    const bool dataSource = NamesDataSource(mdb);
    if (dataSource && !IsUsableDataSourceName(mdb->dsn, FieldLength(mdb->dsn, sizeof mdb->dsn))) {
        StoreFailure(message,
                     "データベース接続に失敗しました\r\n"
                     "データソース名に使用できない文字が含まれています");
        return false;
    }
    if (!ValuesAreSafe(dataSource ? nullptr : path, mdb)) {
        StoreFailure(message,
                     "データベース接続に失敗しました\r\n"
                     "ファイル名、ユーザー名、パスワードに「;」は使用できません");
        return false;
    }
    if (!(dataSource ? BuildDataSourceString(mdb, &b) : BuildFileString(path, mdb, &b))) {
        StoreFailure(message, kConnectFailed);
        return false;
    }
    return true;
}

}  // namespace rukht

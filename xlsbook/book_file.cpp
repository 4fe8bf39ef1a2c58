// Loading and saving workbook files, each read or written a piece at a time, and the messages
// of the library's error codes.
#include "xlsbook/book_file.h"

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <memory>

#include "platform/files.h"
#include "xlsbook/biff_reader.h"
#include "xlsbook/biff_writer.h"
#include "xlsbook/compound_file.h"
#include "xlsbook/xlsbook.h"

namespace xlsbook {
namespace {

// Files larger than this are not workbooks that BIFF5/BIFF8 can describe.
const int64_t kMaxFileBytes = 1024ll * 1024 * 1024;

const char *MessageOf(int code) {
    switch (code) {
    case XLS_E_NOT_OPEN: return "ブックが開かれていません";
    case XLS_E_ALREADY_OPEN: return "ブックがすでに開かれています";
    case XLS_E_ARGUMENT: return "引数が正しくありません";
    case XLS_E_NO_FILE: return "ファイルがありません";
    case XLS_E_READ: return "ファイルが読めません";
    case XLS_E_FORMAT: return "Excelブックではないか、壊れています";
    case XLS_E_UNSUPPORTED: return "対応していない形式のブックです";
    case XLS_E_WRITE: return "ファイルに書き込めません";
    case XLS_E_READ_ONLY: return "ブックは読み込み用に開かれています";
    case XLS_E_NO_SHEET: return "シートがありません";
    case XLS_E_SHEET_LIMIT: return "シート数が上限（256）を超えます";
    case XLS_E_SHEET_NAME_LENGTH: return "シート名が空か、31バイトを超えています";
    case XLS_E_SHEET_NAME_CHARACTER: return "シート名に使えない文字があります";
    case XLS_E_SHEET_NAME_DUPLICATE: return "同じ名前のシートがすでにあります";
    case XLS_E_ROW_LIMIT: return "行が上限を超えています";
    case XLS_E_COLUMN_LIMIT: return "列が上限（256）を超えています";
    case XLS_E_TEXT_LIMIT: return "文字列が長すぎます";
    case XLS_E_TEXT_CODE: return "文字列にシフトJISでない文字があります";
    case XLS_E_NOT_WORKSHEET: return "ワークシートではありません";
    case XLS_E_MEMORY: return "メモリが足りません";
    case XLS_E_CODE_PAGE: return "ブックのコードページで表せない文字があります";
    case XLS_E_PASSWORD: return "ブックはパスワードで保護されています";
    default: return "";
    }
}

// A workbook file read a piece at a time where the readers ask for it, through stdio (files
// are at most kMaxFileBytes, so every offset fits a long).
class FileBytes : public StreamBytes {
  public:
    FileBytes(FILE *file, uint64_t size) : file_(file), size_(size) {}
    ~FileBytes() override { std::fclose(file_); }
    uint64_t Size() const override { return size_; }
    bool Read(uint64_t offset, size_t size, std::string *out) override {
        if (offset > size_ || size > size_ - offset) return false;
        if (offset != position_ && std::fseek(file_, static_cast<long>(offset), SEEK_SET) != 0) return Broke();
        const size_t at = out->size();
        out->resize(at + size);
        const size_t got = size == 0 ? 0 : std::fread(&(*out)[at], 1, size, file_);
        position_ = offset + got;
        if (got == size) return true;
        out->resize(at + got);
        return Broke();
    }
    // A read failed (the file shrank, the device failed): not a damaged book.
    bool Failed() const { return failed_; }

  private:
    bool Broke() {
        failed_ = true;
        position_ = UINT64_MAX;
        return false;
    }
    FILE *file_;
    uint64_t size_;
    uint64_t position_ = 0;
    bool failed_ = false;
};

std::unique_ptr<FileBytes> OpenBookBytes(const char *path, Failure *failure) {
    rukht::PathKind kind = rukht::QueryPath(path);
    if (kind != rukht::PathKind::File) {
        Fail(failure, kind == rukht::PathKind::None ? XLS_E_NO_FILE : XLS_E_READ, path);
        return nullptr;
    }
    int64_t size = rukht::FileSize(path);
    if (size < 0 || size > kMaxFileBytes) {
        Fail(failure, size < 0 ? XLS_E_READ : XLS_E_FORMAT, path);
        return nullptr;
    }
    FILE *f = rukht::OpenFile(path, "rb");
    if (f == nullptr) {
        Fail(failure, XLS_E_READ, path);
        return nullptr;
    }
    return std::make_unique<FileBytes>(f, static_cast<uint64_t>(size));
}

// Excel 2.1 to 4.0 wrote the workbook stream bare, without a compound file. The detail of a
// file that begins with a BOF record of any BIFF version, nullptr for any other file.
const char *BareBiffStream(const std::string &file) {  // the file's first 8 bytes
    if (file.size() < 8) return nullptr;
    const unsigned type = static_cast<unsigned char>(file[0]) | (static_cast<unsigned char>(file[1]) << 8);
    const unsigned size = static_cast<unsigned char>(file[2]) | (static_cast<unsigned char>(file[3]) << 8);
    if (size < 4 || size > 20) return nullptr;
    if (type == 0x0009 || type == 0x0209 || type == 0x0409) return "Excel 2.1～4.0 の形式です";
    if (type == 0x0809) return "複合ファイルに入っていないブックです";
    return nullptr;
}

// A file without a workbook stream that is still a book, of a kind this library refuses with
// its own error: an Excel 2.1 to 4.0 stream without a compound file, a zip package (Excel 2007
// and later, OpenDocument), or a package encrypted with a password (a compound file holding
// it as "EncryptedPackage"). False for any other file.
bool RefuseOtherBook(StreamBytes *bytes, CompoundResult found, Failure *failure) {
    std::string file;
    bytes->Read(0, static_cast<size_t>(std::min<uint64_t>(8, bytes->Size())), &file);
    if (found == CompoundResult::NotCompound) {
        if (const char *bare = BareBiffStream(file)) {
            Fail(failure, XLS_E_UNSUPPORTED, bare);
            return true;
        }
        if (file.compare(0, 4, "PK\x03\x04", 4) == 0) {
            Fail(failure, XLS_E_UNSUPPORTED, "ZIP 形式のブック（.xlsx、.ods）です");
            return true;
        }
    } else if (found == CompoundResult::NoStream) {
        static const char *const kPackage[] = {"EncryptedPackage"};
        CompoundStream package;
        if (OpenRootStream(bytes, kPackage, 1, &package, nullptr) == CompoundResult::Ok) {
            Fail(failure, XLS_E_PASSWORD, "暗号化されたブックは開けません");
            return true;
        }
    }
    return false;
}

}  // namespace

void Fail(Failure *failure, int code, const char *detail) {
    failure->code = code;
    failure->message = MessageOf(code);
    if (detail != nullptr && detail[0] != '\0') failure->message += std::string("（") + detail + "）";
}

bool LoadBookFile(const char *path, Book *book, Failure *failure, bool readOnly) {
    std::unique_ptr<FileBytes> file = OpenBookBytes(path, failure);
    if (!file) return false;
    static const char *const kStreams[] = {"Workbook", "Book"};
    std::vector<CompoundEntry> container;
    CompoundStream stream;  // read from the file as the reader goes: the file is never in memory whole
    CompoundResult found = OpenRootStream(file.get(), kStreams, 2, &stream, nullptr, &container);
    if (found != CompoundResult::Ok && RefuseOtherBook(file.get(), found, failure)) return false;
    if (file->Failed()) {
        Fail(failure, XLS_E_READ, path);
        return false;
    }
    if (found != CompoundResult::Ok) {
        Fail(failure, XLS_E_FORMAT,
             found == CompoundResult::NoStream  ? "ブックのストリームがありません"
             : found == CompoundResult::Damaged ? "複合ファイルが壊れています"
                                                : "複合ファイルではありません");
        return false;
    }
    const char *detail = "";
    *book = Book();
    if (readOnly) book->strings.WithoutLookup();
    ReadStatus status = ReadWorkbookStream(&stream, book, &detail);
    if (file->Failed()) {
        Fail(failure, XLS_E_READ, path);
        *book = Book();
        return false;
    }
    if (status != ReadStatus::Ok) {
        Fail(failure,
             status == ReadStatus::Unsupported ? XLS_E_UNSUPPORTED
             : status == ReadStatus::Encrypted ? XLS_E_PASSWORD
                                               : XLS_E_FORMAT,
             detail);
        *book = Book();
        return false;
    }
    book->container = std::move(container);
    return true;
}

bool SaveBookFile(const char *path, const Book &book, Failure *failure) {
    const WorkbookStream stream(book);
    std::string head, tail;
    CompoundFileFrame(book.version == BiffVersion::Biff8 ? "Workbook" : "Book", static_cast<size_t>(stream.Size()),
                      &head, &tail, &book.container);
    // The stream goes to the file as it is made; a book that cannot be written whole leaves
    // the file it would replace untouched.
    const uint64_t size = head.size() + stream.Size() + tail.size();
    bool ok = rukht::ReplaceFileContents(path, size, [&](rukht::ContentWriter &file) {
        std::string pending;
        RecordOut records(&pending, [&](std::string_view bytes) { return file.Write(bytes.data(), bytes.size()); });
        return file.Write(head.data(), head.size()) && stream.WriteTo(&records) && file.Write(tail.data(), tail.size());
    });
    if (!ok) Fail(failure, XLS_E_WRITE, path);
    return ok;
}

bool CanUpdateFile(const char *path, Failure *failure) {
    FILE *f = rukht::OpenFile(path, "r+b");
    if (f == nullptr) {
        Fail(failure, XLS_E_WRITE, path);
        return false;
    }
    std::fclose(f);
    return true;
}

}  // namespace xlsbook

// The OLE2 compound file around a workbook stream: finding and reading one stream of the root
// storage (regular sectors, the mini stream, DIFAT chains) a piece at a time, and writing a
// file of one stream.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "xlsbook/stream_bytes.h"

namespace xlsbook {

// A stream or storage of the file other than the workbook stream (document properties,
// macros, embedded objects), kept so that a rewrite of the book puts it back unchanged.
struct CompoundEntry {
    std::u16string name;
    uint8_t type = 2;  // 1 storage, 2 stream
    uint8_t clsid[16] = {};
    uint32_t state = 0;
    std::string data;                     // a stream's bytes
    std::vector<CompoundEntry> children;  // a storage's entries
};

enum class CompoundResult { Ok, NotCompound, Damaged, NoStream };

// A stream of a compound file, read from the file a piece at a time when asked (a stream in
// the mini stream, of less than 4096 bytes, is read whole when it is opened).
class CompoundStream : public StreamBytes {
  public:
    CompoundStream();
    ~CompoundStream() override;
    uint64_t Size() const override { return size_; }
    bool Read(uint64_t offset, size_t size, std::string *out) override;

  private:
    friend CompoundResult OpenRootStream(StreamBytes *, const char *const *, int, CompoundStream *, int *,
                                         std::vector<CompoundEntry> *);
    struct Chain;
    std::unique_ptr<Chain> chain_;
    std::string small_;
    uint64_t size_ = 0;
};

// Opens the first stream of the root storage whose name equals one of `names` (compared
// without case; tried in order), in the compound file that `file` reads (which must outlive
// the stream). `which` gets the index of the name found. Every length and sector number of the
// file is checked: a damaged file gives Damaged, never a wild read. With `others`, every other
// entry of the root storage (storages with all they hold) is read whole as well, except streams
// of the other names.
CompoundResult OpenRootStream(StreamBytes *file, const char *const *names, int count, CompoundStream *stream,
                              int *which, std::vector<CompoundEntry> *others = nullptr);

// The same for a file in memory, the stream read whole into `stream`.
CompoundResult ReadRootStream(const std::string &file, const char *const *names, int count, std::string *stream,
                              int *which, std::vector<CompoundEntry> *others = nullptr);

// A version 3 compound file (512-byte sectors) whose root storage holds the one stream. The
// stream is padded with zeros to at least 4096 bytes, so that no mini stream is needed.
std::string BuildCompoundFile(const char *name, const std::string &stream);
// The same file in three parts, so that a large stream need not be copied: `head` (the
// header sector) goes before the stream, `tail` (padding, directory, FAT, DIFAT) after it.
// `others` go into the same root storage, small streams into the mini stream.
void CompoundFileFrame(const char *name, size_t streamSize, std::string *head, std::string *tail,
                       const std::vector<CompoundEntry> *others = nullptr);

}  // namespace xlsbook

// Bytes read a piece at a time: a workbook file, a stream inside it, or bytes in memory. The
// readers work through this, so that a book of many megabytes is never in memory whole.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

namespace xlsbook {

class StreamBytes {
  public:
    virtual ~StreamBytes() = default;
    virtual uint64_t Size() const = 0;
    // Appends bytes [offset, offset + size) to `out`; false when they are not all there or
    // cannot be read.
    virtual bool Read(uint64_t offset, size_t size, std::string *out) = 0;
};

// Bytes in memory (which must outlive it).
class MemoryBytes : public StreamBytes {
  public:
    explicit MemoryBytes(std::string_view bytes) : bytes_(bytes) {}
    uint64_t Size() const override { return bytes_.size(); }
    bool Read(uint64_t offset, size_t size, std::string *out) override {
        if (offset > bytes_.size() || size > bytes_.size() - offset) return false;
        out->append(bytes_.data() + offset, size);
        return true;
    }

  private:
    std::string_view bytes_;
};

}  // namespace xlsbook

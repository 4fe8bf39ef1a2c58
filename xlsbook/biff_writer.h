// Writing a Book as a workbook stream: the kept globals with a new sheet list and string
// table, and each sheet's kept head and tail around a cell table made from its cells.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "xlsbook/biff_record.h"

#include "xlsbook/workbook.h"

namespace xlsbook {

// A book's workbook stream, written in pieces (a book of many megabytes is never in memory
// twice). Its size is known before the first byte is written, as the compound file's header,
// which comes first, holds it. The book must not change while this exists.
class WorkbookStream {
  public:
    explicit WorkbookStream(const Book &book);
    ~WorkbookStream();
    uint64_t Size() const { return size_; }
    // False when `out`'s sink failed.
    bool WriteTo(RecordOut *out) const;

  private:
    struct Plan;
    void Write(RecordOut *out, std::vector<uint32_t> *starts) const;
    const Book &book_;
    std::unique_ptr<Plan> plan_;
    std::vector<uint32_t> sheetOffsets_;
    uint64_t size_ = 0;
};

// The whole stream in memory.
std::string WriteWorkbookStream(const Book &book);

// The RK form of a number when it has one (integers of 30 bits, such integers / 100, and
// doubles whose low 34 bits are zero).
bool EncodeRk(double value, uint32_t *rk);

}  // namespace xlsbook

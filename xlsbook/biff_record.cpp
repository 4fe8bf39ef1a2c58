// Walking and writing BIFF records.
#include "xlsbook/biff_record.h"

#include "xlsbook/byte_order.h"

namespace xlsbook {

bool RecordWalker::Next(Record *record) {
    if (at_ + 4 > stream_.size()) {
        truncated_ = at_ < stream_.size();
        return false;
    }
    const uint8_t *p = Bytes(stream_) + at_;
    uint16_t size = GetU16(p + 2);
    if (at_ + 4 + size > stream_.size()) {
        truncated_ = true;
        return false;
    }
    record->type = GetU16(p);
    record->size = size;
    record->data = p + 4;
    record->offset = at_;
    at_ += 4 + size;
    return true;
}

uint16_t RecordWalker::PeekType() const {
    if (at_ + 4 > stream_.size()) return 0;
    return GetU16(Bytes(stream_) + at_);
}

void AppendRecord(std::string *out, uint16_t type, const void *data, size_t size) {
    PutU16(out, type);
    PutU16(out, static_cast<unsigned>(size));
    out->append(static_cast<const char *>(data), size);
}

void AppendRaw(std::string *out, const Record &record) {
    out->append(reinterpret_cast<const char *>(record.data) - 4, record.size + 4u);
}

ContinuedRecord::ContinuedRecord(std::string *out, uint16_t type, size_t limit)
    : out_(out), limit_(limit), start_(out->size()) {
    PutU16(out_, type);
    PutU16(out_, 0);
}

ContinuedRecord::ContinuedRecord(RecordOut *out, uint16_t type, size_t limit) : ContinuedRecord(out->bytes(), type, limit) {
    spill_ = out;
}

void ContinuedRecord::NewContinue() {
    Finish();
    if (spill_ != nullptr) spill_->Spill();
    finished_ = false;
    start_ = out_->size();
    PutU16(out_, rec::Continue);
    PutU16(out_, 0);
}

void ContinuedRecord::Append(const void *data, size_t size) {
    const char *p = static_cast<const char *>(data);
    while (size > 0) {
        if (Room() == 0) NewContinue();
        size_t part = size < Room() ? size : Room();
        out_->append(p, part);
        p += part;
        size -= part;
    }
}

void ContinuedRecord::Finish() {
    if (finished_) return;
    SetU16(out_, start_ + 2, static_cast<unsigned>(out_->size() - start_ - 4));
    finished_ = true;
}

}  // namespace xlsbook

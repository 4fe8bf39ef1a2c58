// Conversions between the terminal form of a record and the lines of PC text files: the
// separator and quote tables, splitting and joining of items, and the line reader of the
// library's text files.
#include "store/text_records.h"

#include <cstring>

#include "platform/files.h"

namespace rukht {

char SeparatorChar(const CsvSet *csv) {
    if (csv == nullptr) return ',';
    switch (csv->textsep) {
    case 2: return '\t';
    case 4: return ' ';
    case 8: return ';';
    default: return ',';
    }
}

char QuoteChar(const CsvSet *csv) {
    // The value 4 is labelled "none" by the file settings dialog, yet quotes with '"' all
    // the same: files written that way must keep reading back unchanged.
    if (csv != nullptr && csv->textquote == 2) return '\'';
    return '"';
}

bool IsVerbatim(const CsvSet *csv) { return csv == nullptr || csv->textsep == 16; }

// Works with a read and a write position instead of moving the rest of the line for every
// removed quote; the result is the same as removing in place, in linear time.
// A quote character opens quoting (also in the middle of an item: ab'c,d is abc,d); inside
// quotes a doubled one is one quote of data and a single one closes. An opening quote never
// takes the next quote as data: '' is an empty item and '''a' is 'a, as every CSV writer
// (the upload's own included) means them; otherwise quoting stayed on to the end of the line
// and swallowed the items after it.
int SplitFields(char *line, char separator, int quote, FieldList *fields) {
    for (auto &item : fields->items) item = nullptr;
    fields->items[0] = line;
    int count = 1;
    bool quoted = false;
    size_t r = 0, w = 0;
    while (line[r] != '\0') {
        char c = line[r];
        if (quote != kNoQuote && c == static_cast<char>(quote)) {
            ++r;  // the quote character is removed
            if (!quoted) quoted = true;
            else if (line[r] == c) line[w++] = line[r++];  // a doubled quote stays as data
            else quoted = false;
        } else if (c == separator && !quoted) {
            line[w++] = '\0';
            ++r;
            if (count < kMaxItems) fields->items[count] = line + w;
            ++count;
        } else {
            line[w++] = line[r++];
        }
    }
    line[w] = '\0';
    fields->count = count;
    return count;
}

namespace {

// Appends to a text of bounded room; the callers check the room before every append.
struct Output {
    char *text;
    int length;
    int room;
    void Put(char c) {
        text[length++] = c;
        --room;
    }
};

bool ItemIsEmpty(const FieldList &fields, int number) {
    if (number < 1 || number > kMaxItems) return true;  // EmptyItem and other numbers
    const char *item = fields.items[number - 1];
    return item == nullptr || item[0] == '\0';
}

void PutQuoted(Output *out, const char *item, char quote) {
    out->Put(quote);
    for (const char *p = item; *p != '\0' && out->room > 0; ++p) {
        if (*p == quote) {
            if (out->room <= 2) break;
            out->Put(quote);
            out->Put(quote);
        } else {
            if (out->room <= 1) break;
            out->Put(*p);
        }
    }
    out->Put(quote);  // always fits: the reserve kept one place for it
}

void PutPlain(Output *out, const char *item, char separator) {
    const char standIn = separator == ' ' ? '_' : ' ';
    for (const char *p = item; *p != '\0' && out->room > 0; ++p) out->Put(*p == separator ? standIn : *p);
}

}  // namespace

void JoinFields(const FieldList &fields, const OutputOrder &order, char separator, int quote, char *out, int capacity) {
    if (capacity <= 0) return;
    Output text{out, 0, capacity - 1};
    const int reserve = quote != kNoQuote ? 2 : 0;
    for (int k = 0; k < kMaxItems; ++k) {
        const int number = order.items[k];
        if (number == 0 || text.room == 0) break;
        if (k > 0) text.Put(separator);  // empty columns keep their places
        if (ItemIsEmpty(fields, number)) continue;
        if (text.room < reserve) break;
        const char *item = fields.items[number - 1];
        if (quote != kNoQuote) PutQuoted(&text, item, static_cast<char>(quote));
        else PutPlain(&text, item, separator);
    }
    out[text.length] = '\0';
}

OutputOrder OrderFor(const EditTbl *editTbl, int itemCount) {
    OutputOrder order{};
    if (editTbl != nullptr) {
        std::memcpy(order.items, editTbl->out_itno, sizeof order.items);
        return order;
    }
    if (itemCount > kMaxItems) itemCount = kMaxItems;
    for (int k = 0; k < itemCount; ++k) order.items[k] = static_cast<int16_t>(k + 1);
    return order;
}

namespace {

// Copies at most capacity-1 characters and the terminator.
void CopyCut(const char *text, char *out, int capacity) {
    if (capacity <= 0) return;
    size_t n = std::strlen(text);
    if (n > static_cast<size_t>(capacity - 1)) n = static_cast<size_t>(capacity - 1);
    std::memcpy(out, text, n);
    out[n] = '\0';
}

}  // namespace

void RecordToLine(const char *record, const EditTbl *editTbl, const CsvSet *csv, char *out, int capacity) {
    char work[kFileLineSize];
    CopyCut(record, work, sizeof work);
    FieldList fields;
    const int count = SplitFields(work, ',', kNoQuote, &fields);
    JoinFields(fields, OrderFor(editTbl, count), SeparatorChar(csv), QuoteChar(csv), out, capacity);
}

bool ReadFileLine(FILE *file, char *line) {
    if (!ReadTextLine(file, line, kFileLineSize)) return false;
    size_t n = std::strlen(line);
    if (n > 0 && line[n - 1] == '\n') {
        line[--n] = '\0';
    } else if (n > 0 && line[n - 1] == '\r') {
        // A full piece that stops between CR and LF: the line end is still this line's.
        int next = std::getc(file);
        if (next == '\n') line[--n] = '\0';
        else if (next != EOF) std::ungetc(next, file);
    }
    return true;
}

int ReadLineRecord(FILE *file, int capacity, const EditTbl *editTbl, const CsvSet *csv, char *out) {
    char line[kFileLineSize];
    if (!ReadFileLine(file, line)) return 0;
    if (IsVerbatim(csv)) {
        CopyCut(line, out, capacity);
        return 1;
    }
    FieldList fields;
    const int count = SplitFields(line, SeparatorChar(csv), QuoteChar(csv), &fields);
    JoinFields(fields, OrderFor(editTbl, count), ',', kNoQuote, out, capacity);
    return 1;
}

}  // namespace rukht

// Lines of text files and terminal records from anywhere: splitting, joining in any order and
// capacity, the download reader, and the reduction of announced names (with their totals).
// Whatever comes in, no output may leave its buffer or the room it was given.
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <vector>

#include "store/file_path.h"
#include "store/text_records.h"
#include "transfer/upload_engine.h"

using namespace rukht;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
    if (size < 4) return 0;
    const uint8_t settings = data[3];
    const char separators[] = {',', '\t', ' ', ';'};
    const char separator = separators[data[0] & 3];
    const int quote = (data[0] & 4) ? kNoQuote : ((data[0] & 8) ? '\'' : '"');
    const int capacity = 1 + data[1] % 300;
    OutputOrder order{};
    for (int k = 0; k < kMaxItems; ++k) order.items[k] = static_cast<int16_t>(k < 8 ? (data[2] + k * 7) % 40 : 0);
    data += 4;
    size -= 4;

    std::vector<char> line(data, data + size);
    line.push_back('\0');
    FieldList fields;
    SplitFields(line.data(), separator, quote, &fields);
    std::vector<char> out(static_cast<size_t>(capacity) + 16, '\x55');
    JoinFields(fields, order, separator, quote, out.data(), capacity);
    if (std::strlen(out.data()) > static_cast<size_t>(capacity - 1)) __builtin_trap();

    std::vector<char> record(data, data + size);
    record.push_back('\0');
    char text[1024];
    RecordToLine(record.data(), nullptr, nullptr, text, sizeof text - 1);
    if (std::strlen(text) > 1022) __builtin_trap();

    // A record of the terminal's form (one line, at most 255 bytes and 30 items) that the
    // upload wrote with some separator and quote reads back unchanged.
    const size_t recordLength = std::strlen(record.data());
    const char *lineEnd = std::strpbrk(record.data(), "\r\n");
    size_t commas = 0;
    for (const char *p = record.data(); *p; ++p) commas += *p == ',';
    if (recordLength <= 255 && lineEnd == nullptr && commas < 30) {
        CsvSet csv{};
        csv.withtitle = 1;
        csv.textsep = 1 << (settings % 4);
        csv.textquote = 1 + ((settings >> 2) & 1);
        char line[1026];
        RecordToLine(record.data(), nullptr, &csv, line, 1023);
        std::strcat(line, "\r\n");
        FILE *file = fmemopen(line, std::strlen(line), "r");
        char back[256];
        if (file == nullptr) return 0;
        if (!ReadLineRecord(file, sizeof back, nullptr, &csv, back) || std::strcmp(back, record.data()) != 0)
            __builtin_trap();
        std::fclose(file);
    }

    char name[256];
    PlainFileName(record.data(), name, sizeof name);
    for (const char *p = name; *p; ++p)
        if (*p == '/' || static_cast<unsigned char>(*p) < 0x20) __builtin_trap();
    int32_t total = 0;
    ParseAnnouncedName(record.data(), name, &total);
    if (name[0] == '\0' || std::strlen(name) > 255) __builtin_trap();
    for (const char *p = name; *p; ++p)
        if (*p == '/' || static_cast<unsigned char>(*p) < 0x20) __builtin_trap();

    FILE *file = fmemopen(const_cast<uint8_t *>(data), size, "r");
    if (file != nullptr) {
        CsvSet csv{};
        csv.withtitle = 1;
        csv.textsep = 1 << (settings % 5);
        csv.textquote = 1 + (settings & 1);
        char read[256];
        while (ReadLineRecord(file, sizeof read, nullptr, &csv, read))
            if (std::strlen(read) > 255) __builtin_trap();
        std::fclose(file);
    }
    return 0;
}

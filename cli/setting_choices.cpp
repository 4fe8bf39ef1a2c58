// The choice fields, their option tables and their words.
#include "cli/setting_choices.h"

#include "RukHTCom.h"
#include "console/text_format.h"
#include "console/translation.h"
#include "settings/option_tables.h"

namespace rukht::cli {
namespace {

// Decides whether a number fits a field of the settings file and, when it does not, lists what
// would. Each row of kFields ties a key to its option table, which alone decides the values
// allowed, and to words that serve only the message. TakesChoice looks the key up through FieldOf,
// which also knows the key of the field's permission mask, joins the table's bits and tests the
// value against them. The list of choices is built only for a refusal.
struct ChoiceWord {
    int32_t value;
    const char *word;  // N_(): translated when shown
};

// A choice field: its key in the settings file, its option table, the words of its values.
struct ChoiceField {
    const char *key;
    // Ends with a row of value 0; ChoiceBits and ChoiceList run until they meet it.
    rukht::OptionTable table;
    // Nine places hold the eight COM ports and the end mark; shorter lists are filled up with
    // zeros. A field with more choices needs a larger array.
    ChoiceWord words[9];  // ends with {0, nullptr}
};

// clang-format off
const ChoiceField kFields[] = {
    {"httype", rukht::kHtTypeOptions, {{1, "Redez8000"}, {2, "RAV1000"}, {4, "VAZ2600"}}},
    {"comset.port", rukht::kPortOptions,
     {{1, "COM1"}, {2, "COM2"}, {4, "COM3"}, {8, "COM4"}, {16, "COM5"}, {32, "COM6"}, {64, "COM7"}, {128, "COM8"}}},
    {"comset.baud", rukht::kBaudOptions, {{1, "115200 bit/s"}, {2, "38400 bit/s"}}},
    {"comset.mode", rukht::kModeOptions, {{1, N_("direct cable")}, {2, N_("RE-705 infrared adapter")}}},
    {"comset.sendcod", rukht::kSendCodeOptions, {{1, "VOL"}, {2, "ENQ"}}},
    {"comset.crctype", rukht::kCrcTypeOptions, {{1, N_("checksum type 1")}, {2, N_("checksum type 2")}}},
    {"comset.protocol", rukht::kProtocolOptions, {{1, N_("numbered frames")}, {2, N_("plain lines")}}},
    {"direct", rukht::kDirectOptions, {{1, N_("upload")}, {2, N_("download")}}},
    {"filetype", rukht::kFileTypeOptions,
     {{1, N_("program")}, {2, N_("menu")}, {16, N_("CSV file")}, {32, N_("database table")}, {64, N_("workbook")}}},
    {"foldfile", rukht::kFoldFileOptions, {{1, N_("filename is a file")}, {2, N_("filename is a folder")}}},
    {"itemedit", rukht::kItemEditOptions, {{1, N_("item table used")}, {2, N_("items as the terminal sends them")}}},
    {"edittbl.nametype", rukht::kNameTypeOptions, {{1, N_("names shown only")}, {2, N_("names matched with columns")}}},
    {"csv.withtitle", rukht::kWithTitleOptions, {{1, N_("no title row")}, {2, N_("title row")}}},
    {"csv.openmode", rukht::kOpenModeOptions, {{1, N_("append")}, {2, N_("overwrite")}}},
    {"csv.textsep", rukht::kTextSepOptions,
     {{1, N_("comma")}, {2, N_("tab")}, {4, N_("space")}, {8, N_("semicolon")}, {16, N_("none")}}},
    {"csv.textquote", rukht::kTextQuoteOptions, {{1, N_("double quote")}, {2, N_("single quote")}, {4, N_("none")}}},
    {"xls.xls_type", rukht::kXlsTypeOptions, {{1, "Excel 97/2000"}, {2, "Excel 95"}}},
    {"xls.spsheet", rukht::kSpSheetOptions, {{1, N_("one sheet")}, {2, N_("a sheet per value of an item")}}},
    {"xls.shselect", rukht::kShSelectOptions, {{1, N_("value is the sheet's number")}, {2, N_("value is the sheet's name")}}},
    {"mdb.mdb_type", rukht::kMdbTypeOptions, {{1, "Access 97/2000"}, {2, "Access 97"}}},
};
// clang-format on

const char kAllChoices[] = "2147483647";

// The field of a key, and whether the key is its permission mask ("comset_perm.port",
// "direct_perm", "csv.openmode_perm").
const ChoiceField *FieldOf(const std::string &key, bool *mask) {
    for (const ChoiceField &field : kFields) {
        const std::string name = field.key;
        // The masks of the comset fields form a group of their own: "comset.port" becomes
        // "comset_perm.port", the first 7 characters being cut off. Other keys get a suffix, as
        // "csv.openmode" becomes "csv.openmode_perm".
        const std::string maskName = name.rfind("comset.", 0) == 0 ? "comset_perm." + name.substr(7) : name + "_perm";
        if (key == name || key == maskName) {
            *mask = key == maskName;
            return &field;
        }
    }
    // *mask is left as it was for an unknown key, so the caller sets it beforehand.
    return nullptr;
}

// All choices of a table in one number: rows of 1, 2, 16, 32 and 64 give 115.
int32_t ChoiceBits(rukht::OptionTable table) {
    int32_t bits = 0;
    for (; table->value != 0; ++table) bits |= table->value;
    return bits;
}

// "1 upload, 2 download": each choice of the table with its word.
std::string ChoiceList(const ChoiceField &field) {
    std::string list;
    for (rukht::OptionTable row = field.table; row->value != 0; ++row) {
        // Words are matched by value, not by position, so a table row without a word is still
        // listed, by its number alone.
        const char *word = nullptr;
        for (const ChoiceWord &w : field.words)
            if (w.word != nullptr && w.value == row->value) word = w.word;
        list += (list.empty() ? "" : ", ") + std::to_string(row->value);
        if (word != nullptr) list += std::string(" ") + _(word);
    }
    return list;
}

}  // namespace

bool TakesChoice(const std::string &key, long value, std::string *problem) {
    bool mask = false;
    const ChoiceField *field = FieldOf(key, &mask);
    // ALL_CHOICES has to pass before the bit test, because it carries bits that the field's table
    // does not have.
    if (field == nullptr || value == ALL_CHOICES) return true;
    const int32_t bits = ChoiceBits(field->table);
    // No bit may lie outside the table. With choices 1 and 2, a value of 3 passes and 4 is
    // refused; 0 passes only for a mask, since a field itself must name at least one choice.
    if (value >= 0 && (value & ~static_cast<long>(bits)) == 0 && (value != 0 || mask)) return true;
    *problem = Format(mask ? _("%s: %ld is not a set of its choices: %s (added together; %s offers all)")
                           : _("%s: %ld is none of its choices: %s (added together, several are offered; %s all)"),
                      key, value, ChoiceList(*field), kAllChoices);
    return false;
}

// Compares the text alone, whatever field it comes from; other values pass through unchanged.
std::string ShownValue(const std::string &value) {
    if (value != kAllChoices) return value;
    return Format(_("%s (ALL_CHOICES: every choice)"), value);
}

}  // namespace rukht::cli

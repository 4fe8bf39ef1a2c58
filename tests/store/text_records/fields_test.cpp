// SplitFields and JoinFields on the quoting corners and the limits of room and item count.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "store/text_records.h"

using namespace rukht;

namespace {

// Works on a terminated copy of the line and copies the items into strings before that buffer goes
// away. The returned count may exceed kMaxItems, so the copying loop is bounded by both.
std::vector<std::string> Split(std::string line, char sep, int quote, int *count = nullptr) {
    std::vector<char> buffer(line.begin(), line.end());
    buffer.push_back('\0');
    FieldList fields;
    int n = SplitFields(buffer.data(), sep, quote, &fields);
    if (count) *count = n;
    std::vector<std::string> items;
    for (int k = 0; k < kMaxItems && k < n; ++k) items.push_back(fields.items[k]);
    // Slots past the count must be null; with 30 or more items this loop has nothing to check.
    for (int k = n; k < kMaxItems; ++k) EXPECT_EQ(fields.items[k], nullptr);
    return items;
}

using Items = std::vector<std::string>;

struct SplitCase {
    const char *line;
    char sep;
    int quote;
    Items items;
};

// Inside quotes a doubled quote yields one quote and a separator is data. Outside them a quote
// only switches quoting on, so the pair in x''y adds nothing, and the unclosed one in ab'c,d takes
// the comma into the item.
TEST(SplitFields, QuotingCorners) {
    const SplitCase cases[] = {
        {"", ',', '\'', {""}},
        {"a,b,c", ',', '\'', {"a", "b", "c"}},
        {"'a,b'", ',', '\'', {"a,b"}},
        {"'a''b'", ',', '\'', {"a'b"}},
        {"ab'c,d", ',', '\'', {"abc,d"}},       // a quote mid-item starts quoting there
        {"'',x,y", ',', '\'', {"", "x", "y"}},  // empty quoted item
        {"\"\",\"\"", ',', '"', {"", ""}},
        {"'''',x", ',', '\'', {"'", "x"}},        // a quote alone, quoted
        {"'''90s',b", ',', '\'', {"'90s", "b"}},  // an item that begins with a quote
        {"'a',,'b'", ',', '\'', {"a", "", "b"}},
        {"\"x\"\"y\";z", ';', '"', {"x\"y", "z"}},
        {"a'b,c", ',', kNoQuote, {"a'b", "c"}},  // no quote character: quotes are data
        {",", ',', '"', {"", ""}},
        {"a\tb c", '\t', '"', {"a", "b c"}},
        {"'It''s',x''y,z", ',', '\'', {"It's", "xy", "z"}},  // mid-item: opened and closed
    };
    for (const auto &c : cases) EXPECT_EQ(Split(c.line, c.sep, c.quote), c.items) << c.line;
}

TEST(SplitFields, ItemsPastTheThirtiethAreCountedButNotReferenced) {
    std::string line;
    for (int k = 1; k <= 33; ++k) line += (k > 1 ? "," : "") + std::to_string(k);
    int count = 0;
    Items items = Split(line, ',', kNoQuote, &count);
    EXPECT_EQ(count, 33);
    // Split stops copying at kMaxItems, so 30 items out of a count of 33 also pins that constant.
    ASSERT_EQ(items.size(), 30u);
    EXPECT_EQ(items[29], "30");  // the 30th ends at its separator
}

// The record is split at commas with quotes as data; sep and quote apply only to the line written.
std::string Join(std::string line, std::vector<int16_t> order, char sep, int quote, int capacity) {
    std::vector<char> buffer(line.begin(), line.end());
    buffer.push_back('\0');
    FieldList fields;
    SplitFields(buffer.data(), ',', kNoQuote, &fields);
    // Zeroed, so an order shorter than 30 entries ends with the 0 that stops the output.
    OutputOrder o{};
    for (size_t k = 0; k < order.size() && k < 30; ++k) o.items[k] = order[k];
    // The filler is not zero, so the text's end must come from JoinFields, and the eight spare
    // bytes let a slightly overlong line show up in the length check below.
    std::vector<char> out(capacity + 8, '#');
    JoinFields(fields, o, sep, quote, out.data(), capacity);
    std::string text(out.data());
    EXPECT_LE(static_cast<int>(text.size()), capacity - 1);
    return text;
}

struct JoinCase {
    const char *record;
    // Item numbers count from 1 and 0 ends the list; a number with no item behind it gives an
    // empty column.
    std::vector<int16_t> order;
    char sep;
    int quote;
    // Includes the terminator: 5 leaves four characters, which is "ab" with its two quotes.
    int capacity;
    const char *line;
};

TEST(JoinFields, OrderQuotingAndRoom) {
    // A quoted item is begun only if both quotes and the terminator fit. After "a", (four
    // characters) that takes 4 + 2 + 1 = 7, so capacity 6 stops at the separator. Likewise 'ab
    // plus a doubled quote, closing quote and terminator takes 3 + 2 + 1 + 1 = 7; at 6 the item
    // ends before the quote, although c alone would fit.
    const JoinCase cases[] = {
        {"A01,10,ab'c", {1, 2, 3, 0}, ',', '\'', 100, "'A01','10','ab''c'"},
        {"x,y,z", {3, 9999, 1, 0}, '\t', '\'', 100, "'z'\t\t'x'"},
        {"x,y,z", {5, 1, 0}, ',', '"', 100, ",\"x\""},          // absent item: empty column
        {"x,,z", {1, 2, 3, 0}, ',', '"', 100, "\"x\",,\"z\""},  // empty item never quoted
        {"x,y", {1, -3, 31, 2, 0}, ';', '"', 100, "\"x\";;;\"y\""},
        {"a b,c", {1, 2, 0}, ' ', kNoQuote, 100, "a_b c"},  // separator in an item
        {"a;b,c", {2, 1, 0}, ';', kNoQuote, 100, "c;a b"},
        {"abcdef", {1, 0}, ',', '"', 5, "\"ab\""},  // cut, closing quote kept
        {"ab'cd", {1, 0}, ',', '\'', 7, "'ab'''"},  // doubled quote needs room 3
        {"ab'cd", {1, 0}, ',', '\'', 6, "'ab'"},
        {"a,b", {1, 2, 0}, ',', '"', 6, "\"a\","},      // no room for the reserve
        {"a,b", {1, 2, 0}, ',', '"', 7, "\"a\",\"\""},  // item cut to nothing, quoted
        {"abc", {1, 0}, ',', '"', 1, ""},
        {"a,b,c", {1, 2, 3, 0}, ',', kNoQuote, 4, "a,b"},
        {"a,b", {}, ',', '"', 50, ""},  // order ends at once
    };
    for (const auto &c : cases)
        EXPECT_EQ(Join(c.record, c.order, c.sep, c.quote, c.capacity), c.line)
            << c.record << " capacity " << c.capacity;
}

TEST(JoinFields, EmptyColumnsKeepTheirSeparatorsUntilRoomRunsOut) {
    EXPECT_EQ(Join("a", {9999, 9999, 9999, 1, 0}, ',', '"', 100), ",,,\"a\"");
    // Two separators and the terminator fill the three bytes, so the third separator and the item
    // are dropped.
    EXPECT_EQ(Join("a", {9999, 9999, 9999, 1, 0}, ',', '"', 3), ",,");
}

// All 30 entries are used, so no 0 follows and the output has to stop by count.
TEST(JoinFields, FullOrderOfThirtyHasNoTerminator) {
    std::string record;
    for (int k = 1; k <= 30; ++k) record += (k > 1 ? "," : "") + std::to_string(k);
    std::vector<int16_t> order;
    // Reversed, so the two ends of the line show that the first and the last entry were both
    // followed.
    for (int k = 30; k >= 1; --k) order.push_back(static_cast<int16_t>(k));
    std::string line = Join(record, order, ',', kNoQuote, 200);
    EXPECT_EQ(line.substr(0, 9), "30,29,28,");
    EXPECT_EQ(line.substr(line.size() - 4), ",2,1");
}

}  // namespace

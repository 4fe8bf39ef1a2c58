// Stepping through, cutting and searching code page 932 text: the second bytes that look like
// ASCII characters ("院" 0x89 0x40, "表" 0x95 0x5C, "ソ" 0x83 0x5C, "±" 0x81 0x7D, "－" 0x81
// 0x7C), a lead byte left alone at the end of a text, and one before a byte that cannot end it.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/text_encoding.h"

namespace {

struct Case {
    const char *what;
    std::string text;
    std::vector<size_t> characters;  // the bytes of each character, in order
    size_t capacity;                 // cutting the text to this many bytes
    size_t cut;                      // keeps this many
    const char *find;                // searching for these single-byte characters
    int first, last;                 // finds them here (-1: not at all)
};

const Case kCases[] = {
    {"院: 0x40 is no at sign", "\x89\x40@", {2, 1}, 2, 2, "@", 2, 2},
    {"院 cut in half", "\x89\x40@", {2, 1}, 1, 0, "@", 2, 2},
    {"表: 0x5C is no backslash", "\x95\x5C\\", {2, 1}, 2, 2, "\\", 2, 2},
    {"ソ after a backslash", "a\\\x83\x5C", {1, 1, 2}, 3, 2, "\\", 1, 1},
    {"ソ kept whole at the capacity", "a\\\x83\x5C", {1, 1, 2}, 4, 4, "\\/", 1, 1},
    {"±: 0x7D is no closing brace", "{\x81\x7D}", {1, 2, 1}, 3, 3, "}", 3, 3},
    {"－: 0x7C is no bar", "\x81\x7C|\x81\x7C", {2, 1, 2}, 4, 3, "|", 2, 2},
    {"a lone lead byte at the end is left out", "ab\x88", {1, 1, 1}, 10, 2, "ab", 0, 1},
    {"a lead byte before a byte that cannot end it", "\x88;x", {1, 1, 1}, 10, 3, ";", 1, 1},
    {"and that lead byte as the last one kept", "\x88;x", {1, 1, 1}, 1, 0, ";", 1, 1},
    {"plain text", "a;b;c", {1, 1, 1, 1, 1}, 4, 4, ";", 1, 3},
    {"nothing to find", "\x95\x5C\x83\x5C", {2, 2}, 10, 4, "\\", -1, -1},
};

int Offset(const char *found, const std::string &text) {
    return found == nullptr ? -1 : static_cast<int>(found - text.data());
}

TEST(Cp932Characters, SecondBytesThatLookLikeAsciiAndLoneLeadBytes) {
    for (const Case &c : kCases) {
        SCOPED_TRACE(c.what);
        const char *text = c.text.data();
        const size_t length = c.text.size();
        std::vector<size_t> characters;
        for (size_t i = 0; i < length; i += characters.back())
            characters.push_back(rukht::Cp932CharacterLength(text, i, length));
        EXPECT_EQ(characters, c.characters);
        EXPECT_EQ(rukht::Cp932WholeCharacters(text, length, c.capacity), c.cut);
        std::string copied(c.capacity + 1, '#');  // room for the cut text and its NUL
        EXPECT_EQ(rukht::CopyCp932Text(text, length, copied.data(), c.capacity + 1), c.cut);
        EXPECT_EQ(std::string(copied.c_str()), c.text.substr(0, c.cut));
        EXPECT_EQ(Offset(rukht::FindCp932Character(text, length, c.find), c.text), c.first);
        EXPECT_EQ(Offset(rukht::FindLastCp932Character(text, length, c.find), c.text), c.last);
    }
}

TEST(Cp932Text, CopyIntoNoRoomWritesNothing) {
    char out[2] = {'#', '#'};
    EXPECT_EQ(rukht::CopyCp932Text("\x95\x5C", 2, out, 0), 0u);
    EXPECT_EQ(out[0], '#');
    EXPECT_EQ(rukht::CopyCp932Text("\x95\x5C", 2, out, 2), 0u);  // half a character is no text
    EXPECT_EQ(out[0], '\0');
}

}  // namespace

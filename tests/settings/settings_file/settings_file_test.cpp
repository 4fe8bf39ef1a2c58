// The settings file through the exported RukHTComSettingGet/Put: the exact lines written, a
// round trip of every kind of field, the reader's rules case by case, files that cannot be
// opened.
#include <gtest/gtest.h>
#if !defined(_WIN32)
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>
#endif

#include <csignal>
#include <filesystem>

#include <cstring>
#include <functional>
#include <vector>

#include "RukHTCom.h"
#include "platform/files.h"
#include "platform/message_box.h"
#include "settings/password_forms.h"
#include "temp_folder.h"

namespace rukht {
namespace {

// The keys after the VERSION line, in file order.
std::vector<std::string> ExpectedKeys() {
    // clang-format off
    std::vector<std::string> keys = {
        "httype", "httype_perm", "comset.port", "comset.baud", "comset.mode", "comset.sendcod",
        "comset.crctype", "comset.protocol", "comset_perm.port", "comset_perm.baud",
        "comset_perm.mode", "comset_perm.sendcod", "comset_perm.crctype",
        "comset_perm.protocol", "direct", "direct_perm", "filetype", "filetype_perm",
        "ht_fname_edit", "ht_fname", "filename_edit", "foldfile", "foldfile_perm",
        "fileext_perm", "filename", "dataitem_edit", "itemedit", "itemedit_perm",
        "selcnt_edit", "selcnt", "edittbl.nametype", "edittbl.nametype_perm"};
    // clang-format on
    for (int i = 0; i < 30; ++i) {
        // A name and its number alternate, so the 30 entries add 60 keys. With the 32 keys before
        // and the 28 after them that makes 120.
        keys.push_back("edittbl.itname[" + std::to_string(i) + "]");
        keys.push_back("edittbl.out_itno[" + std::to_string(i) + "]");
    }
    // clang-format off
    for (const char *key :
         {"csv.withtitle", "csv.withtitle_perm", "csv.openmode", "csv.openmode_perm",
          "csv.textsep", "csv.textsep_perm", "csv.textquote", "csv.textquote_perm",
          "xls.xls_type", "xls.xls_type_perm", "xls.tmplatename_edit", "xls.tmplatename",
          "xls.spsheet", "xls.spsheet_perm", "xls.shselect", "xls.shselect_perm",
          "xls.shselectitem", "xls.startrow", "xls.titlerow", "mdb.mdb_type",
          "mdb.mdb_type_perm", "mdb.tablename_edit", "mdb.tablename", "mdb.uid", "mdb.pwd",
          "mdb.dsn", "setting", "autorun"})
        keys.push_back(key);
    // clang-format on
    return keys;
}

// Cuts the text at each line end and drops the line end itself. The position left after the last
// one must be the text's size, so "a\r\nb\r\n" gives two lines and no empty third, while an
// unended tail fails the check.
std::vector<std::string> SplitLines(const std::string &text, const std::string &end) {
    std::vector<std::string> lines;
    size_t at = 0;
    for (size_t next; (next = text.find(end, at)) != std::string::npos; at = next + end.size())
        lines.push_back(text.substr(at, next - at));
    EXPECT_EQ(at, text.size()) << "the last line has its line end";
    return lines;
}

// A record with every kind of field: negative numbers, ALL_CHOICES, Japanese texts.
ComSetting FullRecord() {
    ComSetting s;
    // Has to come before the assignments, which then replace some of what it sets. Fields not
    // assigned below keep its values, such as the httype_perm of 2147483647 that the write test
    // looks for.
    RukHTComSetEnable(&s);
    s.comset = ComSet{8, 2, 1, 2, 2, 2};
    s.direct = 2;
    s.filetype = 64;
    s.selcnt = -5;
    std::strcpy(s.ht_fname, "伝票データ");
    std::strcpy(s.filename, "C:\\受信\\売上 2026.XLS");
    for (int i = 0; i < 30; ++i) {
        std::snprintf(s.edittbl.itname[i], sizeof s.edittbl.itname[i], "項目%02d", i + 1);
        // Entries 0, 3, 6 and so on get negative numbers (-1, -4, -7) and the others 9999, so a
        // lost sign or an index off by one shows up in the comparison.
        s.edittbl.out_itno[i] = static_cast<int16_t>(i % 3 == 0 ? -(i + 1) : 9999);
    }
    // Replaces the short name the loop gave the last entry, so the longest text sits at the end of
    // the array.
    std::memset(s.edittbl.itname[29], 'N', 31);  // a text that fills its field
    s.edittbl.itname[29][31] = '\0';
    std::strcpy(s.xls.tmplatename, "テンプレート.XLS");
    s.xls.titlerow = 3;
    s.xls.startrow = 4;
    std::strcpy(s.mdb.tablename, "売上");
    std::strcpy(s.mdb.uid, "admin");
    std::strcpy(s.mdb.pwd, "ひみつ-Pass!");
    std::strcpy(s.mdb.dsn, "dsn名");
    s.setting = 3;
    // The lowest 32-bit number, written as a difference because 2147483648 by itself does not fit
    // a 32-bit int.
    s.autorun = -2147483647 - 1;
    return s;
}

// Gives the tests a temporary folder and catches the library's message boxes in boxes_, so a test
// can check which box came up, or that none did. The handler is global state, which is why it is
// set for each test and taken away again afterwards.
class SettingsFileTest : public TempFolderTest {
  protected:
    void SetUp() override {
        TempFolderTest::SetUp();
        boxes_.clear();
        SetMessageBoxHandler(&SettingsFileTest::RecordBox);
    }
    void TearDown() override {
        SetMessageBoxHandler(nullptr);
        TempFolderTest::TearDown();
    }

    // Stands in for the user. Its answer matters to the callers: when a file cannot be opened, Get
    // and Put return what the box answered, so those tests expect kMessageOk. It also checks that
    // the settings code asks with an OK button alone.
    static int RecordBox(const char *text, const char *title, MessageButtons buttons) {
        boxes_.push_back(std::string(title) + "|" + text);
        EXPECT_EQ(buttons, MessageButtons::Ok);
        return kMessageOk;
    }

    // Reads a file made of these bytes into a record first filled with 0xA5.
    ComSetting ReadFrom(const std::string &bytes, int32_t *result = nullptr) {
        WriteBytes("in.RHS", bytes);
        ComSetting s;
        // The filler makes untouched bytes visible: a reader that set the named fields without
        // clearing the rest would leave 0xA5 behind, and AllZero or a memcmp would fail.
        std::memset(&s, 0xa5, sizeof s);
        int32_t r = RukHTComSettingGet(Path("in.RHS").c_str(), &s);
        if (result) *result = r;
        // Fits readable files only; tests of refused or missing files call RukHTComSettingGet
        // themselves.
        EXPECT_EQ(r, 0);
        return s;
    }

    static std::vector<std::string> boxes_;
};

std::vector<std::string> SettingsFileTest::boxes_;

// Looks at the raw bytes, so it also covers the bytes behind a text's end and any padding between
// fields, which a comparison field by field would miss.
bool AllZero(const ComSetting &s) {
    const unsigned char *bytes = reinterpret_cast<const unsigned char *>(&s);
    for (size_t i = 0; i < sizeof s; ++i)
        if (bytes[i] != 0) return false;
    return true;
}

TEST_F(SettingsFileTest, WritesTheVersionLineAndEveryKeyInOrder) {
    ComSetting s = FullRecord();
    ASSERT_EQ(RukHTComSettingPut(Path("out.RHS").c_str(), &s), 0);
    std::string bytes = ReadBytes("out.RHS");
    std::vector<std::string> lines = SplitLines(bytes, "\r\n");
    // The VERSION line and the 120 keys. It is an ASSERT because the fixed indexes below, up to
    // 120, rely on it.
    ASSERT_EQ(lines.size(), 121u);
    EXPECT_EQ(lines[0], "VERSION\tRukHTCom V1.00.00");
    std::vector<std::string> keys = ExpectedKeys();
    for (size_t i = 0; i < keys.size(); ++i)
        EXPECT_EQ(lines[i + 1].substr(0, lines[i + 1].find('\t')), keys[i]) << "line " << i + 2;

    EXPECT_EQ(lines[2], "httype_perm\t2147483647");
    EXPECT_EQ(lines[3], "comset.port\t8");
    EXPECT_EQ(lines[30], "selcnt\t-5");
    EXPECT_EQ(lines[20], std::string("ht_fname\t") + "伝票データ");
    // The table begins at lines[33] with itname[0], so out_itno[i] is at 34 + 2 * i.
    EXPECT_EQ(lines[34], "edittbl.out_itno[0]\t-1");
    EXPECT_EQ(lines[36], "edittbl.out_itno[1]\t9999");
    // The start row comes before the title row in the file; the different values 4 and 3 would
    // reveal a swap.
    EXPECT_EQ(lines[110], "xls.startrow\t4");
    EXPECT_EQ(lines[111], "xls.titlerow\t3");
    EXPECT_EQ(lines[120], "autorun\t-2147483648");

    // The password: protected, never in the clear, within the reader's line.
    std::string pwd = lines[117];
    ASSERT_EQ(pwd.rfind("mdb.pwd\t", 0), 0u);
    // Skips the seven characters of the key and the TAB.
    std::string value = pwd.substr(8);
    ASSERT_FALSE(value.empty());
    // A masked password is made of hex digits, so a first character that is no hex digit keeps the
    // two forms apart for the reader.
    EXPECT_FALSE(std::isxdigit(static_cast<unsigned char>(value[0])));
    // With the 8 characters of key and TAB this makes 611, the most the reader takes as one piece.
    // A longer value would be cut in two and could not be recovered.
    EXPECT_LE(value.size(), 603u);
    // Searches the whole file, not just the password's line, and looks for both halves of the
    // password separately.
    EXPECT_EQ(bytes.find("ひみつ"), std::string::npos);
    EXPECT_EQ(bytes.find("Pass!"), std::string::npos);
}

TEST_F(SettingsFileTest, RoundTripGivesAnEqualRecord) {
    ComSetting written = FullRecord();
    ASSERT_EQ(RukHTComSettingPut(Path("round.RHS").c_str(), &written), 0);
    ComSetting read;
    // A filler unlike anything written, so that a byte the reader forgets differs in the memcmp.
    std::memset(&read, 0x77, sizeof read);
    ASSERT_EQ(RukHTComSettingGet(Path("round.RHS").c_str(), &read), 0);
    // Compares whole records, hence also the bytes behind each text's end: they must be equal on
    // both sides, not merely the strings.
    EXPECT_EQ(std::memcmp(&written, &read, sizeof read), 0);
    EXPECT_STREQ(read.mdb.pwd, "ひみつ-Pass!");
    EXPECT_EQ(read.edittbl.out_itno[3], -4);
    EXPECT_TRUE(boxes_.empty());

    // A password of the full 63 bytes still fits its line.
    std::memset(written.mdb.pwd, 'p', 63);
    // 63 characters and the terminator use up the field. It is the longest password, and so gives
    // the longest protected text the line has to hold.
    written.mdb.pwd[63] = '\0';
    ASSERT_EQ(RukHTComSettingPut(Path("round.RHS").c_str(), &written), 0);
    ASSERT_EQ(RukHTComSettingGet(Path("round.RHS").c_str(), &read), 0);
    EXPECT_EQ(std::memcmp(&written, &read, sizeof read), 0);
}

// One line (or a few) after the VERSION line, and what the record holds afterwards; a case
// with no getter expects an all-zero record.
struct ReaderCase {
    const char *name;
    std::string lines;
    std::function<int32_t(const ComSetting &)> get;
    int32_t expected;
};

// Makes a getter for one field. The parameter may be a path such as edittbl.out_itno[3], and the
// cast lets 16-bit and 32-bit fields share one signature, keeping the sign: a stored -1 stays -1.
#define F(field) [](const ComSetting &s) { return int32_t(s.field); }

TEST_F(SettingsFileTest, ReaderRules) {
    // Keys must match exactly up to the TAB, so other case, blanks or index 05 make an unknown key
    // and leave the record zero. Numbers are read as far as their digits go and held at the 32-bit
    // limits. Item numbers then keep their low 16 bits: 70000 - 65536 is 4464, and 40000 becomes
    // -25536.
    const ReaderCase cases[] = {
        {"plain integer", "httype\t4\r\n", F(httype), 4},
        {"key in upper case", "HTTYPE\t4\r\n", nullptr, 0},
        {"blank instead of TAB", "httype 4\r\n", nullptr, 0},
        {"blank after the key", "httype \t4\r\n", nullptr, 0},
        {"blank before the key", " httype\t4\r\n", nullptr, 0},
        {"digits then letters", "selcnt\t12abc\r\n", F(selcnt), 12},
        {"no value", "selcnt\t\r\n", F(selcnt), 0},
        {"no TAB at all", "selcnt\r\n", F(selcnt), 0},
        {"negative", "selcnt\t-5\r\n", F(selcnt), -5},
        {"leading blanks and plus", "selcnt\t  +7\r\n", F(selcnt), 7},
        {"sign without digits", "selcnt\t-x\r\n", F(selcnt), 0},
        {"beyond 32 bits", "setting\t99999999999\r\n", F(setting), 2147483647},
        {"beyond 32 bits negative", "setting\t-99999999999\r\n", F(setting), -2147483647 - 1},
        {"ALL_CHOICES", "direct_perm\t2147483647\r\n", F(direct_perm), ALL_CHOICES},
        {"item number low 16 bits", "edittbl.out_itno[3]\t70000\r\n", F(edittbl.out_itno[3]), 4464},
        {"item number negative", "edittbl.out_itno[29]\t-1\r\n", F(edittbl.out_itno[29]), -1},
        {"item number 40000 reads signed", "edittbl.out_itno[0]\t40000\r\n", F(edittbl.out_itno[0]), 40000 - 65536},
        {"index 30", "edittbl.itname[30]\tX\r\nedittbl.out_itno[30]\t5\r\n", nullptr, 0},
        {"index 05", "edittbl.out_itno[05]\t5\r\n", nullptr, 0},
        {"index without brackets", "edittbl.out_itno\t5\r\n", nullptr, 0},
        {"later line wins", "httype\t2\r\nhttype\t4\r\n", F(httype), 4},
        {"value with a TAB", "selcnt\t9\t8\r\n", F(selcnt), 9},
        {"bare LF", "selcnt\t6\nhttype\t2\n", F(selcnt), 6},
        {"last line without line end", "selcnt\t6", F(selcnt), 6},
        {"unknown keys are skipped", "bogus\t1\r\nselcnt\t3\r\n\r\n\t5\r\n", F(selcnt), 3},
        {"VERSION alone", "", nullptr, 0},
    };
    for (const ReaderCase &c : cases) {
        // Adds the case's name to a failure, since all cases share the checks below.
        SCOPED_TRACE(c.name);
        ComSetting s = ReadFrom("VERSION\tRukHTCom V1.00.00\r\n" + c.lines);
        if (c.get) EXPECT_EQ(c.get(s), c.expected);
        else EXPECT_TRUE(AllZero(s));
    }
}

TEST_F(SettingsFileTest, CrLfAndBareLfGiveTheSameRecord) {
    ComSetting s = FullRecord();
    ASSERT_EQ(RukHTComSettingPut(Path("crlf.RHS").c_str(), &s), 0);
    std::string crlf = ReadBytes("crlf.RHS"), lf;
    // Dropping every CR byte harms no text: in code page 932 the second byte of a character is
    // never below 0x40.
    for (char c : crlf)
        if (c != '\r') lf += c;
    ComSetting a = ReadFrom(crlf), b = ReadFrom(lf);
    EXPECT_EQ(std::memcmp(&a, &b, sizeof a), 0);
    // Comparing with the original as well rules out that both readings are wrong in the same way.
    EXPECT_EQ(std::memcmp(&a, &s, sizeof a), 0);
}

TEST_F(SettingsFileTest, TextValuesAreCutToTheirField) {
    std::string kana;  // 15 double-byte characters after two single-byte ones: 32 bytes
    for (int i = 0; i < 15; ++i) kana += "あ";
    // There is no VERSION line here, and the fields are still read: the reader does not insist on
    // one.
    ComSetting s = ReadFrom("ht_fname\txx" + kana + "\r\n" + "mdb.uid\t" + std::string(100, 'u') + "\r\n" +
                            "filename\t" + std::string(520, 'f') + "\r\n");
    // The field keeps 31 bytes and the terminator. Two letters and 14 characters take 30; half of
    // the 15th would fit in the last byte, so the character is dropped whole and that byte is
    // zero.
    std::string cut = "xx" + kana.substr(0, 28);  // the 15th character would not fit whole
    EXPECT_EQ(std::string(s.ht_fname), cut);
    for (size_t i = cut.size(); i < sizeof s.ht_fname; ++i) EXPECT_EQ(s.ht_fname[i], 0);
    EXPECT_EQ(std::string(s.mdb.uid), std::string(63, 'u'));
    EXPECT_EQ(std::string(s.filename), std::string(511, 'f'));
    EXPECT_EQ(s.mdb.pwd[0], 0) << "nothing spills into the next field";
    EXPECT_EQ(s.dataitem_edit, 0) << "nothing spills into the next field";
}

TEST_F(SettingsFileTest, OverlongLinesArriveInPiecesOf611) {
    // 611 characters make the first piece; what follows is a line of its own.
    std::string first = "filename\t" + std::string(602, 'f');
    ASSERT_EQ(first.size(), 611u);
    // The httype line has 707 characters. Its first piece carries 604 digits, which end at the
    // 32-bit limit; the other 96 digits come as a line without a known key and are skipped.
    ComSetting s = ReadFrom(first + "selcnt\t7\r\nhttype\t" + std::string(700, '1') + "\r\n");
    EXPECT_EQ(std::string(s.filename), std::string(511, 'f'));
    EXPECT_EQ(s.selcnt, 7);
    EXPECT_EQ(s.httype, 2147483647) << "digits beyond 32 bits";

    // A line of exactly 610 characters and CR LF is one piece, LF included.
    std::string exact = "filename\t" + std::string(601, 'g');
    // The 610 characters and the line end, counted as one LF, make 611, so selcnt starts a new
    // piece.
    s = ReadFrom(exact + "\r\nselcnt\t8\r\n");
    EXPECT_EQ(std::string(s.filename), std::string(511, 'g'));
    EXPECT_EQ(s.selcnt, 8);
}

TEST_F(SettingsFileTest, MaskedPasswordAndLaterLines) {
    const std::string plain = "Secret7";
    std::string hex;
    char pair[3];
    for (unsigned char c : plain) {
        // Masking is an XOR with the library's mask, so applying the same mask again gives the
        // password back. The two digits and the terminator fill pair.
        std::snprintf(pair, sizeof pair, "%02X", c ^ PasswordMask());
        hex += pair;
    }
    ComSetting s = ReadFrom("mdb.pwd\t" + hex + "\r\nmdb.dsn\t" + std::string(80, 'd') +
                            "\r\nsetting\t3\r\nautorun\t1\r\n");
    EXPECT_STREQ(s.mdb.pwd, plain.c_str());
    EXPECT_EQ(std::string(s.mdb.dsn), std::string(63, 'd'));
    EXPECT_EQ(s.setting, 3);

    // The later, empty value must wipe the whole field: AllZero would find any byte of the first
    // password left behind its new end.
    s = ReadFrom("mdb.pwd\t" + hex + "\r\nmdb.pwd\t\r\n");
    EXPECT_TRUE(AllZero(s)) << "an empty value after a non-empty one";
}

TEST_F(SettingsFileTest, MissingFileShowsTheBoxAndKeepsTheRecord) {
    ComSetting s = FullRecord(), before = s;
    // The result is the answer of the box, not -1; a refused argument or an oversized file gives
    // -1 instead.
    EXPECT_EQ(RukHTComSettingGet(Path("missing.RHS").c_str(), &s), kMessageOk);
    EXPECT_EQ(std::memcmp(&s, &before, sizeof s), 0);
    ASSERT_EQ(boxes_.size(), 1u);
    EXPECT_EQ(boxes_[0], std::string("HT通信|ファイルがオープンできません"));

    // A folder is no settings file either.
    EXPECT_EQ(RukHTComSettingGet(folder_.c_str(), &s), kMessageOk);
    EXPECT_EQ(std::memcmp(&s, &before, sizeof s), 0);
}

// The largest settings file the writer makes (every field at its longest) has about 5.3 KB; a
// file of more than 64 KiB is none, and is refused before it is read, the record untouched.
TEST_F(SettingsFileTest, AFileLargerThanAnySettingsFileIsRefused) {
    const std::string start = "httype\t4\r\n";
    // Exactly 65536 bytes: 10 for the first line, 65524 fill characters and 2 for the line end.
    // The fill arrives in pieces that hold no known key, so httype stays 4.
    const std::string atTheLimit = start + std::string(64 * 1024 - start.size() - 2, '#') + "\r\n";
    EXPECT_EQ(ReadFrom(atTheLimit).httype, 4);
    EXPECT_TRUE(boxes_.empty());

    // One byte more, 65537, is the smallest size refused.
    WriteBytes("big.RHS", atTheLimit + "#");
    ComSetting s = FullRecord(), before = s;
    EXPECT_EQ(RukHTComSettingGet(Path("big.RHS").c_str(), &s), -1);
    EXPECT_EQ(std::memcmp(&s, &before, sizeof s), 0);
    ASSERT_EQ(boxes_.size(), 1u);
    EXPECT_EQ(boxes_[0], std::string("HT通信|設定ファイルが大きすぎます（64 KB を超えています）"));
#if !defined(_WIN32)
    // An endless device: read in a child, which a read that never ends would keep from exiting.
    pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        // Ends the child by a signal after 20 seconds. The parent then sees that it did not exit
        // by itself, instead of waiting for ever.
        alarm(20);
        ComSetting other = FullRecord();
        const bool refused = RukHTComSettingGet("/dev/zero", &other) == -1;
        // Leaves without the exit handlers and buffered output that the child inherited from the
        // test program. The exit status carries the verdict, since a failed EXPECT in the child
        // would not reach the parent.
        _exit(refused && std::memcmp(&other, &before, sizeof other) == 0 ? 0 : 1);
    }
    int status = 0;
    ASSERT_EQ(waitpid(child, &status, 0), child);
    EXPECT_TRUE(WIFEXITED(status)) << "/dev/zero was read for ever";
    // An exit status has a meaning only after a normal exit; -1 stands for the other case.
    EXPECT_EQ(WIFEXITED(status) ? WEXITSTATUS(status) : -1, 0);
#endif
}

TEST_F(SettingsFileTest, UncreatableFileShowsTheBoxAndCreatesNothing) {
    ComSetting s = FullRecord(), before = s;
    // Put does not make missing parent folders, which the last check confirms.
    EXPECT_EQ(RukHTComSettingPut(Path("no/such/folder.RHS").c_str(), &s), kMessageOk);
    EXPECT_EQ(RukHTComSettingPut(folder_.c_str(), &s), kMessageOk);
    EXPECT_EQ(boxes_.size(), 2u);
    EXPECT_EQ(std::memcmp(&s, &before, sizeof s), 0);
    EXPECT_FALSE(std::filesystem::exists(Path("no")));
}

#if !defined(_WIN32)
// A full device, a key folder that cannot be made and a child process with a file size limit
// are POSIX's; the user's data protection of Windows has no key folder.
TEST_F(SettingsFileTest, FailedWriteIsReported) {
    ComSetting s = FullRecord();
    // Not every POSIX system has this device. Writing to it fails for lack of space although
    // opening it succeeds, so the result is -1 and not a box's answer.
    if (std::filesystem::exists("/dev/full")) {
        EXPECT_EQ(RukHTComSettingPut("/dev/full", &s), -1);
    }

    // The key cannot be made: the file is written without the password, and says so.
    WriteBytes("blocker", "x");
    // The blocker is an ordinary file, so no folder can be made beneath it and the key has nowhere
    // to go.
    SetSecretKeyFolder(Path("blocker/key").c_str());
    EXPECT_EQ(RukHTComSettingPut(Path("nokey.RHS").c_str(), &s), -1);
    std::string bytes = ReadBytes("nokey.RHS");
    // The empty password line still stands in its place, with its neighbour after it: a missing
    // key costs the password and not the lines that follow.
    EXPECT_NE(bytes.find("\r\nmdb.pwd\t\r\nmdb.dsn\t"), std::string::npos);
    EXPECT_EQ(bytes.find("ひみつ"), std::string::npos);
}

TEST_F(SettingsFileTest, AWriteThatFailsKeepsTheSettingsSavedBefore) {
    ComSetting s = FullRecord();
    ASSERT_EQ(RukHTComSettingPut(Path("job.RHS").c_str(), &s), 0);
    const std::string before = ReadBytes("job.RHS");
    // The saved file must be larger than the child's limit, or the second save could fit and
    // nothing would fail.
    ASSERT_GT(before.size(), 1024u);

    // A child whose files may not grow past 1 KiB (the disk "full") saves another record.
    pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        // By default this signal ends the process. Ignored, it lets the write itself fail, which
        // is the path under test.
        std::signal(SIGXFSZ, SIG_IGN);
        rlimit limit{1024, 1024};
        setrlimit(RLIMIT_FSIZE, &limit);
        ComSetting other = FullRecord();
        // A different port makes the new content differ from the old, so a replaced or partly
        // overwritten file would show.
        other.comset.port = 7;
        _exit(RukHTComSettingPut(Path("job.RHS").c_str(), &other) == -1 ? 0 : 1);
    }
    int status = 0;
    ASSERT_EQ(waitpid(child, &status, 0), child);
    ASSERT_TRUE(WIFEXITED(status));
    EXPECT_EQ(WEXITSTATUS(status), 0) << "the failed write was not reported";
    EXPECT_TRUE(ReadBytes("job.RHS") == before);
    // Besides the settings file there may be just the key folder, made by the first save. Anything
    // else would be a partly written file the failed save did not remove.
    for (const auto &entry : std::filesystem::directory_iterator(folder_))
        EXPECT_TRUE(entry.path().filename() == "job.RHS" || entry.path().filename() == "key")
            << "left behind: " << entry.path();
    EXPECT_TRUE(boxes_.empty());
}
#endif

TEST_F(SettingsFileTest, NullRecordIsRefused) {
    EXPECT_EQ(RukHTComSettingGet(Path("x.RHS").c_str(), nullptr), -1);
    EXPECT_EQ(RukHTComSettingPut(Path("x.RHS").c_str(), nullptr), -1);
    // The null record is turned down before the file is opened, so Put leaves no empty file.
    EXPECT_FALSE(std::filesystem::exists(Path("x.RHS")));
    EXPECT_TRUE(boxes_.empty());
}

}  // namespace
}  // namespace rukht

namespace rukht {
namespace {

// A piece that fills the buffer may end between CR and LF; the pair still ends one line and
// leaves no empty line behind.
TEST_F(SettingsFileTest, PieceEndingBetweenCrAndLf) {
    WriteBytes("lines.txt", "abc\r\nxyz\r\n");
    FILE *file = std::fopen(Path("lines.txt").c_str(), "r");
    ASSERT_NE(file, nullptr);
    // Room for four characters and the terminator. "abc\r" would fill it and leave LF to be read
    // as an empty line; expected is "abc\n", with the pair reduced to one LF.
    char piece[5];
    std::vector<std::string> pieces;
    while (ReadTextLine(file, piece, sizeof piece)) pieces.push_back(piece);
    std::fclose(file);
    EXPECT_EQ(pieces, (std::vector<std::string>{"abc\n", "xyz\n"}));
}

}  // namespace
}  // namespace rukht

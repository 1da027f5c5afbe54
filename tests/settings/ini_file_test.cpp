/*
 * Writes small ini files into a temporary folder, reads and changes them through IniFile, and
 * compares the saved bytes with the expected ones. A typical test calls Write, constructs an
 * IniFile, changes keys, calls UpdateFile and then looks at the disk with Read. The table-driven
 * fixtures reuse the file helpers of IniFileTest and add rows of input and expected output. The
 * last table checks ParseIniInteger alone, without a file.
 */
#include "settings/ini_file.h"

#include "core/capped_file.h"

#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <cstring>
#include "tests/support/row_name.h"

namespace qvb {
namespace {

class IniFileTest : public ::testing::Test {
protected:
    // The local QFile is closed when the helper returns, so the content is on disk before an
    // IniFile opens the path. Existing content is replaced.
    QString Write(const QByteArray& content) {
        QFile f(path);
        EXPECT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(content);
        return path;
    }
    // EXPECT is used because the ASSERT macros return without a value and so do not compile in a
    // function that returns one.
    QByteArray Read() {
        QFile f(path);
        EXPECT_TRUE(f.open(QIODevice::ReadOnly));
        return f.readAll();
    }

    QTemporaryDir dir;
    // Members are initialised in the order of their declaration, so dir has to stand before path.
    QString path = dir.filePath("t.ini");
};

TEST_F(IniFileTest, KeysAndSectionsAreCaseInsensitiveAndValuesRaw) {
    // The value holds a backslash followed by n and one followed by t. They must come back as two
    // characters each, not as a line feed and a tab.
    Write("[option]\r\napp_espota=C:\\new\\tools\\espota.exe\r\n");
    IniFile ini(path);
    EXPECT_EQ(ini.ReadString("Option", "App_ESPOta", {}), "C:\\new\\tools\\espota.exe");
}

TEST_F(IniFileTest, UnchangedFileIsWrittenBackByteForByte) {
    const QByteArray original =
        "; written by hand\r\n[Other]\r\nX = 1\r\n\r\n[Option]\r\nComPort = 3\r\n"
        "App_ESPOta=C:\\new\\tools\\espota.exe\r\nPath=C:\\ツール\\更新\r\n";
    Write(original);
    IniFile ini(path);
    // Both writes store the value the file already has, so neither line may change, nor the
    // hand-written spacing of "X = 1".
    ini.WriteInteger("Option", "ComPort", 3);
    ini.WriteString("Option", "App_ESPOta", "C:\\new\\tools\\espota.exe");
    ASSERT_TRUE(ini.UpdateFile());
    EXPECT_EQ(Read(), original);
}

TEST_F(IniFileTest, NewKeyGoesToTheEndOfItsSectionBeforeBlankLines) {
    Write("[Option]\nA=1\n\n[ComDebug]\nPort=1\n");
    IniFile ini(path);
    // B belongs after A=1 and before the blank line that separates the sections. Port is changed
    // in place, and the unknown section New is added at the end of the file.
    ini.WriteInteger("Option", "B", 2);
    ini.WriteInteger("ComDebug", "Port", 4);
    ini.WriteString("New", "K", "v");
    ASSERT_TRUE(ini.UpdateFile());
    EXPECT_EQ(Read(), QByteArray("[Option]\nA=1\nB=2\n\n[ComDebug]\nPort=4\n[New]\nK=v\n"));
}

TEST_F(IniFileTest, JapanesePathSurvivesAWriteAndARead) {
    const QString jp = QStringLiteral("C:\\ユーザー\\技術\\espota.exe");
    {
        // The block ends this object's life, so the check below has to read the path from disk
        // through a new one.
        IniFile ini(path);
        ini.WriteString("Option", "App_ESPOta", jp);
        ASSERT_TRUE(ini.UpdateFile());
    }
    EXPECT_EQ(IniFile(path).ReadString("Option", "App_ESPOta", {}), jp);
}

TEST_F(IniFileTest, BinaryGarbageReadsAsDefaultsAndIsKeptOnSave) {
    QByteArray garbage;
    // 131 is odd, so each run of 256 steps yields every byte value once, line feeds, brackets and
    // equals signs included. The first bytes are 7, 138 and 13.
    for (int i = 0; i < 4096; ++i) {
        garbage.append(static_cast<char>((i * 131 + 7) & 0xFF));
    }
    Write(garbage);
    IniFile ini(path);
    EXPECT_EQ(ini.ReadInteger("Option", "ComPort", 1), 1);
    ini.WriteInteger("Option", "ComPort", 5);
    ASSERT_TRUE(ini.UpdateFile());
    const QByteArray after = Read();
    // Only the first 100 bytes are compared here; the new key must also be found again behind the
    // garbage.
    EXPECT_TRUE(after.contains(garbage.left(100)));
    EXPECT_EQ(IniFile(path).ReadInteger("Option", "ComPort", 1), 5);
}

TEST_F(IniFileTest, BomIsAcceptedAndKept) {
    // The three leading bytes are the UTF-8 byte order mark. Taken as part of the first line, they
    // would hide the [Option] header and the read would give the default 1.
    Write("\xEF\xBB\xBF[Option]\r\nComPort=7\r\n");
    IniFile ini(path);
    EXPECT_EQ(ini.ReadInteger("Option", "ComPort", 1), 7);
    ini.WriteInteger("Option", "ComPort", 8);
    ASSERT_TRUE(ini.UpdateFile());
    EXPECT_EQ(Read(), QByteArray("\xEF\xBB\xBF[Option]\r\nComPort=8\r\n"));
}

// One file for the line ending test, with the bytes expected after one key is added or changed.
struct EndingsCase {
    const char* name;
    QByteArray original;
    QByteArray saved;  // after ComPort is set to 5
};

void PrintTo(const EndingsCase& c, std::ostream* os) {
    *os << c.name;
}

// IniFileTest already derives from testing::Test, so only the parameter interface is added;
// TestWithParam would bring in a second Test base.
class IniFileEndingsTest : public IniFileTest, public ::testing::WithParamInterface<EndingsCase> {};

// Hand-edited files mix line endings; every line keeps its own, and a new
// line takes the file's first one.
TEST_P(IniFileEndingsTest, EachLineKeepsItsOwnEnding) {
    Write(GetParam().original);
    IniFile ini(path);
    // This writes back the value just read, so the first save must reproduce the file exactly.
    // Only the later change of ComPort may alter it.
    ini.WriteString("Option", "App_ESPOta", ini.ReadString("Option", "App_ESPOta", {}));
    ASSERT_TRUE(ini.UpdateFile());
    EXPECT_EQ(Read(), GetParam().original);
    ini.WriteInteger("Option", "ComPort", 5);
    ASSERT_TRUE(ini.UpdateFile());
    EXPECT_EQ(Read(), GetParam().saved);
}

// In the second row the new line gets CRLF, the file's first ending, although the line above it
// ends in LF. In the last two rows the final line has no ending: it receives the file's first one,
// and the added line ends without any. A lone carriage return counts as part of the text, so "x\r"
// followed by the LF of that file gives "x\r\n".
INSTANTIATE_TEST_SUITE_P(
    Table, IniFileEndingsTest,
    ::testing::Values(EndingsCase{"LfFileWithOneCrLfLine",
                                  "; hand\n[Option]\r\nApp_ESPOta=x\nComPort=3\n",
                                  "; hand\n[Option]\r\nApp_ESPOta=x\nComPort=5\n"},
                      EndingsCase{"CrLfFileWithOneLfLine",
                                  "[Option]\r\nApp_ESPOta=x\n\r\n[Other]\r\n",
                                  "[Option]\r\nApp_ESPOta=x\nComPort=5\r\n\r\n[Other]\r\n"},
                      EndingsCase{"LastLineEndsInACarriageReturn", "[Option]\nApp_ESPOta=x\r",
                                  "[Option]\nApp_ESPOta=x\r\nComPort=5"},
                      EndingsCase{"NoFinalLineEnd", "[Option]\r\nApp_ESPOta=x",
                                  "[Option]\r\nApp_ESPOta=x\r\nComPort=5"}),
    [](const auto& info) { return std::string(info.param.name); });

// A file with runs of blank or unparsed lines around the key App, and its bytes after ComPort is
// added.
struct LineRunsCase {
    const char* name;
    QByteArray original;
    QByteArray saved;  // after ComPort is set to 5
};

void PrintTo(const LineRunsCase& c, std::ostream* os) {
    *os << c.name;
}

class IniFileLineRunsTest : public IniFileTest,
                            public ::testing::WithParamInterface<LineRunsCase> {};

// Runs of blank lines and of other text are held together; every byte of
// them still comes back, a key after them is still found, and a new key
// still goes before the blank lines that end its section.
TEST_P(IniFileLineRunsTest, KeepEveryByteAndTheKeysAroundThem) {
    Write(GetParam().original);
    IniFile ini(path);
    // App is 7 in each row, and the default 0 differs from it, so a key lost behind a run of lines
    // is noticed.
    EXPECT_EQ(ini.ReadInteger("Option", "App", 0), 7);
    ASSERT_TRUE(ini.UpdateFile());
    EXPECT_EQ(Read(), GetParam().original);
    ini.WriteInteger("Option", "ComPort", 5);
    ASSERT_TRUE(ini.UpdateFile());
    EXPECT_EQ(Read(), GetParam().saved);
}

// A line of spaces counts as blank, so ComPort goes before it, but "# x" is text and ComPort goes
// after it. A header needs its closing bracket on the same line: "[not a header" and "[abc" open
// no section, and App after them still belongs to Option. The last row puts 100000 blank lines
// into a single run.
INSTANTIATE_TEST_SUITE_P(
    Table, IniFileLineRunsTest,
    ::testing::Values(
        LineRunsCase{"BlankLinesWithSpacesAndMixedEndings",
                     "\n \r\n\t\n[Option]\n\n  \r\n\nApp=7\n\n \n\r\n[Other]\n",
                     "\n \r\n\t\n[Option]\n\n  \r\n\nApp=7\nComPort=5\n\n \n\r\n[Other]\n"},
        LineRunsCase{"CommentsAndJunkBetweenKeys",
                     "[Option]\r\n; one\r\n;two\r\n[not a header\r\nApp=7\r\n# x\r\n",
                     "[Option]\r\n; one\r\n;two\r\n[not a header\r\nApp=7\r\n# x\r\nComPort=5\r\n"},
        LineRunsCase{"JunkLineWithABracketLaterDoesNotMakeAHeader", "[Option]\n[abc\nx]\nApp=7\n",
                     "[Option]\n[abc\nx]\nApp=7\nComPort=5\n"},
        LineRunsCase{"LastBlankLineWithoutEnding", "[Option]\nApp=7\n\n   ",
                     "[Option]\nApp=7\nComPort=5\n\n   "},
        LineRunsCase{"ManyBlankLinesBeforeTheSection",
                     QByteArray(100000, '\n') + "[Option]\nApp=7\n",
                     QByteArray(100000, '\n') + "[Option]\nApp=7\nComPort=5\n"}),
    [](const auto& info) { return std::string(info.param.name); });

// A file and one lookup in it, with the value that the lookup should give.
struct LookupCase {
    const char* name;
    QByteArray file;
    const char* section;
    const char* key;
    const char* value;  // nullptr: not found
};

void PrintTo(const LookupCase& c, std::ostream* os) {
    *os << c.name;
}

class IniFileLookupTest : public IniFileTest, public ::testing::WithParamInterface<LookupCase> {};

// Which line a name finds: names match as QString::compare without case
// does, the first of equal keys and the first of equal sections count, and
// a key counts only under its own section's header.
TEST_P(IniFileLookupTest, FindsTheLineTheNameMeans) {
    Write(GetParam().file);
    const IniFile ini(path);
    // No row has this text as a value, so getting it back means that the key was not found.
    const QString absent = QStringLiteral("(absent)");
    const QString value = ini.ReadString(QString::fromUtf8(GetParam().section),
                                         QString::fromUtf8(GetParam().key), absent);
    EXPECT_EQ(value, GetParam().value ? QString::fromUtf8(GetParam().value) : absent);
}

// Spaces around names and values are dropped, but the one inside "Com Port" counts. In the second
// row B stands only under the repeated [OPTION], which is not searched, so it is absent. Capital,
// final and small sigma fold to the same letter, so the lookup of the small one stops at the first
// line and gives 1.
INSTANTIATE_TEST_SUITE_P(
    Table, IniFileLookupTest,
    ::testing::Values(
        LookupCase{"FirstOfEqualKeys", "[Option]\nA=1\na=2\n", "Option", "A", "1"},
        LookupCase{"FirstOfEqualSectionsOnly", "[Option]\nA=1\n[OPTION]\nA=2\nB=3\n", "option", "B",
                   nullptr},
        LookupCase{"KeyOfALaterSectionOfTheSameName", "[Option]\nA=1\n[OPTION]\nA=2\n", "Option",
                   "A", "1"},
        LookupCase{"KeyBeforeEveryHeader", "A=1\n[Option]\n", "Option", "A", nullptr},
        LookupCase{"KeyOfAnotherSection", "[Other]\nA=1\n[Option]\nB=2\n", "Option", "A", nullptr},
        LookupCase{"KeyAfterAnotherSectionsKeys", "[Other]\nA=1\n[Option]\nA=2\n", "Option", "A",
                   "2"},
        LookupCase{"SpacesAroundNames", "[ Option ]\n  Com Port  =  3 \n", "OPTION", "com port",
                   "3"},
        LookupCase{"TextAfterTheHeader", "[Option] ; comment\nA=1\n", "Option", "a", "1"},
        LookupCase{"CommentedKey", "[Option]\n;A=1\nA=2\n", "Option", "A", "2"},
        LookupCase{"AccentedLetters", "[Öptiön]\nÄrger=1\n", "öPTIÖN", "äRGER", "1"},
        LookupCase{"FullWidthLetters", "[Option]\nＰｏｒｔ=2\n", "Option", "ｐＯＲＴ", "2"},
        LookupCase{"GreekFinalSigma", "[Option]\nΣ=1\nς=2\n", "Option", "σ", "1"},
        // Simple case folding, as the comparison has it: ß is not "ss".
        LookupCase{"SharpSIsNotTwoLetters", "[Option]\nstraße=1\n", "Option", "STRASSE", nullptr},
        LookupCase{"KeyOfFirstSectionIsNotInTheNext", "[Option]\n[Next]\nA=1\n", "Option", "A",
                   nullptr},
        LookupCase{"KeyAfterJunkAndBlankRuns", "[Option]\n; a\n; b\n\n\n[x\nA=4\n", "Option", "A",
                   "4"}),
    [](const auto& info) { return std::string(info.param.name); });

// Keys written after the file was read are found as the file's own: a key
// added to one section leaves the keys of the sections after it where they
// are found, and a second write of a new key changes its line.
TEST_F(IniFileTest, WritesKeepEveryKeyFindable) {
    // The last line has no ending, and the saved file must not have one either, even with a new
    // section behind it.
    Write("[A]\nx=1\n\n[B]\ny=2\n[C]\nz=3");
    IniFile ini(path);
    ini.WriteInteger("a", "n1", 1);
    ini.WriteInteger("A", "N2", 2);
    // Finds the n1 added two lines above and changes 1 to 3 instead of adding a second line.
    ini.WriteInteger("A", "n1", 3);
    ini.WriteInteger("b", "Y", 5);
    ini.WriteInteger("New", "k", 6);
    ini.WriteInteger("C", "z", 7);
    // Finds k under New without regard to case. The saved line keeps the spelling of the first
    // write, "k=8".
    ini.WriteInteger("new", "K", 8);
    ini.WriteInteger("NEW", "l", 9);
    // Adds a line in the middle of the file after later sections have already been changed; z, k
    // and l must still be found behind it.
    ini.WriteInteger("B", "w", 10);
    EXPECT_EQ(ini.ReadInteger("A", "x", 0), 1);
    EXPECT_EQ(ini.ReadInteger("A", "n1", 0), 3);
    EXPECT_EQ(ini.ReadInteger("A", "n2", 0), 2);
    EXPECT_EQ(ini.ReadInteger("B", "y", 0), 5);
    EXPECT_EQ(ini.ReadInteger("B", "w", 0), 10);
    EXPECT_EQ(ini.ReadInteger("C", "z", 0), 7);
    EXPECT_EQ(ini.ReadInteger("New", "k", 0), 8);
    EXPECT_EQ(ini.ReadInteger("New", "l", 0), 9);
    ASSERT_TRUE(ini.UpdateFile());
    EXPECT_EQ(Read(),
              QByteArray("[A]\nx=1\nn1=3\nN2=2\n\n[B]\ny=5\nw=10\n[C]\nz=7\n[New]\nk=8\nl=9"));
}

// Every one of many keys reads back its own value. A reader that walks the
// lines for each lookup takes hours here, which the test's time limit stops.
TEST_F(IniFileTest, EachOfManyKeysIsFoundByItsName) {
    // The largest value is 199999 * 7 = 1399993, well within an int.
    constexpr int kKeys = 200000;
    QByteArray file = "[Option]\r\n";
    for (int i = 0; i < kKeys; ++i) {
        file += "Key" + QByteArray::number(i) + '=' + QByteArray::number(i * 7) + "\r\n";
    }
    Write(file);
    IniFile ini(path);
    int wrong = 0;
    for (int i = 0; i < kKeys; ++i) {
        // Section and key are asked for in another case than the file has. Mismatches are counted,
        // so a failure prints one number and not up to 200000 messages.
        wrong += ini.ReadInteger("option", "KEY" + QString::number(i), -1) != i * 7 ? 1 : 0;
    }
    EXPECT_EQ(wrong, 0);
    ini.WriteInteger("Option", "Key5", 1);
    ini.WriteInteger("Option", "Added", 2);
    ASSERT_TRUE(ini.UpdateFile());
    // The line breaks on both sides make the replacement hit Key5=35 alone, not Key50=350 or
    // another longer name.
    EXPECT_EQ(Read(),
              QByteArray(file).replace("\r\nKey5=35\r\n", "\r\nKey5=1\r\n") + "Added=2\r\n");
}

TEST_F(IniFileTest, MissingFileIsEmptyAndLoaded) {
    // A file that does not exist is no load failure: lookups give their defaults, and a later
    // UpdateFile can create it, as the Japanese path test does.
    IniFile ini(dir.filePath("none.ini"));
    EXPECT_TRUE(ini.IsLoaded());
    EXPECT_EQ(ini.ReadString("Option", "X", "d"), "d");
}

TEST_F(IniFileTest, AFileAboveTheCapIsNotLoadedAndNeverWrittenOver) {
    // This local path hides the fixture's member of the same name.
    const QString path = dir.filePath("huge.ini");
    {
        QFile f(path);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write("[ComDebug]\nPort=3\n");
        // Grows the file to one byte above the cap, behind a section that would be readable by
        // itself.
        ASSERT_TRUE(f.resize(kMaxReadFileBytes + 1));
    }
    IniFile ini(path);
    EXPECT_FALSE(ini.IsLoaded());
    EXPECT_TRUE(ini.IsTooLarge());
    // The file begins with Port=3, but nothing of it may be used, so the caller's default comes
    // back.
    EXPECT_EQ(ini.ReadInteger("ComDebug", "Port", -1), -1);
    ini.WriteInteger("ComDebug", "Port", 4);
    // Saving the nearly empty state in memory would destroy the user's file, so the update has to
    // fail and the size stay as it was.
    EXPECT_FALSE(ini.UpdateFile());
    EXPECT_EQ(QFileInfo(path).size(), kMaxReadFileBytes + 1);
}

TEST_F(IniFileTest, UpdateFailsWhenTheFolderIsGone) {
    // The folders are missing too. The constructor and the write go through, and the failure is
    // reported by UpdateFile.
    IniFile ini(dir.filePath("missing/folder/t.ini"));
    ini.WriteInteger("Option", "A", 1);
    EXPECT_FALSE(ini.UpdateFile());
}

// A text and the integer it stands for, or nullopt where it is no valid integer.
struct IntCase {
    const char* text;
    std::optional<int> value;
};

// The length counts bytes: the two full-width digits give 6, and an empty text prints as
// "text_empty_len0".
void PrintTo(const IntCase& c, std::ostream* os) {
    *os << "text_" << (*c.text != 0 ? c.text : "empty") << "_len" << std::strlen(c.text);
}

class ParseIniIntegerTest : public ::testing::TestWithParam<IntCase> {};

TEST_P(ParseIniIntegerTest, ReadsLikeTheSettingsReader) {
    EXPECT_EQ(ParseIniInteger(QString::fromUtf8(GetParam().text)), GetParam().value);
}

// Both "$" and "0x" introduce hexadecimal, so "$10" is 16. Hexadecimal may fill all 32 bits and
// wraps, which makes $FFFFFFFF -1, while decimal 2147483648 is one above the range and is refused.
// The smallest int is written as a subtraction because 2147483648 does not fit an int literal.
INSTANTIATE_TEST_SUITE_P(
    Table, ParseIniIntegerTest,
    ::testing::Values(IntCase{"15000", 15000}, IntCase{" -3 ", -3}, IntCase{"+4", 4},
                      IntCase{"$10", 16}, IntCase{"0x8000", 0x8000}, IntCase{"0XfF", 255},
                      IntCase{"$FFFFFFFF", -1}, IntCase{"2147483647", 2147483647},
                      IntCase{"-2147483648", -2147483647 - 1}, IntCase{"2147483648", std::nullopt},
                      IntCase{"", std::nullopt}, IntCase{"12a", std::nullopt},
                      IntCase{"1.5", std::nullopt}, IntCase{"--1", std::nullopt},
                      IntCase{"$", std::nullopt}, IntCase{"１２", std::nullopt}),
    qvb::test::PrintedRowName());

}  // namespace
}  // namespace qvb

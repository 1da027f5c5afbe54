// The options of both programs: read strictly, so that a misspelt or
// unknown word never lets a run go ahead, and usage that lists what a user
// needs to run the headless program.
#include <gtest/gtest.h>

#include <QFileInfo>

#include "ota/espota_selection.h"
#include "updater/command_line.h"

namespace qvb {
namespace {

// One command line and what reading it must give. The arguments leave out the program's name,
// which the test puts in front. A row that gives no ignored words still asserts that none were set
// aside.
struct ArgumentsCase {
    const char* name;
    Program program;
    QStringList arguments;
    CommandLineAction action;
    const char* errorNames;    // the argument the refusal must name
    QStringList ignored = {};  // the window's arguments set aside
};

class CommandLineTest : public ::testing::TestWithParam<ArgumentsCase> {};

// Reads each row once and checks the action and the ignored words for all rows, the error text for
// refusals alone; errorNames can stay "" in the other rows.
TEST_P(CommandLineTest, ActionAndRefusalAsExpected) {
    const ArgumentsCase& c = GetParam();
    // The first entry takes the place of argv[0], so a row's own words start at index 1.
    const CommandLine line = ReadCommandLine(QStringList{"prog"} + c.arguments, c.program);
    EXPECT_EQ(line.action, c.action);
    if (c.action == CommandLineAction::Refuse) {
        EXPECT_TRUE(line.error.contains(QString::fromUtf8(c.errorNames)))
            << line.error.toStdString();
        // A refusal has to point to the help and fit on one line, whichever argument caused it.
        EXPECT_TRUE(line.error.contains("--help")) << line.error.toStdString();
        EXPECT_FALSE(line.error.contains('\n')) << line.error.toStdString();
    }
    // Stands outside the branch on purpose: a refused line must list no ignored words either. With
    // "x.bin" and "--bogus" in the window the refusal names "--bogus", and "x.bin" isn't listed as
    // set aside.
    EXPECT_EQ(line.ignoredArguments, c.ignored);
}

// Short names keep the table's rows readable; W and H pick whose rules apply to the row.
constexpr auto W = Program::Window;
constexpr auto H = Program::Headless;
using A = CommandLineAction;

// The two programs differ on words that are no options: "COM3" is refused by the headless one,
// while the window sets "x.bin" aside and runs. Unknown options are refused by both. A leading
// dash makes the option, so "/?x" passes as a stray word in the window and the refusal names "-x".
// Options after a stray word still count, as "--help" after "x.bin" shows.
INSTANTIATE_TEST_SUITE_P(
    Arguments, CommandLineTest,
    ::testing::Values(
        ArgumentsCase{"Nothing", H, {}, A::Run, ""},
        ArgumentsCase{"Help", H, {"--help"}, A::ShowHelp, ""},
        ArgumentsCase{"ShortHelp", W, {"-h"}, A::ShowHelp, ""},
        ArgumentsCase{"Version", W, {"--version"}, A::ShowVersion, ""},
        ArgumentsCase{
            "HelpWithAnotherOption", H, {"--help", "--accept-test-firmware"}, A::ShowHelp, ""},
        // An unknown word refuses even next to --help: nothing runs either way.
        ArgumentsCase{"HelpWithUnknownOption", H, {"--help", "--bogus"}, A::Refuse, "--bogus"},
        ArgumentsCase{"UnknownOption", H, {"--bogus"}, A::Refuse, "--bogus"},
        ArgumentsCase{"Misspelt", H, {"--accept-test-firmwar"}, A::Refuse, "--accept-test-firmwar"},
        ArgumentsCase{
            "ValueNo", H, {"--accept-test-firmware=no"}, A::Refuse, "--accept-test-firmware=no"},
        ArgumentsCase{
            "ValueZero", W, {"--accept-test-firmware=0"}, A::Refuse, "--accept-test-firmware=0"},
        ArgumentsCase{"StrayArgument", H, {"COM3"}, A::Refuse, "COM3"},
        // A file dropped on the window's program, a shortcut's extra words.
        ArgumentsCase{
            "FileDroppedOnTheWindow", W, {"C:\\fw\\UOf.bin"}, A::Run, "", {"C:\\fw\\UOf.bin"}},
        ArgumentsCase{"PathAndOptionInTheWindow",
                      W,
                      {"/home/u/x.bin", "--accept-test-firmware", "b"},
                      A::Run,
                      "",
                      {"/home/u/x.bin", "b"}},
        ArgumentsCase{"ControlCharacterInAStrayWord", W, {"a\nb"}, A::Run, "", {"a?b"}},
        ArgumentsCase{
            "StrayWordBesideHelpInTheWindow", W, {"x.bin", "--help"}, A::ShowHelp, "", {"x.bin"}},
        ArgumentsCase{"UnknownOptionInTheWindowBesideAStrayWord",
                      W,
                      {"x.bin", "--bogus"},
                      A::Refuse,
                      "--bogus"},
        ArgumentsCase{"UnknownOptionInTheWindow", W, {"/?x", "-x"}, A::Refuse, "-x"},
        ArgumentsCase{"SingleDash", H, {"-help"}, A::Refuse, "-help"},
        ArgumentsCase{
            "HeadlessOptionInTheWindow", W, {"--usb-mode-retry"}, A::Refuse, "--usb-mode-retry"}),
    [](const auto& info) { return std::string(info.param.name); });

// One character that must not reach the user's eyes as it is. It is held as a string because a
// character beyond the first plane takes two UTF-16 units.
struct DisguiseCase {
    const char* name;
    QString character;
};

class CommandLineDisguise : public ::testing::TestWithParam<DisguiseCase> {};

// A character that breaks the line or changes how the rest of it reads (a
// right-to-left override shows "--x\u202Enib.exe" as "--xexe.bin") shows as
// "?" in a refusal and in a word the window sets aside for its log.
TEST_P(CommandLineDisguise, ShowsAsAQuestionMark) {
    // The character goes down both ways a word can be echoed: inside an unknown option, which
    // lands in the headless refusal, and inside a stray word, which lands in the window's ignored
    // list.
    const QString c = GetParam().character;
    const CommandLine refused = ReadCommandLine({"prog", "--x" + c + "nib.exe"}, Program::Headless);
    // Stops here if the line was not refused, since the error text checked next belongs to a
    // refusal.
    ASSERT_EQ(refused.action, CommandLineAction::Refuse);
    EXPECT_TRUE(refused.error.contains("--x?nib.exe")) << refused.error.toStdString();
    EXPECT_FALSE(refused.error.contains(c)) << refused.error.toStdString();
    const CommandLine window = ReadCommandLine({"prog", "a" + c + "b"}, Program::Window);
    EXPECT_EQ(window.action, CommandLineAction::Run);
    EXPECT_EQ(window.ignoredArguments, QStringList{"a?b"});
}

// The byte order mark is built from a QChar because QString::fromUtf16 takes a leading U+FEFF as a
// mark of byte order and drops it, which would leave the row with an empty string.
INSTANTIATE_TEST_SUITE_P(
    Characters, CommandLineDisguise,
    ::testing::Values(DisguiseCase{"LineFeed", "\n"},
                      DisguiseCase{"NextLine", QString::fromUtf16(u"\u0085")},
                      DisguiseCase{"LineSeparator", QString::fromUtf16(u"\u2028")},
                      DisguiseCase{"ParagraphSeparator", QString::fromUtf16(u"\u2029")},
                      DisguiseCase{"RightToLeftOverride", QString::fromUtf16(u"\u202E")},
                      DisguiseCase{"RightToLeftMark", QString::fromUtf16(u"\u200F")},
                      DisguiseCase{"LeftToRightIsolate", QString::fromUtf16(u"\u2066")},
                      DisguiseCase{"ArabicLetterMark", QString::fromUtf16(u"\u061C")},
                      DisguiseCase{"ZeroWidthSpace", QString::fromUtf16(u"\u200B")},
                      DisguiseCase{"ByteOrderMark", QString(QChar(0xFEFF))},
                      DisguiseCase{"TagLetterBeyondTheFirstPlane",
                                   QString::fromUtf16(u"\U000E0041")}),
    [](const auto& info) { return std::string(info.param.name); });

// What a user's own words hold stays as it is: Japanese, a character beyond
// the first plane.
TEST(CommandLineDisguiseTest, OrdinaryWordsAreShownAsTheyAre) {
    // U+1F600 is a surrogate pair like the tag letter in the table above, yet must survive: lying
    // beyond the first plane is no reason to replace a character.
    const QStringList words{QString::fromUtf16(u"C:\\ファーム\\新版.bin"),
                            QString::fromUtf16(u"a\U0001F600b")};
    EXPECT_EQ(ReadCommandLine(QStringList{"prog"} + words, Program::Window).ignoredArguments,
              words);
}

// The argument list before and after Qt went through it, and the words expected as the difference,
// in their order.
struct TakenCase {
    const char* name;
    QList<QByteArray> before;
    QList<QByteArray> after;
    QStringList taken;
};

class ArgumentsTakenByQtTest : public ::testing::TestWithParam<TakenCase> {};

// QCoreApplication takes -qmljsdebugger=… (and -qmljsdebugger with its
// value) out of argv before any parser of ours sees it.
TEST_P(ArgumentsTakenByQtTest, ListsWhatArgvNoLongerHolds) {
    // The comparison has to cope with repeated words: with "x.bin" on both sides of the debugger
    // option and both still there afterwards, the option alone may be listed.
    EXPECT_EQ(ArgumentsTakenByQt(GetParam().before, GetParam().after), GetParam().taken);
}

// Covers the value joined by "=", the value as a word of its own, which must be listed too, and
// the spelling with two dashes.
INSTANTIATE_TEST_SUITE_P(
    Argv, ArgumentsTakenByQtTest,
    ::testing::Values(TakenCase{"NothingTaken", {"prog", "--help"}, {"prog", "--help"}, {}},
                      TakenCase{
                          "DebuggerWithItsValue",
                          {"prog", "--accept-test-firmware", "-qmljsdebugger=port:3768,block"},
                          {"prog", "--accept-test-firmware"},
                          {"-qmljsdebugger=port:3768,block"}},
                      TakenCase{"DebuggerAndItsValueApart",
                                {"prog", "-qmljsdebugger", "port:3768", "x.bin"},
                                {"prog", "x.bin"},
                                {"-qmljsdebugger", "port:3768"}},
                      TakenCase{"EqualWordsAroundIt",
                                {"prog", "x.bin", "--qmljsdebugger=port:1", "x.bin"},
                                {"prog", "x.bin", "x.bin"},
                                {"--qmljsdebugger=port:1"}}),
    [](const auto& info) { return std::string(info.param.name); });

// What Qt took is refused as unknown, even beside --help, in both programs.
TEST(CommandLineTakenByQtTest, IsRefusedAsAnUnknownOption) {
    // The third argument carries the words Qt removed. The list itself holds nothing but "--help",
    // which would show the help, so the refusal can come from that third argument alone.
    for (const Program program : {Program::Window, Program::Headless}) {
        const CommandLine line =
            ReadCommandLine({"prog", "--help"}, program, {"-qmljsdebugger=port:3768"});
        EXPECT_EQ(line.action, CommandLineAction::Refuse);
        // Fixes the start of the message, so the removed option has to be named first and in full,
        // value included.
        EXPECT_TRUE(line.error.startsWith("不明なオプションです: -qmljsdebugger=port:3768"))
            << line.error.toStdString();
    }
}

// Without switches both answers are the declining ones. Each switch is then given alone and the
// other answer is checked again, so a switch that also turned on its neighbour would fail here.
TEST(CommandLineOptionsTest, EachSwitchSetsOnlyItsAnswer) {
    const CommandLine none = ReadCommandLine({"prog"}, Program::Headless);
    EXPECT_EQ(none.testFirmware, TestFirmwareConsent::NotGiven);
    EXPECT_EQ(none.usbModeRetry, UsbModeRetry::Decline);
    const CommandLine retry = ReadCommandLine({"prog", "--usb-mode-retry"}, Program::Headless);
    EXPECT_EQ(retry.usbModeRetry, UsbModeRetry::Accept);
    EXPECT_EQ(retry.testFirmware, TestFirmwareConsent::NotGiven);
    const CommandLine accept =
        ReadCommandLine({"prog", "--accept-test-firmware"}, Program::Headless);
    EXPECT_EQ(accept.testFirmware, TestFirmwareConsent::Given);
    EXPECT_EQ(accept.usbModeRetry, UsbModeRetry::Decline);
}

// The settings file is looked for by its name, which the usage can know only from the path passed
// in.
TEST(CommandLineUsageTest, HeadlessUsageNamesEveryOptionTheSettingsFileAndEveryStatus) {
    const QString text =
        UsageText(Program::Headless, "qvb-write-cli", "/opt/qvb/QVBVerUPTool/qvb-write-cli.ini");
    for (const char* word : {"--help", "-h", "--version", "--accept-test-firmware",
                             "--usb-mode-retry", "qvb-write-cli.ini"}) {
        EXPECT_TRUE(text.contains(QString::fromUtf8(word))) << word;
    }
    // The line break, the two spaces and the space after the number tie the match to a status
    // entry at the start of a line: "\n  1 " isn't found in "\n  10 ", so 1 can't pass on the
    // strength of 10 to 15.
    for (const int status : {0, 1, 2, 3, 10, 11, 12, 13, 14, 15}) {
        EXPECT_TRUE(text.contains(QStringLiteral("\n  %1 ").arg(status))) << status;
    }
    // Each status has one meaning.
    EXPECT_EQ(text.count(QStringLiteral("コマンドライン")), 1) << text.toStdString();
}

// What only the headless program does stays out of the window's usage: the
// window asks before writing the test image.
TEST(CommandLineUsageTest, WindowUsageSaysWhatTheWindowDoes) {
    const QString window = UsageText(Program::Window, "qvb-updater", "/opt/qvb/qvb-updater.ini");
    const QString headless = UsageText(Program::Headless, "qvb-write-cli", "/opt/qvb/x.ini");
    // Each phrase is checked both ways. Its presence in the headless text shows that the wording
    // is still current; without that, a reworded phrase would make the window's check pass while
    // testing nothing.
    for (const char* onlyHeadless :
         {"指定しないと書き込みません", "--usb-mode-retry", "--skip-network-check",
          "--continue-despite-network-findings", "画面なし", "結果コード"}) {
        EXPECT_FALSE(window.contains(QString::fromUtf8(onlyHeadless))) << onlyHeadless;
        EXPECT_TRUE(headless.contains(QString::fromUtf8(onlyHeadless))) << onlyHeadless;
    }
    // The window's own wording for its behaviour: what the consent switch leaves out, and that it
    // has something to say on arguments that are no options.
    EXPECT_TRUE(window.contains("書き込む前の確認を省きます")) << window.toStdString();
    EXPECT_TRUE(window.contains("オプションでない引数")) << window.toStdString();
    EXPECT_FALSE(window.contains("版")) << "one word for version: バージョン";
}

TEST(CommandLineUsageTest, HeadlessUsageNamesTheUploaderAsTheUserSeesIt) {
    // The expected line is put together with EspotaDisplayName(), so the test follows the name
    // shown to the user instead of fixing one spelling. The spaces around the 3 are part of the
    // match.
    const QString text = UsageText(Program::Headless, "qvb-write-cli", "/opt/qvb/x.ini");
    EXPECT_TRUE(text.contains(QStringLiteral("\n  3   ") + EspotaDisplayName() +
                              QStringLiteral("でエラーが発生しました\n")))
        << text.toStdString();
}

// A refused command line has a status of its own in each program.
TEST(CommandLineReplyTest, RefusalGoesToStandardErrorWithTheProgramsUsageStatus) {
    // The expected status is written as a number and also compared with UsageErrorStatus below, so
    // a change of that function alone can't go unnoticed.
    struct Case {
        Program program;
        const char* path;
        int status;
    };
    for (const Case& c : {Case{Program::Headless, "/opt/qvb/qvb-write-cli", 15},
                          Case{Program::Window, "/opt/qvb/qvb-updater", 2}}) {
        // The same path serves as the first argument and as the program path given to ReplyTo,
        // which turns the refusal into stream, text and exit status.
        const CommandLineReply reply =
            ReplyTo(ReadCommandLine({c.path, "--bogus"}, c.program), c.program, c.path);
        EXPECT_EQ(reply.stream, CommandLineReply::Stream::Error);
        EXPECT_EQ(reply.exitStatus, c.status);
        EXPECT_EQ(reply.exitStatus, UsageErrorStatus(c.program));
        // The text opens with the file name without its folder: "/opt/qvb/qvb-updater" has to give
        // "qvb-updater: ".
        EXPECT_TRUE(reply.text.startsWith(QFileInfo(c.path).fileName() + ": "))
            << reply.text.toStdString();
    }
}

}  // namespace
}  // namespace qvb

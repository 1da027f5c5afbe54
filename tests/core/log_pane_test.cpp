/*
 * Checks how AppLog passes lines to a pane. WriteLog first decides whether a line is shown,
 * empties a pane that has reached 2000 lines, and adds the text as one line with its control
 * characters escaped. MemoryLogPane keeps the lines so that the tests can read them.
 */
#include "core/log_pane.h"

#include <gtest/gtest.h>

namespace qvb {
namespace {

// Adds to the pane directly, past WriteLog, so the limit does not act while the pane is being
// filled.
void Fill(MemoryLogPane& pane, int lines) {
    for (int i = 0; i < lines; ++i) {
        pane.AppendLine(QString::number(i));
    }
}

TEST(WriteLog, DiagnosticLinesNeedTheSwitchAlwaysLinesDoNot) {
    MemoryLogPane pane;
    AppLog log(&pane);
    log.WriteLog("diag", LogLine::Diagnostic);
    EXPECT_TRUE(pane.Lines().isEmpty());
    log.WriteLog("shown", LogLine::Always);
    log.fDiagLog = 1;
    log.WriteLog("diag", LogLine::Diagnostic);
    // The first "diag" was dropped, not held back: turning the switch on does not bring it out
    // later.
    EXPECT_EQ(pane.Lines(), (QStringList{"shown", "diag"}));
}

TEST(WriteLog, PaneWith1999LinesGetsA2000th) {
    MemoryLogPane pane;
    AppLog log(&pane);
    Fill(pane, 1999);
    log.WriteLog("last", LogLine::Always);
    EXPECT_EQ(pane.LineCount(), 2000);
    EXPECT_EQ(pane.Lines().back(), "last");
}

TEST(WriteLog, PaneWith2000LinesIsEmptiedFirst) {
    MemoryLogPane pane;
    AppLog log(&pane);
    Fill(pane, 2000);
    log.WriteLog("first", LogLine::Always);
    // All the old lines go at once, not just the oldest, and the new line is written after that.
    EXPECT_EQ(pane.Lines(), QStringList{"first"});
}

// The switch has to be checked before the line count, or a line nobody sees would wipe the pane.
TEST(WriteLog, HiddenDiagnosticLineDoesNotEmptyAFullPane) {
    MemoryLogPane pane;
    AppLog log(&pane);
    Fill(pane, 2000);
    log.WriteLog("diag", LogLine::Diagnostic);
    EXPECT_EQ(pane.LineCount(), 2000);
}

struct EscapeCase {
    const char* name;
    QString text;
    QString logged;
};

class ControlCharacters : public ::testing::TestWithParam<EscapeCase> {};

// A model name from the board with a line break must not make a line of its
// own that reads like the program's verdict.
TEST_P(ControlCharacters, AreEscapedSoOneCallStaysOneLine) {
    MemoryLogPane pane;
    AppLog log(&pane);
    log.WriteLog(GetParam().text, LogLine::Always);
    EXPECT_EQ(pane.Lines(), QStringList{GetParam().logged});
}

// The length 11 is given because the text contains a NUL, where it would otherwise end. The
// literal after \x85 is split because the hex escape would take the following b as another digit.
INSTANTIATE_TEST_SUITE_P(
    Texts, ControlCharacters,
    ::testing::Values(
        EscapeCase{"PlainTextUnchanged", QStringLiteral("QVB-ModelName : PL7-MX-RT01"),
                   QStringLiteral("QVB-ModelName : PL7-MX-RT01")},
        EscapeCase{
            "ForgedVerdictLine",
            QStringLiteral("QVB-ModelName : X\r\nOK:ファームウェア書き込みが正常に完了しました。"),
            QStringLiteral(
                "QVB-ModelName : X\\r\\nOK:ファームウェア書き込みが正常に完了しました。")},
        EscapeCase{"TabNulEscAndDel", QString::fromUtf16(u"a\tb\0c\x1b[2Jd\x7f", 11),
                   QStringLiteral("a\\tb\\x00c\\x1b[2Jd\\x7f")},
        EscapeCase{"C1NextLineAndUnicodeSeparators",
                   QString::fromUtf16(u"a\x85"
                                      u"b\u2028c\u2029"),
                   QStringLiteral("a\\x85b\\u2028c\\u2029")},
        // Shown reversed, "txt.exe" would read as "exe.txt".
        EscapeCase{"DirectionOverridesAndMarks",
                   QString::fromUtf16(u"a\u202Eexe.txt\u202C\u200Fb\u2066c\u2069"),
                   QStringLiteral("a\\u202eexe.txt\\u202c\\u200fb\\u2066c\\u2069")},
        EscapeCase{"JapaneseUntouched", QStringLiteral("動作モードの再設定"),
                   QStringLiteral("動作モードの再設定")}),
    [](const auto& info) { return std::string(info.param.name); });

// An AppLog built without a pane must drop the line instead of using a null pointer.
TEST(WriteLog, NoPaneIsHarmless) {
    AppLog log;
    log.WriteLog("x", LogLine::Always);
}

}  // namespace
}  // namespace qvb

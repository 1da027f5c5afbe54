#include "app/log/log_pane.h"

#include <gtest/gtest.h>

namespace qvb {
namespace {

void Fill(MemoryLogPane& pane, int lines) {
    for (int i = 0; i < lines; ++i) {
        pane.AppendLine(QString::number(i));
    }
}

TEST(WriteLog, DiagnosticLinesNeedTheSwitchAlwaysLinesDoNot) {
    MemoryLogPane pane;
    AppLog log(&pane);
    log.WriteLog("diag", 0);
    EXPECT_TRUE(pane.Lines().isEmpty());
    log.WriteLog("shown", 1);
    log.fDiagLog = 1;
    log.WriteLog("diag", 0);
    EXPECT_EQ(pane.Lines(), (QStringList{"shown", "diag"}));
}

TEST(WriteLog, PaneWith1999LinesGetsA2000th) {
    MemoryLogPane pane;
    AppLog log(&pane);
    Fill(pane, 1999);
    log.WriteLog("last", 1);
    EXPECT_EQ(pane.LineCount(), 2000);
    EXPECT_EQ(pane.Lines().back(), "last");
}

TEST(WriteLog, PaneWith2000LinesIsEmptiedFirst) {
    MemoryLogPane pane;
    AppLog log(&pane);
    Fill(pane, 2000);
    log.WriteLog("first", 1);
    EXPECT_EQ(pane.Lines(), QStringList{"first"});
}

TEST(WriteLog, HiddenDiagnosticLineDoesNotEmptyAFullPane) {
    MemoryLogPane pane;
    AppLog log(&pane);
    Fill(pane, 2000);
    log.WriteLog("diag", 0);
    EXPECT_EQ(pane.LineCount(), 2000);
}

TEST(WriteLog, NoPaneIsHarmless) {
    AppLog log;
    log.WriteLog("x", 1);
}

}  // namespace
}  // namespace qvb

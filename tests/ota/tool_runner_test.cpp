/*
 * Tests the runner that starts the uploader as a real child process, together with the helpers
 * that scan, log and bound its output. Small shell scripts play the uploader, and their sleeps
 * decide which bytes arrive as one read. Each read goes to onRead; one of two bytes or more is
 * also listed, logged as a single escaped line and, if the context asks for it, scanned for error
 * words. The scan or the caller's giveUp can end a run early. The process tests use real time, so
 * their limits are bounds rather than exact values.
 */
#include "ota/process_tool_runner.h"

#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <signal.h>

#include "core/qt_host.h"
#include "tests/support/fake_message_boxes.h"

namespace qvb {
namespace {

// Two counter values in a row share a text, so 0 and 1 give the first, 4 the third, 7 the fourth
// and 9 the fifth.
TEST(ActivityDots, FiveTextsTwoPassesEach) {
    EXPECT_EQ(ActivityDots(0), "・　　");
    EXPECT_EQ(ActivityDots(1), "・　　");
    EXPECT_EQ(ActivityDots(4), "・・・");
    EXPECT_EQ(ActivityDots(7), "　・・");
    EXPECT_EQ(ActivityDots(9), "　　・");
}

// The adapter field is what the faked address check answers, with 0 meaning no address. The goOn
// field is the scan's expected result, where false ends the run.
struct ScanCase {
    const char* label;
    const char* chunk;
    int adapter;
    bool goOn;
    bool errorNoted;
    int adapterChecks;
    int logLines;
};

class ScanToolOutputTest : public ::testing::TestWithParam<ScanCase> {};

// The counters tell apart rows with the same return value: "[Error]" and "[ERROR]" both note an
// error, but only the second asks for the adapter.
TEST_P(ScanToolOutputTest, ErrorWordsAndTheAdapterCheck) {
    const ScanCase& c = GetParam();
    bool errorNoted = false;
    int checks = 0;
    QStringList lines;
    ToolRunContext context;
    context.noteError = [&] { errorNoted = true; };
    context.checkWifiAdapter = [&] {
        ++checks;
        return c.adapter;
    };
    context.writeLog = [&](const QString& l) { lines << l; };
    EXPECT_EQ(ScanToolOutput(QString::fromUtf8(c.chunk), context), c.goOn);
    EXPECT_EQ(errorNoted, c.errorNoted);
    EXPECT_EQ(checks, c.adapterChecks);
    EXPECT_EQ(lines.size(), c.logLines);
}

// Matching depends on case. "Error" is noted and the run goes on; "ERROR" also checks the adapter,
// and an answer of 0 adds three log lines and stops the run; "error" is ignored.
INSTANTIATE_TEST_SUITE_P(
    Table, ScanToolOutputTest,
    ::testing::Values(ScanCase{"plain", "Uploading....", 0, true, false, 0, 0},
                      ScanCase{"Error_word", "[Error] x", 0, true, true, 0, 0},
                      ScanCase{"ERROR_with_address", "[ERROR]: No response", 1, true, true, 1, 0},
                      ScanCase{"ERROR_without_address", "[ERROR]: No response", 0, false, true, 1,
                               3},
                      ScanCase{"lower_case_never_seen", "error", 0, true, false, 0, 0}),
    [](const auto& info) { return std::string(info.param.label); });

// Gives each test a context whose callbacks write into the fixture's own fields, so a test runs a
// script and then compares what was logged, listed, read and noted.
class ProcessToolRunnerTest : public ::testing::Test {
protected:
    ToolCommand Shell(const QString& script) { return {"/bin/sh", {"-c", script}}; }

    QtHost host;
    test::FakeMessageBoxes boxes;
    MemoryLogPane logPane;
    bool errorNoted = false;
    // Nonzero by default, so that an "ERROR" in the output does not end the run unless a test sets
    // this to 0.
    int adapterAnswer = 1;
    QStringList dots;
    QByteArray reads;
    QList<QByteArray> readList;
    int readCount = 0;
    // The lambda is called on the spot to fill the context. Its callbacks capture this and look at
    // the fields when they are called, so a test may still change adapterAnswer just before Run().
    ToolRunContext context = [this] {
        ToolRunContext c;
        c.scan = OutputScan::SearchForErrors;
        c.noteError = [this] { errorNoted = true; };
        c.checkWifiAdapter = [this] { return adapterAnswer; };
        c.writeLog = [this](const QString& l) { logPane.AppendLine(l); };
        c.showDots = [this](const QString& d) { dots << d; };
        // Sees the raw bytes of every read, including the single bytes that are kept out of the
        // list and the log.
        c.onRead = [this](const QByteArray& b) {
            reads += b;
            readList << b;
            ++readCount;
        };
        return c;
    }();
    ProcessToolRunner runner{host, boxes};
    bool Run(LogPane* log, const ToolCommand& command, QStringList& output) {
        return runner.RunTool(log, command, output, context);
    }
};

TEST_F(ProcessToolRunnerTest, SilentCommandEndsWithNothingListed) {
    QStringList output;
    EXPECT_TRUE(Run(&logPane, Shell("exit 0"), output));
    EXPECT_TRUE(output.isEmpty());
    EXPECT_TRUE(logPane.Lines().isEmpty());
}

TEST_F(ProcessToolRunnerTest, StderrAndStdoutAreMergedIntoTheLogAndList) {
    QStringList output;
    // The pause keeps the two words in separate reads. In one read they would be logged as a
    // single line with an escaped newline between them, and the comparison with two log lines
    // would fail.
    EXPECT_TRUE(Run(&logPane, Shell("echo out; sleep 0.1; echo err 1>&2"), output));
    EXPECT_EQ(output.join(""), "out\nerr\n");
    EXPECT_EQ(logPane.Lines(), (QStringList{"out", "err"}));
    EXPECT_FALSE(errorNoted);
}

// At 2049 characters a read, 10000 need at least five reads, so the joined size shows that nothing
// is lost where one read ends and the next begins.
TEST_F(ProcessToolRunnerTest, LargeOutputIsReadWholeInChunksOfAtMost2049) {
    QStringList output;
    EXPECT_TRUE(Run(&logPane, Shell("head -c 10000 /dev/zero | tr '\\0' x"), output));
    EXPECT_EQ(output.join("").size(), 10000);
    for (const QString& chunk : output) {
        EXPECT_LE(chunk.size(), 2049);
    }
}

// An uploader that writes without end: the run keeps only its newest
// output, and the log pane's line cap holds for it as for every other line.
TEST_F(ProcessToolRunnerTest, EndlessOutputIsKeptBoundedAndTheLogPaneStaysCapped) {
    QStringList output;
    // Lines, so that the reads are logged rather than dropped as dots, ending
    // in the word a diagnosis would look for.
    EXPECT_TRUE(Run(
        &logPane, Shell("yes 'Uploading: [=====     ] 50%' | head -c 1000000; echo LAST"), output));
    qsizetype kept = 0;
    for (const QString& read : output) {
        kept += read.size();
    }
    EXPECT_LE(kept, ToolOutputTail::kKeptChars);
    // Old reads are dropped only while the total is above the cap, so the last one dropped still
    // pushed it over. As a read holds at most kReadChunk, the rest cannot be further below the cap
    // than that.
    EXPECT_GT(kept, ToolOutputTail::kKeptChars - ProcessToolRunner::kReadChunk);
    EXPECT_TRUE(output.join("").endsWith("LAST\n"));
    EXPECT_LE(logPane.LineCount(), kLogPaneMaxLines);
}

// The total is the sum of all listed reads, including what was in the list beforehand. With a cap
// of K, "old" and big make K+1, so "old" goes; big and "ab" make exactly K and both stay; "c"
// makes K+1 again, so big goes and three characters are left.
TEST(ToolOutputTail, DropsTheOldestReadsBeyondTheCapButKeepsTheNewest) {
    QStringList output{"old"};
    ToolOutputTail tail(output);
    const QString big(ToolOutputTail::kKeptChars - 2, 'x');
    tail.Append(big);
    EXPECT_EQ(output, QStringList{big});  // "old" and big together are past the cap
    tail.Append("ab");
    EXPECT_EQ(output, (QStringList{big, "ab"}));
    tail.Append("c");
    EXPECT_EQ(output, (QStringList{"ab", "c"}));
    // A single read larger than the cap stays: it is the newest there is.
    const QString huge(ToolOutputTail::kKeptChars + 1, 'y');
    tail.Append(huge);
    EXPECT_EQ(output, QStringList{huge});
}

TEST_F(ProcessToolRunnerTest, SingleByteReadsAreDroppedButStillCounted) {
    QStringList output;
    // The sleeps must be long enough for each dot to arrive as a read of its own. Two dots
    // gathered into one read would be listed, and the check for no dots would fail.
    EXPECT_TRUE(Run(&logPane,
                    Shell("printf Uploading; sleep 0.05; for i in 1 2 3; do "
                          "printf .; sleep 0.05; done"),
                    output));
    EXPECT_FALSE(output.join("").contains("."));
    EXPECT_EQ(reads, "Uploading...");
}

// A read of dots alone is output like any other: only single bytes are left out.
TEST_F(ProcessToolRunnerTest, AReadOfOnlyDotsIsLoggedWhole) {
    QStringList output;
    // One printf writes the three dots together, and the pause before it keeps them apart from the
    // first word, so they form a read of three bytes.
    EXPECT_TRUE(
        Run(&logPane, Shell("printf 'Uploading\\n'; sleep 0.1; printf ...; sleep 0.1"), output));
    EXPECT_EQ(output, (QStringList{"Uploading\n", "..."}));
    EXPECT_EQ(logPane.Lines(), (QStringList{"Uploading", "..."}));
}

// An uploader at line rate writes a dot every millisecond or two. They are
// gathered into a few reads, not one wake-up each, and every read of two
// bytes or more is logged as it came.
TEST_F(ProcessToolRunnerTest, DotsAtLineRateAreReadInFewWakeUpsAndLoggedWhole) {
    QStringList output;
    // The later subtraction is unsigned, so the elapsed time comes out right even if the tick
    // counter wraps during the run.
    const uint32_t start = host.TickMs();
    EXPECT_TRUE(Run(&logPane,
                    Shell("printf Uploading; i=0; while [ $i -lt 150 ]; do printf .; "
                          "sleep 0.002; i=$((i+1)); done; printf '\\nDone...\\n'"),
                    output));
    EXPECT_EQ(reads, "Uploading" + QByteArray(150, '.') + "\nDone...\n");
    // One read per gathering pause at most, however slowly the shell made its dots.
    const uint32_t elapsed = host.TickMs() - start;
    // The bound grows with the measured time, so a slow machine does not fail it. The extra 5
    // leaves room for reads at the start and the end.
    EXPECT_LE(readCount, static_cast<int>(elapsed) / ProcessToolRunner::kGatherMs + 5);
    QByteArray listed;
    QStringList logged;
    // How the dots fall into reads differs from run to run, so the expected list and log are
    // rebuilt from the reads actually seen, using the same rule of two bytes or more.
    for (const QByteArray& read : readList) {
        if (read.size() >= 2) {
            listed += read;
            logged << ToolOutputLogLine(QString::fromLatin1(read));
        }
    }
    EXPECT_EQ(logPane.Lines(), logged);
    EXPECT_EQ(output.join("").toLatin1(), listed);
    // The last printf starts with a newline, which lies inside the read and is therefore escaped,
    // while the one at the end is cut off.
    EXPECT_TRUE(logPane.Lines().last().endsWith("\\nDone..."));
}

// The uploader prints what the board sent. Whatever a board puts there, each
// read stays one log line of escaped text (the pane, and through it the
// console mirror and the session log), while the output list keeps it as it
// came for the error words and the diagnosis.
struct HostileOutputCase {
    const char* name;
    QByteArray printed;  // one read
    QString logged;
    bool errorNoted;
};

void PrintTo(const HostileOutputCase& c, std::ostream* os) {
    *os << c.name;
}

// Takes the parameter interface separately, because TestWithParam would bring in a second Test
// base beside the one from the fixture.
class HostileOutputTest : public ProcessToolRunnerTest,
                          public ::testing::WithParamInterface<HostileOutputCase> {};

TEST_P(HostileOutputTest, IsLoggedEscapedAsOneLineAndListedAsItCame) {
    const HostileOutputCase& c = GetParam();
    // The bytes go through a file and cat, so the shell never interprets them; written into the
    // script, quotes or control bytes could change.
    QTemporaryDir dir;
    QFile printed(dir.filePath("printed"));
    ASSERT_TRUE(printed.open(QIODevice::WriteOnly));
    printed.write(c.printed);
    printed.close();
    QStringList output;
    EXPECT_TRUE(Run(&logPane, Shell("cat '" + printed.fileName() + "'"), output));
    // A list of exactly one line shows both that the output came as one read and that no line
    // break inside it split the log entry.
    EXPECT_EQ(logPane.Lines(), QStringList{c.logged});
    EXPECT_EQ(output, QStringList{QString::fromLocal8Bit(c.printed)});
    EXPECT_EQ(errorNoted, c.errorNoted);
}

// In ForgedVerdictLine the inner line break becomes visible text and the final one is dropped, so
// the second half cannot pass for a log line of its own. Some literals are split because a hex
// escape takes in every hex digit after it: "\x9b" directly followed by "2J" would swallow the 2.
INSTANTIATE_TEST_SUITE_P(
    Reads, HostileOutputTest,
    ::testing::Values(HostileOutputCase{"EscapeSequences",
                                        "\x1b[2J\x1b]0;title\x07Result: x\x1b[1A\n",
                                        "\\x1b[2J\\x1b]0;title\\x07Result: x\\x1b[1A", false},
                      HostileOutputCase{"CarriageReturnOverwritingTheLine",
                                        "Authenticating...FAIL\rAuthenticating...OK  \r\n",
                                        "Authenticating...FAIL\\rAuthenticating...OK  ", false},
                      HostileOutputCase{"ForgedVerdictLine", "Result: x\r\nOK: Program Update\r\n",
                                        "Result: x\\r\\nOK: Program Update", false},
                      HostileOutputCase{"Bell", "Result: \x07\x07", "Result: \\x07\\x07", false},
                      HostileOutputCase{"C1Controls",
                                        "a\xc2\x9b"
                                        "2Jb\xc2\x85"
                                        "c",
                                        "a\\x9b2Jb\\x85c", false},
                      HostileOutputCase{"LineSeparatorAndDirectionOverride",
                                        "a\xe2\x80\xa8"
                                        "b\xe2\x80\xae"
                                        "cba",
                                        "a\\u2028b\\u202ecba", false},
                      HostileOutputCase{"InvalidUtf8", "bad \xff\xfe bytes",
                                        QString::fromUtf16(u"bad \uFFFD\uFFFD bytes"), false},
                      HostileOutputCase{"ErrorWordAmongEscapes",
                                        "\x1b[31mERROR\x1b[0m: No response from the ESP\n",
                                        "\\x1b[31mERROR\\x1b[0m: No response from the ESP", true}),
    [](const auto& info) { return std::string(info.param.name); });

// Any run of carriage returns and newlines at the end goes, so a read of nothing else becomes an
// empty line. A newline at the front stays as escaped text.
TEST(ToolOutputLogLine, DropsOnlyTheLineEndsAtTheEnd) {
    EXPECT_EQ(ToolOutputLogLine("Uploading: [====\r\n\n"), "Uploading: [====");
    EXPECT_EQ(ToolOutputLogLine("\r\n"), "");
    EXPECT_EQ(ToolOutputLogLine("\na\n"), "\\na");
}

TEST_F(ProcessToolRunnerTest, ErrorWithoutAddressReturnsEarlyAndTheChildIsReaped) {
    QTemporaryDir dir;
    const QString marker = dir.filePath("done");
    // With no address the scan stops at the "ERROR" line, which is what makes the run return
    // false.
    adapterAnswer = 0;
    QStringList output;
    EXPECT_FALSE(Run(&logPane,
                     Shell("echo '[ERROR]: No response from the ESP'; sleep 0.3; touch " + marker),
                     output));
    EXPECT_FALSE(QFile::exists(marker));  // returned before the child ended
    EXPECT_TRUE(errorNoted);
    EXPECT_TRUE(logPane.Lines().contains("PC側IPアドレスの自動割付に失敗しました。"));
    // Waits well past the child's 0.3 s sleep, and keeps the temporary folder alive until the
    // marker has been written.
    host.SleepMs(600);
    EXPECT_TRUE(QFile::exists(marker));  // left to finish, not killed
}

TEST_F(ProcessToolRunnerTest, ARunThatOnlyListsSearchesNothing) {
    QStringList output;
    // The script prints both error words, so a scan would set errorNoted; only the list is filled,
    // and no log pane is given.
    context.scan = OutputScan::ListOnly;
    EXPECT_TRUE(Run(nullptr, Shell("echo ERROR Error"), output));
    EXPECT_FALSE(errorNoted);
    EXPECT_EQ(output.size(), 1);
}

TEST_F(ProcessToolRunnerTest, ProgramThatCannotStartShowsTheMessage) {
    QStringList output;
    EXPECT_FALSE(Run(&logPane, {"/nonexistent/espota", {}}, output));
    // Stops the test here if no box was shown, since the next lines index the first entry.
    ASSERT_EQ(boxes.shown.size(), 1u);
    EXPECT_EQ(boxes.shown[0].text, "プロセスの作成に失敗しました");
    EXPECT_EQ(boxes.shown[0].caption, "エラー");
}

TEST(ProcessToolRunner, HangingToolIsStoppedOnceTheCallerGivesUp) {
    QtHost host;
    test::FakeMessageBoxes boxes;
    const uint32_t start = host.TickMs();
    ToolRunContext context;
    // The tool prints nothing, so the run cannot depend on output to ask this; it has to ask while
    // the child is silent.
    context.giveUp = [&] { return host.TickMs() - start >= 200; };
    ProcessToolRunner runner(host, boxes);
    QStringList output;
    // Giving up counts as an ordinary end, so the result is true, unlike a run ended by the scan
    // or a program that cannot start.
    EXPECT_TRUE(runner.RunTool(nullptr, {"/bin/sh", {"-c", "sleep 30"}}, output, context));
    // The margin above 200 ms allows for stopping the child on a busy machine, yet stays far below
    // its 30 s sleep.
    EXPECT_LT(host.TickMs() - start, 3000u);
}

TEST_F(ProcessToolRunnerTest, IndicatorMovesWhileTheToolRuns) {
    QStringList output;
    // The script is silent, so the texts must come from the passing of time and not from reads.
    // The first one belongs to counter 0.
    EXPECT_TRUE(Run(&logPane, Shell("sleep 0.45"), output));
    EXPECT_GE(dots.size(), 3);
    EXPECT_EQ(dots.first(), "・　　");
}

}  // namespace
}  // namespace qvb

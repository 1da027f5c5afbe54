#pragma once

#include <QByteArray>
#include <QList>
#include <QString>
#include <QStringList>

namespace qvb {

// Which program reads the command line: the window or the headless front end
// (which has the options that answer the window's questions).
enum class Program { Window, Headless };

enum class CommandLineAction {
    Run,
    ShowHelp,
    ShowVersion,
    Refuse,  // an unknown option, a value where none belongs; for the
             // headless program also a stray argument
};

// Whether the generated test image may be written without asking.
enum class TestFirmwareConsent { NotGiven, Given };

// The headless answer to "change to USB mode and connect again?": that mode
// must be chosen again by hand at the end, so the safe answer is no.
enum class UsbModeRetry { Decline, Accept };

// The headless run's network check before the upload, and its answer when a
// finding makes the upload fail: the safe answer stops the write there.
enum class NetworkCheckChoice { Run, Skip };
enum class NetworkFindingsAnswer { Stop, Continue };

struct CommandLine {
    CommandLineAction action = CommandLineAction::Run;
    TestFirmwareConsent testFirmware = TestFirmwareConsent::NotGiven;
    UsbModeRetry usbModeRetry = UsbModeRetry::Decline;
    NetworkCheckChoice networkCheck = NetworkCheckChoice::Run;
    NetworkFindingsAnswer networkFindings = NetworkFindingsAnswer::Stop;
    QString error;  // for Refuse: one line naming the argument and --help
    // The window's arguments that are no option (a file dropped on the
    // program, a shortcut's extra words), each on one line.
    QStringList ignoredArguments;
};

// The status of a refused command line, which no other outcome shares: the
// window's other statuses are 0 and 1, the headless program's 0 to 3 are a
// write's result codes and 10 to 14 the reasons it gave none.
inline constexpr int kWindowUsageError = 2;
inline constexpr int kHeadlessUsageError = 15;
int UsageErrorStatus(Program program);

// Reads the options strictly: nothing unknown, no value after a switch. An
// argument that is not an option is refused by the headless program, whose
// run it would change the meaning of, and set aside by the window, which a
// user starts by dropping a file on it. Reading touches nothing. takenByQt
// are the arguments Qt's application object took for itself before they
// reached arguments (ArgumentsTakenByQt): they are refused like any unknown
// option. An argument shown in a refusal or set aside has every character
// that breaks a line or turns the text around (controls, line and paragraph
// separators, format characters such as the bidirectional overrides) as "?".
CommandLine ReadCommandLine(const QStringList& arguments, Program program,
                            const QStringList& takenByQt = {});

// main()'s arguments as they stand in argv.
QList<QByteArray> ArgumentsOf(int argc, const char* const* argv);

// Qt's application object reads some options itself and removes them from
// argv before any parser of ours sees them (QCoreApplication takes
// -qmljsdebugger=…): those of before that after no longer holds, in order.
QStringList ArgumentsTakenByQt(const QList<QByteArray>& before, const QList<QByteArray>& after);

// What the program does, its options, its settings file and its exit
// statuses.
QString UsageText(Program program, const QString& programName, const QString& iniPath);

// What the program prints instead of running: the help or the version on
// standard output with status 0, or the refusal on standard error with
// UsageErrorStatus. Empty text for Run.
struct CommandLineReply {
    enum class Stream { Output, Error };
    QString text;
    Stream stream = Stream::Output;
    int exitStatus = 0;
};
CommandLineReply ReplyTo(const CommandLine& line, Program program, const QString& programPath);

// The tool's own version and the embedded firmware's version, project and
// SHA-256 (with the test-image mark when it is one).
QString VersionText();

}  // namespace qvb

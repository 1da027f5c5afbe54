#pragma once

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
    Refuse,  // an unknown option, a value where none belongs, a stray argument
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
};

// Exit statuses shared by both programs.
inline constexpr int kExitUsageError = 2;

// Reads the options strictly: nothing unknown, no value after a switch, no
// argument that is not an option. Reading touches nothing.
CommandLine ReadCommandLine(const QStringList& arguments, Program program);

// What the program does, its options, its settings file and its exit
// statuses.
QString UsageText(Program program, const QString& programName, const QString& iniPath);

// What the program prints instead of running: the help or the version on
// standard output with status 0, or the refusal on standard error with
// status kExitUsageError. Empty text for Run.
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

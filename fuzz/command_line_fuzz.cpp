// Arbitrary bytes as a command line (NUL between arguments), read by both
// programs. Whatever it holds: a run goes ahead only when every argument is
// one of the program's options spelt exactly (or, in the window, no option at
// all), and a refusal is one line that
// names --help and ends the program with the usage status.
#include <QSet>
#include <QStringList>

#include <cstddef>
#include <cstdint>

#include "fuzz/fuzz_input.h"
#include "updater/command_line.h"

namespace {

using qvb::fuzz::Check;

const QSet<QString>& KnownOptions(qvb::Program program) {
    static const QSet<QString> window{"--help", "-h", "--version", "--accept-test-firmware"};
    static const QSet<QString> headless = window + QSet<QString>{"--usb-mode-retry"};
    return program == qvb::Program::Window ? window : headless;
}

void CheckReading(const QStringList& arguments, qvb::Program program) {
    const qvb::CommandLine line = qvb::ReadCommandLine(arguments, program);
    bool allKnown = true;
    for (const QString& argument : arguments.mid(1)) {
        // The window sets aside a word that is no option (a dropped file).
        const bool setAside = program == qvb::Program::Window && !argument.startsWith('-');
        allKnown = allKnown && (setAside || KnownOptions(program).contains(argument));
    }
    Check((line.action == qvb::CommandLineAction::Refuse) == !allKnown);
    const qvb::CommandLineReply reply = qvb::ReplyTo(line, program, "/opt/qvb/qvb-write-cli");
    if (line.action == qvb::CommandLineAction::Refuse) {
        Check(line.error.contains("--help"));
        Check(!reply.text.contains('\n') && !reply.text.contains('\r'));
        Check(reply.exitStatus == qvb::UsageErrorStatus(program));
        Check(reply.stream == qvb::CommandLineReply::Stream::Error);
    } else {
        Check(reply.exitStatus == 0);
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    qvb::fuzz::Input in(data, size);
    QStringList arguments{QStringLiteral("qvb-write-cli")};
    for (const QByteArray& word : in.Rest().split('\0')) {
        arguments << QString::fromUtf8(word);
    }
    CheckReading(arguments, qvb::Program::Window);
    CheckReading(arguments, qvb::Program::Headless);
    return 0;
}

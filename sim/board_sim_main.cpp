// qvb-board-sim: the interface board on a PTY or loopback TCP, with its OTA
// receiver on 127.0.0.1, for demos and end-to-end tests without hardware.
#include <QCommandLineParser>
#include <QCoreApplication>
#include <QTimer>

#include <cstdio>

#include "core/stop_signals.h"
#include "qvb/build_defaults.h"
#include "sim/scenario_options.h"
#include "sim/sim_session.h"

namespace {

using namespace qvb::sim;

// Also serves as the session's line sink, which keeps its messages off stdout, where a caller
// looks for the device line.
void PrintErr(const QString& line) {
    std::fprintf(stderr, "%s\n", qUtf8Printable(line));
    std::fflush(stderr);
}

// Output to a pipe is normally held in a buffer, so without the flush a waiting caller might not
// see the device line until the program ends.
void PrintOut(const QString& line) {
    std::fprintf(stdout, "%s\n", qUtf8Printable(line));
    std::fflush(stdout);
}

// A null link means failure, and error then holds the text to print.
struct LinkChoice {
    std::unique_ptr<SimLink> link;
    QString device;  // where the PC reaches the board: the PTY path or HOST:PORT
    QString error;
};

LinkChoice OpenLink(const QCommandLineParser& p) {
    LinkChoice c;
    // Counts the set options, so that none at all and two or more are refused by the same test.
    // The --link option is not counted; it matters only together with --pty.
    const int chosen = int(p.isSet(QStringLiteral("pty"))) +
                       int(p.isSet(QStringLiteral("tcp-server"))) +
                       int(p.isSet(QStringLiteral("tcp-client")));
    if (chosen != 1) {
        c.error = QStringLiteral("choose exactly one of --pty, --tcp-server, --tcp-client");
        return c;
    }
    if (p.isSet(QStringLiteral("pty"))) {
        c.link = OpenPtyLink(p.value(QStringLiteral("link")), &c.device, &c.error);
    } else if (p.isSet(QStringLiteral("tcp-server"))) {
        bool ok = false;
        const uint port = p.value(QStringLiteral("tcp-server")).toUInt(&ok);
        // The range is tested before the value is narrowed: 65536 would otherwise become 0, which
        // asks for any free port.
        if (!ok || port > 0xFFFF) {
            c.error = QStringLiteral("--tcp-server wants a port number");
            return c;
        }
        c.link = OpenTcpServerLink(static_cast<uint16_t>(port), &c.device, &c.error);
    } else {
        c.link = OpenTcpClientLink(p.value(QStringLiteral("tcp-client")), &c.device, &c.error);
    }
    return c;
}

// -1 when not set, -2 when malformed.
int ExitAfterMs(const QCommandLineParser& p) {
    if (!p.isSet(QStringLiteral("exit-after-ms"))) {
        return -1;
    }
    bool ok = false;
    const int ms = p.value(QStringLiteral("exit-after-ms")).toInt(&ok);
    // A negative number counts as malformed, so a typed -1 comes back as -2 and cannot be mistaken
    // for an option left out. Zero is allowed and stops the program as soon as the event loop
    // runs.
    return ok && ms >= 0 ? ms : -2;
}

}  // namespace

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    QCoreApplication::setApplicationName(QStringLiteral("qvb-board-sim"));
    // Before anyone learns the PTY path and may stop us.
    qvb::OnStopSignals(&QCoreApplication::quit);
    QCommandLineParser parser;
    parser.setApplicationDescription(QStringLiteral("Simulated PL7 interface board"));
    parser.addHelpOption();
    parser.addOptions({
        {QStringLiteral("pty"), QStringLiteral("Serve the link on a new PTY (path on stdout).")},
        {QStringLiteral("link"), QStringLiteral("Symlink to the PTY."), QStringLiteral("PATH")},
        {QStringLiteral("tcp-server"),
         QStringLiteral("Serve the link on 127.0.0.1:PORT (0: any free port)."),
         QStringLiteral("PORT")},
        {QStringLiteral("tcp-client"), QStringLiteral("Connect the link to a loopback HOST:PORT."),
         QStringLiteral("HOST:PORT")},
        {QStringLiteral("exit-after-ms"), QStringLiteral("Stop after MS."), QStringLiteral("MS")},
    });
    AddScenarioOptions(parser);
    parser.process(app);

    // Starting values for this program, handed to the option parsing along with the command line.
    Scenario defaults;
    defaults.apAddress = 0x7F000001;  // the uploader must reach the simulator on loopback
    defaults.otaPassword = qvb::build::kDefaultOtaPassword;
    QString error;
    const auto scenario = ScenarioFromOptions(parser, defaults, &error);
    if (!scenario) {
        PrintErr(QStringLiteral("qvb-board-sim: ") + error);
        return 1;
    }
    const int exitAfterMs = ExitAfterMs(parser);
    // Catches only -2; -1 means no time limit and passes.
    if (exitAfterMs < -1) {
        PrintErr(QStringLiteral("qvb-board-sim: --exit-after-ms wants a number of ms"));
        return 1;
    }
    // Opened after the options have been checked, so a mistyped scenario or exit time ends the
    // program before a PTY or socket is made.
    LinkChoice link = OpenLink(parser);
    if (!link.link) {
        PrintErr(QStringLiteral("qvb-board-sim: ") + link.error);
        return 1;
    }
    // The session takes over the link, leaving link.link null; link.device stays valid for the
    // line printed below.
    SimSession session(*scenario, std::move(link.link), PrintErr);
    // Must succeed before the device line goes out, so that a caller who has read it finds the OTA
    // port already listening.
    if (!session.StartOta(&error)) {
        PrintErr(QStringLiteral("qvb-board-sim: cannot listen for OTA on 127.0.0.1:%1: %2")
                     .arg(scenario->otaPort)
                     .arg(error));
        return 1;
    }
    PrintOut(link.device);  // the first line a caller reads: the board is ready
    if (exitAfterMs >= 0) {
        // Timed from here, not from the start of the process, so option parsing and link setup do
        // not use up the limit.
        QTimer::singleShot(exitAfterMs, &app, &QCoreApplication::quit);
    }
    const int rc = app.exec();
    // Printed once the event loop has ended, by the time limit or a stop signal, while the session
    // still exists. The early returns above end with code 1 and print no state line.
    PrintOut(session.StateLine());
    return rc;
}

// The probe the benchmarks switch on to see how long the event loop stands
// still: it must see a block of the loop, also one inside a nested wait, and
// must not exist unless asked for.
#include <QCoreApplication>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QThread>
#include <QTimer>

#include <gtest/gtest.h>

#include <memory>

#include "updater/event_loop_probe.h"

namespace qvb {
namespace {

constexpr int kBlockMs = 120;
// Well above what a busy machine's scheduling alone makes of a turn.
constexpr int kReportFromMs = 100;

// The lines the probe reports, while it lives.
QStringList reported;
void Collect(QtMsgType, const QMessageLogContext& context, const QString& text) {
    if (QLatin1String(context.category) == QLatin1String("qvb.probe")) {
        reported << text;
    }
}

// Runs the event loop for ms milliseconds.
void RunLoopFor(int ms) {
    QEventLoop loop;
    QTimer::singleShot(ms, &loop, &QEventLoop::quit);
    loop.exec();
}

class ProbeSwitch : public ::testing::Test {
protected:
    void TearDown() override { qunsetenv("QVB_EVENT_LOOP_PROBE"); }
};

TEST_F(ProbeSwitch, NoProbeUnlessTheEnvironmentAsksForOne) {
    QObject owner;
    EXPECT_EQ(EventLoopProbe::StartIfAsked(&owner), nullptr);
    qputenv("QVB_EVENT_LOOP_PROBE", "1");
    EXPECT_NE(EventLoopProbe::StartIfAsked(&owner), nullptr);
}

TEST(EventLoopProbe, ALoopThatKeepsTurningShowsNoLongGap) {
    QObject owner;
    const auto* probe = new EventLoopProbe(&owner, EventLoopProbe::kDefaultReportFromMs);
    RunLoopFor(200);
    EXPECT_LT(probe->LargestGapMs(), kBlockMs);
}

TEST(EventLoopProbe, SeesTheLoopBlockedInsideANestedWaitAndReportsIt) {
    reported.clear();
    const QtMessageHandler previous = qInstallMessageHandler(Collect);
    auto owner = std::make_unique<QObject>();
    const auto* probe = new EventLoopProbe(owner.get(), kReportFromMs);
    // A pumped wait, as the program's waits are, with one handler in it
    // that holds the thread.
    QTimer::singleShot(30, [] { QThread::msleep(kBlockMs); });
    QElapsedTimer waited;
    waited.start();
    while (waited.elapsed() < 300) {
        QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
    }
    const qint64 largestMs = probe->LargestGapMs();
    EXPECT_GE(largestMs, kBlockMs);
    owner.reset();
    qInstallMessageHandler(previous);
    // The block as it ended, and the run's longest when the probe went.
    ASSERT_EQ(reported.size(), 2) << reported.join(u'\n').toStdString();
    EXPECT_EQ(reported[0], QStringLiteral("event loop gap %1 ms").arg(largestMs));
    EXPECT_EQ(reported[1], QStringLiteral("largest event loop gap %1 ms").arg(largestMs));
}

}  // namespace
}  // namespace qvb

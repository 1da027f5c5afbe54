#include "ota/network_facts_wait.h"

#include <QStringList>

#include <algorithm>

namespace qvb {

namespace {

// How often the wait looks at the inbox: a reader's thread cannot wake the
// host's event loop, and the host's own longest sleep (one receive tick)
// would add to every check.
constexpr uint32_t kInboxLookMs = 5;

QString PieceLabel(NetworkFactPiece piece, const NetworkCheckTarget& target) {
    switch (piece) {
        case NetworkFactPiece::Adapters:
            return QStringLiteral("アダプター一覧");
        case NetworkFactPiece::Route:
            return QStringLiteral("I/Fボードへの経路");
        case NetworkFactPiece::HostPort:
            return QStringLiteral("TCPポート%1（OtaHostPort）").arg(target.hostPort);
        case NetworkFactPiece::Firewall:
            break;
    }
    return QStringLiteral("ファイアウォール");
}

}  // namespace

GatheredNetworkFacts AwaitNetworkFacts(const NetworkFactsInbox& inbox, Host& host,
                                       const bool& stopRequested) {
    const uint32_t start = host.TickMs();
    FactsWaitEnd end = FactsWaitEnd::AllIn;
    while (!inbox.Complete()) {
        const uint32_t waited = host.TickMs() - start;
        if (stopRequested) {
            end = FactsWaitEnd::StopRequested;
            break;
        }
        if (waited >= kNetworkFactsWaitMs) {
            end = FactsWaitEnd::DeadlinePassed;
            break;
        }
        host.SleepMs(static_cast<int>(std::min(kInboxLookMs, kNetworkFactsWaitMs - waited)));
    }
    return {inbox.Snapshot(), end};
}

NetworkCheckReport CheckGatheredFacts(const NetworkCheckTarget& target,
                                      const GatheredNetworkFacts& gathered) {
    NetworkCheckReport report = CheckNetwork(target, gathered.snapshot.facts);
    report.unread = gathered.snapshot.unread;
    QStringList labels;
    for (NetworkFactPiece piece : report.unread) {
        // Without a fixed port there was no port to read.
        if (piece != NetworkFactPiece::HostPort || target.hostPort != 0) {
            labels << PieceLabel(piece, target);
        }
    }
    if (labels.isEmpty()) {
        return report;
    }
    const QString why = gathered.end == FactsWaitEnd::StopRequested
                            ? QStringLiteral("中止の指示があったため")
                            : QStringLiteral("%1ms以内に読めなかったため").arg(kNetworkFactsWaitMs);
    report.facts << QStringLiteral("未確認（%1）: ").arg(why) + labels.join(QStringLiteral("、"));
    return report;
}

}  // namespace qvb

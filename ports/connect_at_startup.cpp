#include "ports/connect_at_startup.h"

#include <QRegularExpression>

#include "board/check_board.h"
#include "core/com_port_names.h"
#include "ports/com_port_list.h"

namespace qvb {

namespace {

constexpr int kRetryPauseMs = 1000;

QString UsbModeOffer(int usbWaitMode) {
    const QString head = QStringLiteral(
        "I/Fボードに接続できませんでした。\n\n動作モードをUSBモードに変更して再接続しますか。\n");
    if (usbWaitMode == 0) {
        return head +
               QStringLiteral("(ソフト終了時に手動で動作モードを再選択する必要があります。)");
    }
    return head + QStringLiteral(
                      "※ ソフト終了時に手動で動作モードを再選択する必要があります。\n"
                      "※ 接続検証に最長2分程かかる場合があります。");
}

// Windows port names ignore case ("com5" is COM5); device paths do not.
bool IsComName(const QString& name) {
    static const QRegularExpression comName(QStringLiteral("^COM[0-9]+$"),
                                            QRegularExpression::CaseInsensitiveOption);
    return comName.match(name).hasMatch();
}

void FillPortList(ComPortDialog& dialog, const PortSource& ports, const Settings& s) {
    ComPortList enumerator(ports);
    enumerator.EnumPorts();
    dialog.AddPortEntries(enumerator);
    int chosen = -1;
    for (int i = 0; i < enumerator.Count(); ++i) {
        if (IsStoredPort(enumerator.Item(i).portName, s)) {
            chosen = i;  // of several equal names, the last
        }
    }
    if (dialog.EntryCount() > 0) {
        dialog.ChooseEntry(chosen < 0 ? 0 : chosen);
    }
}

// A COMn entry sets comPort; any other name (a Linux device) is kept as
// comPortDevice and opened by name, comPort staying as it was.
void TakeChosenPort(const ComPortDialog& dialog, Settings& s) {
    const int chosen = dialog.ChosenEntry() < 0 ? 0 : dialog.ChosenEntry();
    const QString name = EntryPortName(dialog.EntryText(chosen));
    if (IsComName(name)) {
        s.comPort = ComNameToNumber(name);
        s.comPortDevice.clear();
    } else {
        s.comPortDevice = name;
    }
}

enum class Offer { Declined, Found, NotFound };

Offer OfferUsbMode(MainContext& ctx, BoardRequests& board, ComPortDialog& dialog) {
    if (ctx.state.stopRequested) {
        return Offer::Declined;  // the program is ending: nobody to ask
    }
    const auto answer =
        ctx.boxes.Show({UsbModeOffer(ctx.state.settings.usbWaitMode),
                        QStringLiteral("USBモードでの実行"), MessageBoxes::Icon::Exclamation,
                        MessageBoxes::Buttons::YesNo, MessageBoxes::Owner::MainWindow});
    if (answer != MessageBoxes::Answer::Yes) {
        return Offer::Declined;
    }
    dialog.SetUsbOta(true);
    ctx.state.usbModeFlag = 1;
    const uint32_t t = ctx.state.settings.boardWaitMs;
    for (int attempt = 0; attempt < 2 && !ctx.state.stopRequested; ++attempt) {
        ctx.host.SleepMs(kRetryPauseMs);
        if (CheckBoard(ctx, board, t, true)) {
            return Offer::Found;
        }
    }
    dialog.SetUsbOta(false);
    ctx.state.usbModeFlag = 0;
    return Offer::NotFound;
}

// The board check, then the USB-mode offer; the result text for the log.
BoardSearch FindBoard(MainContext& ctx, BoardRequests& board, ComPortDialog& dialog,
                      QString& resultText) {
    const QString found = QStringLiteral("Find PL7 QVB");
    if (CheckBoard(ctx, board, ctx.state.settings.boardWaitMs, dialog.UsbOta())) {
        resultText = found;
        return BoardSearch::Found;
    }
    switch (OfferUsbMode(ctx, board, dialog)) {
        case Offer::Found:
            resultText = found;
            return BoardSearch::Found;
        case Offer::NotFound:
            resultText = QStringLiteral("Not Find PL7 QVB");
            return BoardSearch::NotFound;
        case Offer::Declined:
            break;
    }
    return BoardSearch::NotFound;
}

// A socket link is still being set up when the engine has been created: the
// client is connecting, the server waits for its peer. It gets the engine's
// own connection wait before the start-up judges it.
bool LinkComesUp(link::LinkEngine& engine) {
    if (engine.Type() == link::LinkType::Tcp && !engine.IsLinkOpen()) {
        engine.WaitLinkState(link::LinkState::Up);
    }
    return engine.IsLinkOpen();
}

}  // namespace

QString StoredPortName(const Settings& s) {
    return s.comPortDevice.isEmpty() ? ComNumberToName(s.comPort) : s.comPortDevice;
}

bool IsStoredPort(const QString& portName, const Settings& s) {
    const QString stored = StoredPortName(s);
    return portName.compare(stored, IsComName(stored) ? Qt::CaseInsensitive : Qt::CaseSensitive) ==
           0;
}

QString EntryPortName(const QString& entryText) {
    const int paren = entryText.indexOf(QLatin1Char('('));
    return paren < 0 ? entryText : entryText.left(paren);
}

BoardSearch ConnectAtStartup(MainContext& ctx, BoardRequests& board,
                             StartupConnection& connection) {
    Settings& s = ctx.state.settings;
    connection.dialog.Prepare(QStringLiteral("シリアルポートのオープン"));
    FillPortList(connection.dialog, connection.ports, s);
    connection.dialog.SetSpeedCode(s.comSpeedCode);
    connection.dialog.SetParityCode(s.parityCode);
    // Without a port "Open" has nothing to open: that is a cancel.
    const bool open = connection.dialog.Exec() && connection.dialog.EntryCount() > 0;
    if (open) {
        TakeChosenPort(connection.dialog, s);
        s.comSpeedCode = connection.dialog.SpeedCode();
        s.parityCode = connection.dialog.ParityCode();
        connection.engine = connection.makeEngine(s, connection.logPane);
        board.UseEngine(connection.engine.get());
    }
    ctx.ui.setEnabled(false);
    QString resultText;
    BoardSearch result = BoardSearch::NotFound;
    bool closeWindow = !open;
    if (open) {
        ctx.ui.startReceiveTick();
        if (!LinkComesUp(*connection.engine)) {
            resultText = QStringLiteral("NG: Port Open");
            // A serial port that did not open has had the engine's own
            // message; a socket that never connected has not, so the start-up
            // shows the connection message before it closes.
            closeWindow = connection.engine->Type() != link::LinkType::Tcp;
        } else {
            s.skipModeRestore = connection.dialog.NoVerCheck() ? 1 : 0;
            ctx.state.usbModeFlag = connection.dialog.UsbOta() ? 1 : 0;
            result = FindBoard(ctx, board, connection.dialog, resultText);
        }
    }
    ctx.ui.setEnabled(true);
    ctx.log.WriteLog(resultText, LogLine::Diagnostic);
    if (closeWindow) {
        connection.requestClose();
    }
    return result;
}

}  // namespace qvb

/*
 * Brings the board to mode 0, or only restarts it, behind a wait dialog, then reads its network
 * parameters if that worked. CheckBoard takes one of two paths: a USB-mode run sets the mode at
 * once, while a normal run first reads the present mode into SavedMode. The dialog stays up
 * through either path and the parameter read.
 */
#include "board/check_board.h"

namespace qvb {

namespace {

constexpr int kSettleMs = 1000;             // pause after a restart or a failed switch
constexpr uint32_t kLateAckWaitMs = 45000;  // a board re-enumerating its USB port
constexpr uint32_t kNetworkReadMs = 2000;

std::unique_ptr<WaitDialog> OpenCheckDialog(MainContext& ctx) {
    auto dialog = ctx.ui.waitDialogs->Create();
    dialog->SetButtonVisible(false);
    dialog->SetProgressVisible(true);
    dialog->SetMarquee(true);
    dialog->SetCaption(QStringLiteral("しばらくお待ちください"));
    const QString step = QStringLiteral("------- Check QVB ----------");
    dialog->SetStepText(step);
    ctx.ui.setStatusText(step);
    ctx.host.ProcessPending();
    dialog->Show();
    ctx.host.ProcessPending();
    ctx.ui.setEnabled(false);
    return dialog;
}

bool SwitchToUsbMode(BoardRequests& board, Host& host, MainState& state, uint32_t t) {
    bool result = board.SetOperationMode(0, t);
    // Stored even when the set failed: this path never reads the mode the board had before.
    state.SavedMode = 0;
    state.savedModeKnown = true;
    // Only usbWaitMode 1 goes on after a failed set.
    if (state.settings.usbWaitMode != 1 || result) {
        return result;
    }
    host.SleepMs(kSettleMs);
    // Nothing is sent: the set may still be acknowledged late.
    if (board.AckWait(kLateAckWaitMs)) {
        uint16_t mode = 0xFFFF;
        // A late acknowledgement is confirmed by reading the mode back. Only the low three bits
        // count: 0x0008 passes, 0x0001 does not.
        return board.GetOperationMode(mode, t) && (mode & 7) == 0;
    }
    return !state.stopRequested && board.SetOperationMode(0, t);
}

bool SwitchInNormalRun(BoardRequests& board, Host& host, AppLog& log, MainState& state,
                       uint32_t t) {
    bool result = board.GetOperationMode(state.SavedMode, t);
    if (!result) {
        result = board.GetOperationMode(state.SavedMode, t);
    }
    if (!result) {
        return false;
    }
    // Reached only after a successful read, so SavedMode holds the board's own word.
    state.savedModeKnown = true;
    log.WriteLog(QStringLiteral("OK: GetQVBMode"), LogLine::Diagnostic);
    result =
        state.settings.switchToUsbMode == 1 ? board.SetOperationMode(0, t) : board.RestartBoard(t);
    if (result) {
        board.RestartBoard(t);
        log.WriteLog(QStringLiteral("OK: ESP32_RestartCmd"), LogLine::Diagnostic);
        host.SleepMs(kSettleMs);
        return true;
    }
    if (state.stopRequested) {
        return false;  // the close's restore is all that is sent now
    }
    board.RestartBoard(t);
    host.SleepMs(kSettleMs);
    // One more try after the restart; its answer is ignored and the check still fails.
    board.SetOperationMode(0, t);
    return false;
}

}  // namespace

bool CheckBoard(MainContext& ctx, BoardRequests& board, uint32_t timeoutMs, bool usbModeRun) {
    const std::unique_ptr<WaitDialog> dialog = OpenCheckDialog(ctx);
    bool result = usbModeRun ? SwitchToUsbMode(board, ctx.host, ctx.state, timeoutMs)
                             : SwitchInNormalRun(board, ctx.host, ctx.log, ctx.state, timeoutMs);
    if (result) {
        ctx.host.SleepMs(kSettleMs);
        // The read decides the outcome: a board that switched but fails here fails the check.
        result = board.ReadNetworkParameters(kNetworkReadMs);
    } else if (ctx.state.settings.usbWaitMode == 0) {
        board.RestartBoard(timeoutMs);
    }
    dialog->Close();
    return result;
}

}  // namespace qvb

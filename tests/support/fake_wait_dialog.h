/*
 * Stands in for the program's wait dialog in tests: what a flow does to a dialog becomes a text
 * line in a shared record, and the setters also keep the latest value there. The factory owns that
 * record and logs "create" before it hands out a dialog that writes into it by reference. A
 * dialog's end lowers the live count and adds "destroy", so a test can read the whole order of
 * events afterwards. The factory must therefore outlive its dialogs.
 */
#pragma once

#include <QString>
#include <QStringList>

#include <memory>
#include <vector>

#include "board/wait_dialog.h"

namespace qvb::fakes {

// What a flow did to its wait dialogs, in order, as readable lines
// ("caption しばらくお待ちください", "step ...", "show", "close"), plus the
// state the window would show now. The record outlives the dialogs.
struct WaitDialogRecord {
    QStringList calls;
    // Goes up with each dialog and never down, while alive also falls on destruction; created 2
    // with alive 0 means both dialogs are gone.
    int created = 0;
    int alive = 0;
    QString caption;
    QString stepText;
    QString dots;
    bool buttonVisible = true;
    bool progressVisible = true;
    bool marquee = false;
    // Once set it stays set: neither a later SetCaption nor a new dialog clears it.
    bool writingCaption = false;
    bool shown = false;
    // -1 until a percentage arrives, so a reported 0 can be told from none.
    int percent = -1;
    QString uploadStatus;
};

class FakeWaitDialog final : public WaitDialog {
public:
    explicit FakeWaitDialog(WaitDialogRecord& record) : r_(record) {
        ++r_.created;
        ++r_.alive;
    }
    ~FakeWaitDialog() override {
        --r_.alive;
        r_.calls << QStringLiteral("destroy");
    }

    void SetCaption(const QString& caption) override {
        r_.caption = caption;
        r_.calls << QStringLiteral("caption ") + caption;
    }
    void SetStepText(const QString& text) override {
        r_.stepText = text;
        r_.calls << QStringLiteral("step ") + text;
    }
    void SetButtonVisible(bool visible) override {
        r_.buttonVisible = visible;
        r_.calls << QStringLiteral("button ") + OnOff(visible);
    }
    void SetProgressVisible(bool visible) override {
        r_.progressVisible = visible;
        r_.calls << QStringLiteral("progress ") + OnOff(visible);
    }
    void SetMarquee(bool on) override {
        r_.marquee = on;
        r_.calls << QStringLiteral("marquee ") + OnOff(on);
    }
    void ShowWritingCaption() override {
        r_.writingCaption = true;
        r_.calls << QStringLiteral("writing");
    }
    void SetActivityDots(const QString& dots) override {
        r_.dots = dots;
        r_.calls << QStringLiteral("dots ") + dots;
    }
    void SetUploadPercent(int percent) override {
        r_.percent = percent;
        r_.calls << QStringLiteral("percent %1").arg(percent);
    }
    void SetUploadStatus(const QString& text) override {
        r_.uploadStatus = text;
        r_.calls << QStringLiteral("status ") + text;
    }
    void Show() override {
        r_.shown = true;
        r_.calls << QStringLiteral("show");
    }
    // Closing leaves the object alive; "destroy" follows when its owner lets go.
    void Close() override {
        r_.shown = false;
        r_.calls << QStringLiteral("close");
    }

private:
    static QString OnOff(bool on) { return on ? QStringLiteral("on") : QStringLiteral("off"); }
    WaitDialogRecord& r_;
};

class FakeWaitDialogFactory final : public WaitDialogFactory {
public:
    std::unique_ptr<WaitDialog> Create() override {
        record.calls << QStringLiteral("create");
        return std::make_unique<FakeWaitDialog>(record);
    }
    WaitDialogRecord record;
};

}  // namespace qvb::fakes

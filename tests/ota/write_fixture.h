#pragma once

#include <QList>
#include <QStringList>

#include <memory>
#include <vector>

#include "board/wait_dialog.h"
#include "ota/firmware_write.h"
#include "ota/wifi_adapters.h"
#include "tests/ota/lines_in_order.h"
#include "tests/ota/scripted_tool_runner.h"
#include "tests/support/board_fixture.h"
#include "tests/support/fake_write_ui.h"

namespace qvb::test {

// What was already done when the result dialog came up.
struct ResultShown {
    WriteResult result = WriteResult::Ok;
    QStringList requestsBefore;
    bool firmwareFileExisted = false;
    int waitDialogsAlive = 0;
};

// The user's side of the write: scripted answers, a look at the board and
// the disk at the moment the result is shown, and the time the user takes.
class ResultWatchingUi final : public WriteUi {
public:
    ResultWatchingUi(VirtualHost& host, std::function<ResultShown(WriteResult)> look)
        : host_(host), look_(std::move(look)) {}

    bool ConfirmAccessPoint(const QString& apName, const QString& apPassword) override {
        answeredAtMs = host_.ElapsedMs();
        return answers.ConfirmAccessPoint(apName, apPassword);
    }
    bool ContinueDespiteNetworkFindings(const QStringList& findingLines) override {
        return answers.ContinueDespiteNetworkFindings(findingLines);
    }
    void ShowResult(WriteResult result) override {
        answers.ShowResult(result);
        shown.push_back(look_(result));
        host_.SleepMs(resultDialogMs);
    }
    void ShowResultWithDetail(WriteResult result, const QStringList& detail) override {
        details.push_back(detail);
        ShowResult(result);
    }

    fakes::FakeWriteUi answers;
    int resultDialogMs = 0;  // until the user closes the result dialog
    uint64_t answeredAtMs = 0;
    std::vector<ResultShown> shown;
    std::vector<QStringList> details;  // lines under the page, one entry per result

private:
    VirtualHost& host_;
    std::function<ResultShown(WriteResult)> look_;
};

// Keeps the virtual time at which each wait dialog was created: the write
// starts its uploader deadline in the same millisecond as its wait dialog.
class TimedWaitDialogs final : public WaitDialogFactory {
public:
    TimedWaitDialogs(VirtualHost& host, WaitDialogFactory& inner) : host_(host), inner_(inner) {}
    std::unique_ptr<WaitDialog> Create() override {
        createdAtMs.push_back(host_.ElapsedMs());
        return inner_.Create();
    }
    std::vector<uint64_t> createdAtMs;

private:
    VirtualHost& host_;
    WaitDialogFactory& inner_;
};

// A whole firmware write against the simulated board in virtual time: the
// engine is up, the mode found at start was 3, and the uploader by default
// sends the image and the board reports "OK" with the new version.
class WriteFixture : public BoardFixture {
public:
    static inline const QString kOtaPassword = QStringLiteral("ota-Secret-1");
    static inline const QString kApPassword = QStringLiteral("ap-Secret-2");
    static inline const QString kEspota = QStringLiteral("/opt/espota/espota");

    explicit WriteFixture(sim::Scenario scenario = {});

    // The uploader's usual talk around the upload; finish is what the board's
    // receiver reports at the end (none: the board stays silent).
    static std::vector<ToolStep> Upload(std::optional<sim::UploadOutcome> finish);
    static sim::UploadOutcome Good() { return {true, QByteArray("1050QVB00")}; }

    // "UOf.bin" beside the program (binPath_Mode 1), where older versions
    // wrote the image; now a write's own folder there holds it.
    QString FirmwarePathBesideProgram() const;
    // What a write left of its image beside the program: anything named "UOf…".
    QStringList ImageLeftoversBesideProgram() const;
    QByteArray FirmwareImage() const;
    // Requests sent from the first one at or after fromMs.
    QStringList RequestsSince(uint64_t fromMs) const;
    // The virtual time of the first request with these data bytes at or after fromMs.
    std::optional<uint64_t> SentAtFirst(const QString& request, uint64_t fromMs = 0) const;

    ScriptedToolRunner runner{host, sim};
    ResultWatchingUi writeUi{host, [this](WriteResult result) { return LookAtResult(result); }};
    QList<NetworkAdapter> adapters;
    std::vector<bool> availability;  // each change of "書き込み開始", in order
    TimedWaitDialogs timedWaits{host, waits};
    WriteDeps deps{writeUi,
                   runner,
                   &logPane,
                   QString(),
                   [this] { return adapters; },
                   [this](bool on) { availability.push_back(on); }};
    FirmwareWrite write{ctx, board, deps};

private:
    ResultShown LookAtResult(WriteResult result) const;
};

}  // namespace qvb::test

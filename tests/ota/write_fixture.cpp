/*
 * Prepares a complete firmware write against the simulated board and answers what tests ask about
 * it: which requests went out and when, what is left on disk, and how things stood when the result
 * was shown. The constructor fills in the state and the uploader's script, then creates the
 * engine.
 */
#include "tests/ota/write_fixture.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include "resources/firmware/firmware_resource.h"

namespace qvb::test {

WriteFixture::WriteFixture(sim::Scenario scenario) : BoardFixture(std::move(scenario)) {
    ui.waitDialogs = &timedWaits;
    deps.firmwareResource = FirmwareResourcePath();
    state.SavedMode = 3;
    state.settings.espOtaPath = kEspota;
    state.settings.otaPassword = kOtaPassword;
    state.WiFi_AP.APPassword = kApPassword;
    runner.steps = Upload(Good());
    // Last, so that the engine starts with the saved mode, the uploader path and the passwords in
    // place.
    CreateEngine();
}

// The outcome rides on the last step alone; with nullopt the talk is the same but no verdict
// follows.
std::vector<ToolStep> WriteFixture::Upload(std::optional<sim::UploadOutcome> finish) {
    return {
        {300, "Sending invitation to 192.168.4.1 \r\n", std::nullopt},
        {200, "Authenticating...OK\r\n", std::nullopt},
        {100, "Uploading: [", std::nullopt},
        {8000, "]\r\n", std::nullopt},
        {400, "\r\n", finish},
    };
}

QString WriteFixture::FirmwarePathBesideProgram() const {
    return QFileInfo(state.programPath).absolutePath() + QStringLiteral("/QVBVerUPTool/UOf.bin");
}

QStringList WriteFixture::ImageLeftoversBesideProgram() const {
    // Folders, hidden and system entries are included so that no kind of leftover is missed.
    return QDir(QFileInfo(FirmwarePathBesideProgram()).path())
        .entryList({QStringLiteral("UOf*")}, QDir::AllEntries | QDir::Hidden | QDir::System);
}

QByteArray WriteFixture::FirmwareImage() const {
    QFile file(FirmwareResourcePath());
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

QStringList WriteFixture::RequestsSince(uint64_t fromMs) const {
    const QStringList all = SentRequests();
    QStringList since;
    for (qsizetype i = 0; i < all.size(); ++i) {
        // SentAt() runs parallel to SentRequests(): the same index is the same request, so both
        // must have equal length.
        if (SentAt()[static_cast<size_t>(i)] >= fromMs) {
            since << all.at(i);
        }
    }
    return since;
}

std::optional<uint64_t> WriteFixture::SentAtFirst(const QString& request, uint64_t fromMs) const {
    const QStringList all = SentRequests();
    for (qsizetype i = 0; i < all.size(); ++i) {
        const uint64_t at = SentAt()[static_cast<size_t>(i)];
        if (at >= fromMs && all.at(i) == request) {
            return at;
        }
    }
    return std::nullopt;
}

ResultShown WriteFixture::LookAtResult(WriteResult result) const {
    // Without a path from the runner, the place beside the program is looked at.
    const QString file =
        runner.FirmwarePath().isEmpty() ? FirmwarePathBesideProgram() : runner.FirmwarePath();
    return {result, SentRequests(), QFile::exists(file), waits.record.alive};
}

}  // namespace qvb::test

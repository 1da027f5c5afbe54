// Arbitrary bytes as the settings file, through the program's own load and
// save: neither may crash, and the save is a fixed point: loading what it
// wrote and saving again writes the same bytes.
#include <QFile>
#include <QTemporaryDir>

#include <cstddef>
#include <cstdint>
#include <optional>

#include "app/settings/settings.h"
#include "fuzz/fuzz_input.h"

namespace {

using qvb::fuzz::Check;

class NoBoxes final : public qvb::MessageBoxes {
public:
    Answer Show(const Request&) override { return Answer::Ok; }
    void Beep() override {}
};

const QString& FilePath() {
    static QTemporaryDir dir;
    static const QString path = dir.filePath("qvb-updater.ini");
    return path;
}

void WriteFile(const QByteArray& content) {
    QFile file(FilePath());
    Check(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
    Check(file.write(content) == content.size());
}

QByteArray ReadFile() {
    QFile file(FilePath());
    Check(file.open(QIODevice::ReadOnly));
    return file.readAll();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    qvb::fuzz::Input in(data, size);
    const uint8_t modeByte = in.Byte();
    // Without a mode from the board the stored one stays.
    const std::optional<uint16_t> mode =
        modeByte & 0x80 ? std::nullopt : std::optional<uint16_t>(modeByte);
    WriteFile(in.Rest());
    NoBoxes boxes;

    const qvb::Settings loaded = qvb::LoadSettings(FilePath());
    Check(!loaded.fileTooLarge);
    Check(qvb::SaveSettings(FilePath(), loaded, mode, boxes));
    const QByteArray saved = ReadFile();

    const qvb::Settings reloaded = qvb::LoadSettings(FilePath());
    if (mode) {
        Check(reloaded.OldDousaMode == (*mode & 7));
    }
    Check(reloaded.ComPort == loaded.ComPort && reloaded.CHK_QVB_TIME == loaded.CHK_QVB_TIME);
    Check(reloaded.App_ESPOta == loaded.App_ESPOta || loaded.App_ESPOta.contains('\n') ||
          loaded.App_ESPOta.contains('\r'));
    Check(qvb::SaveSettings(FilePath(), reloaded, mode, boxes));
    Check(ReadFile() == saved);
    return 0;
}

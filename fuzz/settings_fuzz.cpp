// Arbitrary bytes as the settings file, through the program's own load and
// save: neither may crash, and the save is a fixed point: loading what it
// wrote and saving again writes the same bytes.

#include <cstddef>
#include <cstdint>
#include <optional>

#include "fuzz/fuzz_input.h"
#include "fuzz/scratch_file.h"
#include "settings/ini_file.h"
#include "settings/settings.h"

namespace {

using qvb::fuzz::Check;
using qvb::fuzz::ScratchFile;

class NoBoxes final : public qvb::MessageBoxes {
public:
    Answer Show(const Request&) override { return Answer::Ok; }
    void Beep() override {}
};

const ScratchFile& File() {
    static const ScratchFile file(QStringLiteral("qvb-updater.ini"));
    return file;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    qvb::fuzz::Input in(data, size);
    const uint8_t modeByte = in.Byte();
    // Without a mode from the board the stored one stays.
    const std::optional<uint16_t> mode =
        modeByte & 0x80 ? std::nullopt : std::optional<uint16_t>(modeByte);
    File().Write(in.Rest());
    NoBoxes boxes;

    const qvb::Settings loaded = qvb::LoadSettings(File().Path());
    Check(!loaded.fileTooLarge);
    Check(qvb::SaveSettings(File().Path(), loaded, mode, boxes));
    const QByteArray saved = File().Read();

    const qvb::Settings reloaded = qvb::LoadSettings(File().Path());
    if (mode) {
        // Written for the next start's restore, never read back into Settings.
        Check(qvb::IniFile(File().Path())
                  .ReadInteger(QStringLiteral("Option"), QStringLiteral("OldDousaMode"), -1) ==
              (*mode & 7));
    }
    Check(reloaded.comPort == loaded.comPort && reloaded.boardWaitMs == loaded.boardWaitMs);
    Check(reloaded.espOtaPath == loaded.espOtaPath || loaded.espOtaPath.contains('\n') ||
          loaded.espOtaPath.contains('\r'));
    Check(qvb::SaveSettings(File().Path(), reloaded, mode, boxes));
    Check(File().Read() == saved);
    return 0;
}

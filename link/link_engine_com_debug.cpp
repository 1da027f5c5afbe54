// Section "ComDebug" of the settings file: the serial set-up of the last run
// and a few values kept for the reader's debug tools.
#include "core/com_port_names.h"
#include "link/link_engine.h"
#include "settings/ini_file.h"

namespace qvb::link {

namespace {

const QString kSection = QStringLiteral("ComDebug");

int FlowFromSetting(int value) {
    return value == kFlowHardware || value == kFlowSoftware ? value : kFlowNone;
}

}  // namespace

void LinkEngine::LoadComDebug() {
    const IniFile ini(iniPath_);
    if (Type() == LinkType::Serial) {
        serial_.portName = ComNumberToName(ini.ReadInteger(kSection, "Port", 1) & 0xFF);
        serial_.baudRate = BaudRateFromText(ini.ReadString(kSection, "BaudRate", "19200"));
        serial_.customRate = false;
        serial_.parity = ini.ReadInteger(kSection, "ParityBits", kParityNone);
        serial_.dataBits = DataBitsFromSetting(ini.ReadInteger(kSection, "ByteSize", 8));
        serial_.stopBits = ini.ReadInteger(kSection, "StopBits", kStopOne);
        serial_.flowControl = FlowFromSetting(ini.ReadInteger(kSection, "FlowCont", kFlowNone));
    }
    IDNo = static_cast<uint8_t>(ini.ReadInteger(kSection, "IDNo", 0));
    dispCont1 = ini.ReadInteger(kSection, "fDispCont1", 1);
    maxRecNo = ini.ReadInteger(kSection, "MAX_REC_NO", 200);
}

bool LinkEngine::SaveComDebug() {
    // A custom rate has no standard decimal form to store: the section stays
    // as the last run with a standard rate left it.
    if (Type() == LinkType::Serial && serial_.customRate) {
        return false;
    }
    if (IsReadOnlyFile(iniPath_) || !EnsureFileExists(iniPath_)) {
        return false;
    }
    IniFile ini(iniPath_);
    if (Type() == LinkType::Serial) {
        ini.WriteInteger(kSection, "Port", portNo_);
        ini.WriteInteger(kSection, "BaudRate", serial_.baudRate);
        ini.WriteInteger(kSection, "ParityBits", serial_.parity);
        ini.WriteInteger(kSection, "ByteSize", serial_.dataBits);
        ini.WriteInteger(kSection, "StopBits", serial_.stopBits);
        ini.WriteInteger(kSection, "FlowCont", serial_.flowControl);
    }
    ini.WriteInteger(kSection, "IDNo", IDNo);
    ini.WriteInteger(kSection, "fDispCont1", dispCont1);
    ini.WriteInteger(kSection, "MAX_REC_NO", maxRecNo);
    return ini.UpdateFile();
}

}  // namespace qvb::link

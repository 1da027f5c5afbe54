// Section "ComDebug" of the settings file.
#include <QFile>

#include <gtest/gtest.h>

#include "settings/ini_file.h"
#include "tests/link/link_fixture.h"

namespace qvb::link::test {
namespace {

// Lets the tests set and read the settings file as raw bytes, next to the engine that loads and
// saves it.
class ComDebug : public LinkFixture {
protected:
    // Replaces the whole file. The QFile closes on return, so the text is on disk before a
    // following Create reads it.
    void WriteIni(const QByteArray& text) {
        QFile f(IniPath());
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(text);
    }
    QByteArray ReadIni() const {
        QFile f(IniPath());
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
    }
    // Opens the file afresh on each call, so it sees what the engine has just saved. A result of
    // -1 stands for a missing key, which works because the expected values are never negative.
    int Key(const char* key) const { return IniFile(IniPath()).ReadInteger("ComDebug", key, -1); }
};

TEST_F(ComDebug, StandardRatesOnlyByTheirExactDecimalText) {
    EXPECT_EQ(BaudRateFromText("19200"), 19200);
    EXPECT_EQ(BaudRateFromText("256000"), 256000);
    EXPECT_EQ(BaudRateFromText("14400"), 14400);
    // A rate outside the accepted set gives 9600, just as a leading zero, a leading space or an
    // empty text does.
    EXPECT_EQ(BaudRateFromText("230400"), 9600);
    EXPECT_EQ(BaudRateFromText("019200"), 9600);
    EXPECT_EQ(BaudRateFromText(" 19200"), 9600);
    EXPECT_EQ(BaudRateFromText(""), 9600);
}

TEST_F(ComDebug, FrameShapeStaysInForceWhilePortRateAndParityComeFromTheMainSettings) {
    WriteIni(
        "[ComDebug]\r\nPort=9\r\nBaudRate=57600\r\nParityBits=3\r\nByteSize=7\r\n"
        "StopBits=2\r\nFlowCont=1\r\nIDNo=511\r\nfDispCont1=0\r\nMAX_REC_NO=50\r\n");
    // These three values contradict Port, BaudRate and ParityBits in the file, so the checks show
    // which source wins.
    Create({.comPort = 4, .speedCode = 4, .parityCode = 1});
    const SerialSettings& s = port->Settings();
    EXPECT_EQ(s.portName, "COM4");
    EXPECT_EQ(s.baudRate, 115200);
    EXPECT_EQ(s.parity, kParityOdd);
    EXPECT_EQ(s.dataBits, 7);
    EXPECT_EQ(s.stopBits, kStopTwo);
    EXPECT_EQ(s.flowControl, kFlowHardware);
    // The file's 511 is 0x1FF, which does not fit in one byte.
    EXPECT_EQ(engine->IDNo, 0xFF);
    EXPECT_EQ(engine->dispCont1, 0);
    EXPECT_EQ(engine->maxRecNo, 50);
}

TEST_F(ComDebug, DefaultsWithoutAFileAndOutOfRangeShapesFallBack) {
    Create();
    EXPECT_EQ(port->Settings().dataBits, 8);
    EXPECT_EQ(port->Settings().flowControl, kFlowNone);
    EXPECT_EQ(engine->IDNo, 0);
    EXPECT_EQ(engine->dispCont1, 1);
    EXPECT_EQ(engine->maxRecNo, 200);
    WriteIni("[ComDebug]\r\nByteSize=9\r\nFlowCont=3\r\n");
    // The file is read when the engine is created, so the new text needs a second Create.
    Create();
    EXPECT_EQ(port->Settings().dataBits, 8);
    EXPECT_EQ(port->Settings().flowControl, kFlowNone);
}

TEST_F(ComDebug, TheSerialKeysAreIgnoredOffTheSerialLink) {
    WriteIni("[ComDebug]\r\nByteSize=5\r\nIDNo=7\r\n");
    Create({.linkType = LinkType::Tcp});
    EXPECT_EQ(engine->PortSettings().dataBits, 8);
    EXPECT_EQ(engine->IDNo, 7);
}

TEST_F(ComDebug, SaveWritesTheSectionAndKeepsTheRestOfTheFile) {
    WriteIni("[Option]\r\nUseUSB=0\r\n");
    // Speed code 2 has to come out as 38400 and port 5 as a plain number. The byte size, stop bits
    // and flow control saved are the defaults.
    Create({.comPort = 5, .speedCode = 2, .parityCode = 2});
    engine->IDNo = 3;
    ASSERT_TRUE(engine->SaveComDebug());
    EXPECT_EQ(Key("Port"), 5);
    EXPECT_EQ(Key("BaudRate"), 38400);
    EXPECT_EQ(Key("ParityBits"), kParityEven);
    EXPECT_EQ(Key("ByteSize"), 8);
    EXPECT_EQ(Key("StopBits"), 0);
    EXPECT_EQ(Key("FlowCont"), 0);
    EXPECT_EQ(Key("IDNo"), 3);
    EXPECT_EQ(Key("fDispCont1"), 1);
    EXPECT_EQ(Key("MAX_REC_NO"), 200);
    EXPECT_EQ(IniFile(IniPath()).ReadInteger("Option", "UseUSB", -1), 0);
}

TEST_F(ComDebug, SaveRecordsTheReopenedPortNumberEvenForADeviceName) {
    Create({.comPort = 2, .portDevice = "/dev/ttyUSB0"});
    // A device name carries no COM number, so the number given here is the one to be saved.
    engine->ReopenLink(2);
    ASSERT_TRUE(engine->SaveComDebug());
    EXPECT_EQ(Key("Port"), 2);
}

TEST_F(ComDebug, SaveOffTheSerialLinkWritesOnlyTheCommonKeys) {
    Create({.linkType = LinkType::Tcp});
    ASSERT_TRUE(engine->SaveComDebug());
    // -1 shows that the serial key was not written at all.
    EXPECT_EQ(Key("BaudRate"), -1);
    EXPECT_EQ(Key("IDNo"), 0);
}

TEST_F(ComDebug, SaveAtACustomRateLeavesTheFileAsItWas) {
    const QByteArray before = "[ComDebug]\r\nBaudRate=19200\r\n";
    WriteIni(before);
    // Speed code 6 selects the custom rate. The save is refused as a whole, so the file must match
    // byte for byte.
    Create({.speedCode = 6});
    EXPECT_FALSE(engine->SaveComDebug());
    EXPECT_EQ(ReadIni(), before);
}

TEST_F(ComDebug, SaveLeavesAReadOnlyFileAlone) {
    const QByteArray before = "[ComDebug]\r\nIDNo=1\r\n";
    WriteIni(before);
    QFile::setPermissions(IniPath(), QFile::ReadOwner | QFile::ReadUser);
    Create();
    EXPECT_FALSE(engine->SaveComDebug());
    EXPECT_EQ(ReadIni(), before);
}

TEST_F(ComDebug, SaveCreatesAMissingFile) {
    Create();
    ASSERT_TRUE(engine->SaveComDebug());
    EXPECT_EQ(Key("BaudRate"), 19200);
}

TEST_F(ComDebug, CloseSavesTheSection) {
    Create();
    // Changed from the default 200, so finding 77 proves that Close itself wrote the file.
    engine->maxRecNo = 77;
    engine->Close();
    EXPECT_EQ(Key("MAX_REC_NO"), 77);
}

}  // namespace
}  // namespace qvb::link::test

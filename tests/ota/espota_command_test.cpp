#include "ota/espota_command.h"

#include <QFileInfo>

#include <gtest/gtest.h>

namespace qvb {
namespace {

EspotaInvocation Sample(const QString& path) {
    return {path, 0xC0A80401, 3232, "PASS\"; rm -rf ~ &", "C:\\Tools\\QVBVerUPTool\\UOf.bin"};
}

TEST(EspotaCommand, ArgumentsTravelUnchangedWithoutAnInterpreter) {
    const ToolCommand c = MakeEspotaCommand(Sample("C:\\Tools\\espota.exe"));
    EXPECT_EQ(c.program, "C:\\Tools\\espota.exe");
    EXPECT_EQ(c.arguments,
              (QStringList{"-i", "192.168.4.1", "-p", "3232", "--auth=PASS\"; rm -rf ~ &", "-f",
                           "C:\\Tools\\QVBVerUPTool\\UOf.bin"}));
}

TEST(EspotaCommand, PythonUploaderRunsWithPython3) {
    const ToolCommand c = MakeEspotaCommand(Sample("/opt/tools/espota.py"));
    EXPECT_EQ(c.program, PythonInterpreter());
    EXPECT_TRUE(QFileInfo(c.program).isAbsolute()) << c.program.toStdString();
    EXPECT_EQ(c.arguments.first(), "/opt/tools/espota.py");
    EXPECT_EQ(c.arguments.size(), 8);
    EXPECT_TRUE(EspotaCommandForLog(Sample("/opt/tools/espota.py"))
                    .startsWith("\"" + PythonInterpreter() + "\" \"/opt/tools/espota.py\" -i "));
}

TEST(EspotaCommand, LoggedFormIsQuotedAndHidesThePassword) {
    const QString line = EspotaCommandForLog(Sample("C:\\Tools\\espota.exe"));
    EXPECT_EQ(line,
              "\"C:\\Tools\\espota.exe\" -i 192.168.4.1 -p 3232 --auth=******** -f "
              "\"C:\\Tools\\QVBVerUPTool\\UOf.bin\"");
    EXPECT_FALSE(line.contains("PASS"));
}

}  // namespace
}  // namespace qvb

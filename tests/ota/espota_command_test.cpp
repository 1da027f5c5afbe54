#include "ota/espota_command.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QStandardPaths>
#include <QTemporaryDir>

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
    if (!QStandardPaths::findExecutable("python3").isEmpty()) {
        // Found on PATH, it is named by its full path.
        EXPECT_TRUE(QFileInfo(c.program).isAbsolute()) << c.program.toStdString();
    }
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

// Only absolute PATH entries count: a python3 in the working folder (".",
// an empty entry's meaning, or a relative folder) is never taken.
TEST(EspotaCommand, PythonIsTakenFromAbsolutePathEntriesOnly) {
    QTemporaryDir dir;
    const QString planted = dir.filePath("work");
    const QString system = dir.filePath("bin");
    for (const QString& folder : {planted, system}) {
        ASSERT_TRUE(QDir().mkpath(folder));
        for (const char* name : {"python3", "python3.exe"}) {
            QFile file(folder + '/' + name);
            ASSERT_TRUE(file.open(QIODevice::WriteOnly));
            file.setPermissions(QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
        }
    }
    const QString previous = QDir::currentPath();
    ASSERT_TRUE(QDir::setCurrent(dir.path()));
    const QChar sep = QDir::listSeparator();
    const QString relativeOnly = QStringList{".", "work", "./work"}.join(sep);
    const QString found = FindPython(relativeOnly + sep + sep + system);
    const QString none = FindPython(relativeOnly);
    QDir::setCurrent(previous);
    EXPECT_TRUE(found.startsWith(system)) << found.toStdString();
    EXPECT_TRUE(none.isEmpty()) << none.toStdString();
}

TEST(EspotaCommand, LoggedFormOfAPythonUploaderNamesTheInterpreter) {
    EXPECT_EQ(EspotaCommandForLog(Sample("/opt/tools/espota.py")),
              "\"" + PythonInterpreter() +
                  "\" \"/opt/tools/espota.py\" -i 192.168.4.1 -p 3232 --auth=******** -f "
                  "\"C:\\Tools\\QVBVerUPTool\\UOf.bin\"");
}

// A site that opens one firewall port fixes the PC's port with OtaHostPort.
TEST(EspotaCommand, FixedHostPortGoesAfterTheBoardPort) {
    EspotaInvocation in = Sample("C:\\Tools\\espota.exe");
    in.hostPort = 40123;
    EXPECT_EQ(MakeEspotaCommand(in).arguments,
              (QStringList{"-i", "192.168.4.1", "-p", "3232", "-P", "40123",
                           "--auth=PASS\"; rm -rf ~ &", "-f", "C:\\Tools\\QVBVerUPTool\\UOf.bin"}));
    EXPECT_EQ(EspotaCommandForLog(in),
              "\"C:\\Tools\\espota.exe\" -i 192.168.4.1 -p 3232 -P 40123 --auth=******** -f "
              "\"C:\\Tools\\QVBVerUPTool\\UOf.bin\"");
}

TEST(EspotaCommand, HostPortSettingTakesOnlyAPort) {
    const std::pair<const char*, uint16_t> rows[] = {
        {"", 0},          {"40123", 40123}, {" 40123 ", 40123}, {"0", 0},
        {"65535", 65535}, {"65536", 0},     {"-1", 0},          {"4012x", 0}};
    for (const auto& [text, port] : rows) {
        EXPECT_EQ(HostPortSetting(QString::fromLatin1(text)), port) << text;
    }
}

}  // namespace
}  // namespace qvb

// The uploader's command line as the uploader receives it. On Windows the
// argument list becomes one command line, which the child splits again: a
// password or a path with spaces, quotes or backslashes must survive both.
#include <QDir>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <QUdpSocket>

#include "core/qt_host.h"
#include "ota/espota_command.h"
#include "ota/process_tool_runner.h"
#include "sim/app_image.h"
#include "sim/ota_receiver.h"
#include "tests/support/fake_message_boxes.h"

namespace qvb {
namespace {

struct ArgvCase {
    const char* label;
    const char* password;
    const char* firmwarePath;
};

void PrintTo(const ArgvCase& row, std::ostream* out) {
    *out << row.label;
}

const ArgvCase kHardCases[] = {
    {"plain", "esp32pass", R"(C:\QVB\QVBVerUPTool\UOf.bin)"},
    {"empty_password", "", R"(C:\QVB\UOf.bin)"},
    {"spaces", "my secret pass", R"(C:\Program Files\QVB Tool\UOf.bin)"},
    {"double_quotes", R"(pa"ss"word)", R"(C:\a "quoted" dir\UOf.bin)"},
    {"quote_at_both_ends", R"("pw")", R"("C:\x\UOf.bin")"},
    {"trailing_backslash", R"(pass\)", R"(C:\dir with space\)"},
    {"backslashes_before_quote", R"(a\\"b\"c)", R"(C:\x\\"y\UOf.bin)"},
    {"double_backslash_start", R"(\\pw)", R"(\\server\share\fw dir\UOf.bin)"},
    {"interpreter_characters", "a&b|c^d<e>f%PATH%!g'h`i$j;k", R"(C:\100% & more\UOf.bin)"},
    {"tab_and_leading_dash", "-\tx", R"(C:\t	ab\UOf.bin)"},
    {"non_ascii_password", "パスワード", R"(C:\QVB\UOf.bin)"}};

// A program copied into a folder whose name needs quoting itself.
QString CopyIntoProgramFiles(const QTemporaryDir& dir, const QString& program) {
    const QString folder = dir.filePath(QStringLiteral("Program Files (x86)/QVB tool"));
    QDir().mkpath(folder);
    const QString copy = folder + u'/' + QFileInfo(program).fileName();
    QFile::copy(program, copy);
    return copy;
}

// The output the program wrote.
QString RunProgram(const ToolCommand& command) {
    QtHost host;
    test::FakeMessageBoxes boxes;
    ProcessToolRunner runner(host, boxes);
    QStringList output;
    runner.RunTool(nullptr, command, output, {});
    return output.join(QString());
}

class EspotaArgv : public ::testing::TestWithParam<ArgvCase> {
protected:
    QString CopyOfRecorder() {
        return CopyIntoProgramFiles(dir_, QStringLiteral(QVB_ARGV_RECORDER));
    }

    QStringList ArgumentsReceived(const ToolCommand& command) {
        const QString out = dir_.filePath(QStringLiteral("argv.json"));
        qputenv("QVB_ARGV_OUT", QDir::toNativeSeparators(out).toUtf8());
        RunProgram(command);
        qunsetenv("QVB_ARGV_OUT");
        QFile file(out);
        if (!file.open(QIODevice::ReadOnly)) {
            return {QStringLiteral("<no argv written>")};
        }
        QStringList received;
        for (const QJsonValue& value : QJsonDocument::fromJson(file.readAll()).array()) {
            received << value.toString();
        }
        return received;
    }

private:
    QTemporaryDir dir_;
};

TEST_P(EspotaArgv, ReachesTheUploaderExactly) {
    const ArgvCase& c = GetParam();
    EspotaInvocation in{CopyOfRecorder(), 0x7F000001, 3232, QString::fromUtf8(c.password),
                        QString::fromUtf8(c.firmwarePath)};
    const ToolCommand command = MakeEspotaCommand(in);
    const QStringList expected{"-i", "127.0.0.1",    "-p", "3232", "--auth=" + in.password,
                               "-f", in.firmwarePath};
    ASSERT_EQ(command.arguments, expected);
    EXPECT_EQ(ArgumentsReceived(command), expected);
}

INSTANTIATE_TEST_SUITE_P(HardCases, EspotaArgv, ::testing::ValuesIn(kHardCases),
                         [](const auto& info) { return std::string(info.param.label); });

// Our uploader, copied into a folder whose name needs quoting, with an image
// in another such folder: a board that knows the row's password takes the
// image only when the password and the path arrived exactly.
class EspotaArgvUpload : public ::testing::TestWithParam<ArgvCase> {
protected:
    QString WriteImage() {
        const QString folder = dir_.filePath(QStringLiteral("100% & more 'fw' (x86)"));
        QDir().mkpath(folder);
        QFile file(folder + QStringLiteral("/UOf.bin"));
        file.open(QIODevice::WriteOnly);
        file.write(sim::BuildAppImage({}));
        return QDir::toNativeSeparators(file.fileName());
    }

    QTemporaryDir dir_;
};

uint16_t FreeUdpPort() {
    QUdpSocket probe;
    probe.bind(QHostAddress(QHostAddress::LocalHost), 0);
    return probe.localPort();
}

TEST_P(EspotaArgvUpload, TheBoardTakesThePasswordAndTheImage) {
    sim::Scenario scenario;
    scenario.otaPassword = QByteArray(GetParam().password);
    bool boardTookImage = false;
    sim::OtaReceiver board(
        scenario,
        {.accepting = [] { return true; },
         .started = {},
         .finished = [&](const sim::UploadOutcome& outcome) { boardTookImage = outcome.good; },
         .trace = {}});
    const uint16_t otaPort = FreeUdpPort();
    QString error;
    ASSERT_TRUE(board.Listen(otaPort, &error)) << error.toStdString();

    const EspotaInvocation in{CopyIntoProgramFiles(dir_, QStringLiteral(QVB_ESPOTA)), 0x7F000001,
                              otaPort, QString::fromUtf8(GetParam().password), WriteImage()};
    const QString output = RunProgram(MakeEspotaCommand(in));
    EXPECT_TRUE(boardTookImage) << output.toStdString();
}

INSTANTIATE_TEST_SUITE_P(HardCases, EspotaArgvUpload, ::testing::ValuesIn(kHardCases),
                         [](const auto& info) { return std::string(info.param.label); });

}  // namespace
}  // namespace qvb

// The uploader's command line as the uploader receives it. On Windows the
// argument list becomes one command line, which the child splits again: a
// password or a path with spaces, quotes or backslashes must survive both.
#include <QDir>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include "core/qt_host.h"
#include "ota/espota_command.h"
#include "ota/process_tool_runner.h"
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

class EspotaArgv : public ::testing::TestWithParam<ArgvCase> {
protected:
    // The recorder, copied into a folder whose name needs quoting itself.
    QString CopyOfRecorder() {
        const QString folder = dir_.filePath(QStringLiteral("Program Files (x86)/QVB tool"));
        QDir().mkpath(folder);
        const QString copy = folder + u'/' + QFileInfo(QStringLiteral(QVB_ARGV_RECORDER)).fileName();
        QFile::copy(QStringLiteral(QVB_ARGV_RECORDER), copy);
        return copy;
    }

    QStringList ArgumentsReceived(const ToolCommand& command) {
        const QString out = dir_.filePath(QStringLiteral("argv.json"));
        qputenv("QVB_ARGV_OUT", QDir::toNativeSeparators(out).toUtf8());
        QtHost host;
        test::FakeMessageBoxes boxes;
        ProcessToolRunner runner(host, boxes);
        QStringList output;
        runner.RunTool(nullptr, command, output, {});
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

INSTANTIATE_TEST_SUITE_P(
    HardCases, EspotaArgv,
    ::testing::Values(ArgvCase{"plain", "esp32pass", R"(C:\QVB\QVBVerUPTool\UOf.bin)"},
                      ArgvCase{"empty_password", "", R"(C:\QVB\UOf.bin)"},
                      ArgvCase{"spaces", "my secret pass", R"(C:\Program Files\QVB Tool\UOf.bin)"},
                      ArgvCase{"double_quotes", R"(pa"ss"word)", R"(C:\a "quoted" dir\UOf.bin)"},
                      ArgvCase{"quote_at_both_ends", R"("pw")", R"("C:\x\UOf.bin")"},
                      ArgvCase{"trailing_backslash", R"(pass\)", R"(C:\dir with space\)"},
                      ArgvCase{"backslashes_before_quote", R"(a\\"b\"c)", R"(C:\x\\"y\UOf.bin)"},
                      ArgvCase{"double_backslash_start", R"(\\pw)",
                               R"(\\server\share\fw dir\UOf.bin)"},
                      ArgvCase{"interpreter_characters", "a&b|c^d<e>f%PATH%!g'h`i$j;k",
                               R"(C:\100% & more\UOf.bin)"},
                      ArgvCase{"tab_and_leading_dash", "-\tx", R"(C:\t	ab\UOf.bin)"},
                      ArgvCase{"non_ascii_password", "パスワード", R"(C:\QVB\UOf.bin)"}),
    [](const auto& info) { return std::string(info.param.label); });

}  // namespace
}  // namespace qvb

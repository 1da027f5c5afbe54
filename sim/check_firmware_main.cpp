// qvb-check-firmware: refuses an image the board would refuse, or one whose
// version is not the expected firmware identifier. Used by the build before a
// supplied image is embedded.
#include <QCommandLineParser>
#include <QCoreApplication>
#include <QFile>

#include <cstdio>

#include "sim/app_image.h"

// Runs its checks in order and stops at the first failure, with the reason on stderr and exit code
// 1: argument count, readable file, valid image, then version. Only an image that passes them gets
// the summary line on stdout.
int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    QCommandLineParser parser;
    parser.setApplicationDescription(QStringLiteral("Checks an ESP32 application image"));
    parser.addHelpOption();
    parser.addOption({QStringLiteral("expect-version"),
                      QStringLiteral("Version the app description must carry."),
                      QStringLiteral("TEXT")});
    parser.addPositionalArgument(QStringLiteral("image"), QStringLiteral("Image file."));
    parser.process(app);
    // showHelp ends the process, so constFirst below has an element to take.
    if (parser.positionalArguments().size() != 1) {
        parser.showHelp(1);
    }
    const QString path = parser.positionalArguments().constFirst();
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        std::fprintf(stderr, "qvb-check-firmware: cannot read %s: %s\n", qPrintable(path),
                     qPrintable(file.errorString()));
        return 1;
    }
    // The check comes before any use of the description: the version comparison and the summary
    // read its fields only for an image that passed.
    const qvb::sim::ImageCheck check = qvb::sim::CheckAppImage(file.readAll());
    if (!check.Ok()) {
        std::fprintf(stderr, "qvb-check-firmware: %s is not a valid ESP32 application image: %s\n",
                     qPrintable(path), qPrintable(check.detail));
        return 1;
    }
    const QByteArray expected = parser.value(QStringLiteral("expect-version")).toLatin1();
    // isSet tells a missing option from an empty one: without the option any version passes, while
    // an empty TEXT demands an empty version.
    if (parser.isSet(QStringLiteral("expect-version")) && check.description.version != expected) {
        std::fprintf(stderr, "qvb-check-firmware: %s carries version \"%s\", expected \"%s\"\n",
                     qPrintable(path), check.description.version.constData(), expected.constData());
        return 1;
    }
    std::printf("%s: version %s, project %s, built %s %s\n", qPrintable(path),
                check.description.version.constData(), check.description.projectName.constData(),
                check.description.compileDate.constData(),
                check.description.compileTime.constData());
    return 0;
}

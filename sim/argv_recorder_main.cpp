// qvb-argv-recorder: writes the arguments it received, as a JSON array, to
// the file named by QVB_ARGV_OUT, and does nothing else. On Windows they have
// passed through one command line and the runtime's split of it, as an
// uploader's do.
#include <QCoreApplication>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    QFile file(qEnvironmentVariable("QVB_ARGV_OUT"));
    if (file.fileName().isEmpty() || !file.open(QIODevice::WriteOnly)) {
        return 2;
    }
    const QJsonArray arguments = QJsonArray::fromStringList(QCoreApplication::arguments().mid(1));
    file.write(QJsonDocument(arguments).toJson(QJsonDocument::Compact));
    return 0;
}

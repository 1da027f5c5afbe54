#include "link/serial_transport.h"

namespace qvb::link {

namespace {

QSerialPort::Parity ToQtParity(int code) {
    switch (code) {
        case kParityOdd:
            return QSerialPort::OddParity;
        case kParityEven:
            return QSerialPort::EvenParity;
        case kParityMark:
            return QSerialPort::MarkParity;
        case kParitySpace:
            return QSerialPort::SpaceParity;
        default:
            return QSerialPort::NoParity;
    }
}

QSerialPort::StopBits ToQtStopBits(int code) {
    switch (code) {
        case kStopOneAndHalf:
            return QSerialPort::OneAndHalfStop;
        case kStopTwo:
            return QSerialPort::TwoStop;
        default:
            return QSerialPort::OneStop;
    }
}

QSerialPort::FlowControl ToQtFlow(int code) {
    switch (code) {
        case kFlowHardware:
            return QSerialPort::HardwareControl;
        case kFlowSoftware:
            return QSerialPort::SoftwareControl;
        default:
            return QSerialPort::NoFlowControl;
    }
}

}  // namespace

QString CommErrorText(QSerialPort::SerialPortError error) {
    switch (error) {
        case QSerialPort::ReadError:
        case QSerialPort::WriteError:
        case QSerialPort::ResourceError:
            return QStringLiteral("IO");
        default:
            return {};
    }
}

SerialTransport::SerialTransport(TransportSink& sink) : sink_(sink) {
    QObject::connect(&port_, &QSerialPort::readyRead, [this] { TakeReceivedBytes(); });
    QObject::connect(&port_, &QSerialPort::errorOccurred,
                     [this](QSerialPort::SerialPortError error) { ReportError(error); });
}

SerialTransport::~SerialTransport() {
    // Closing must not call back into an engine that is being destroyed.
    port_.disconnect();
}

bool SerialTransport::Open(const SerialSettings& settings) {
    port_.setPortName(settings.portName);
    port_.setBaudRate(settings.baudRate);
    port_.setDataBits(static_cast<QSerialPort::DataBits>(DataBitsFromSetting(settings.dataBits)));
    port_.setParity(ToQtParity(settings.parity));
    port_.setStopBits(ToQtStopBits(settings.stopBits));
    port_.setFlowControl(ToQtFlow(settings.flowControl));
    if (!port_.open(QIODevice::ReadWrite)) {
        return false;
    }
    // The board's reset and boot pins hang on these lines: leave both inactive.
    port_.setDataTerminalReady(false);
    if (settings.flowControl != kFlowHardware) {
        port_.setRequestToSend(false);
    }
    return true;
}

void SerialTransport::Close() {
    if (port_.isOpen()) {
        port_.close();
    }
}

int64_t SerialTransport::Write(const QByteArray& bytes) {
    const qint64 written = port_.write(bytes);
    port_.flush();
    return written;
}

void SerialTransport::SetRts(bool on) {
    port_.setRequestToSend(on);
}

void SerialTransport::SetDtr(bool on) {
    port_.setDataTerminalReady(on);
}

void SerialTransport::TakeReceivedBytes() {
    const QByteArray chunk = port_.readAll();
    sink_.Enqueue(reinterpret_cast<const uint8_t*>(chunk.constData()),
                  static_cast<int>(chunk.size()));
}

void SerialTransport::ReportError(QSerialPort::SerialPortError error) {
    const QString text = CommErrorText(error);
    if (!text.isEmpty()) {
        sink_.ReportPortError(text);
    }
    // The device is gone (adapter pulled, board powered off): a port left
    // open reports readable for ever and the event loop would spin on it.
    // Closed, every later send fails at once and every wait runs its time.
    if (error == QSerialPort::ResourceError) {
        Close();
    }
}

}  // namespace qvb::link

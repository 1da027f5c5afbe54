#pragma once

#include <QSerialPort>

#include "link/transport.h"

namespace qvb::link {

// The serial port over QSerialPort. Received chunks are queued as they
// arrive; port errors are reported through ReportPortError.
class SerialTransport final : public Transport {
public:
    explicit SerialTransport(TransportSink& sink);
    ~SerialTransport() override;

    bool Open(const SerialSettings& settings) override;
    void Close() override;
    bool IsOpen() const override { return port_.isOpen(); }
    int64_t Write(const QByteArray& bytes) override;
    void SetRts(bool on) override;
    void SetDtr(bool on) override;

private:
    void TakeReceivedBytes();
    void ReportError(QSerialPort::SerialPortError error);

    TransportSink& sink_;
    QSerialPort port_;
};

// The error set a port error stands for, as the log shows it ("IO", ...);
// empty for errors that are not receive or transmit faults.
QString CommErrorText(QSerialPort::SerialPortError error);

}  // namespace qvb::link

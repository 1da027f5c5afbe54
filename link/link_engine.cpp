#include "link/link_engine.h"

#include "core/console_trace.h"
#include "core/utils.h"
#include "link/frame_dump.h"
#include "link/serial_transport.h"
#include "link/tcp_client_transport.h"
#include "link/tcp_server_transport.h"

namespace qvb::link {

LinkEngine* currentEngine = nullptr;

LinkEngine::LinkEngine(QObject* owner, int TCPPort, int fTCPServer, int TCPServPort,
                       const QString& TCPServAddr, int UseUSB, int ComPort, int ComSpeed,
                       int Parity, LogPane* logPane, LinkSeams seams)
    : QObject(owner),
      LinkType(UseUSB),
      fTCPServer(fTCPServer),
      TCPPort(TCPPort),
      TCPServPort(TCPServPort),
      TCPServAddr(TCPServAddr),
      host_(seams.host),
      boxes_(seams.boxes),
      iniPath_(std::move(seams.iniPath)),
      portDevice_(std::move(seams.portDevice)),
      comPort_(ComPort),
      portNo_(ComPort),
      logPane_(logPane),
      timer_(seams.host) {
    LoadComDebug();
    if (LinkType == kLinkSerial) {
        // The main settings win over what "ComDebug" remembered from the last run.
        serial_.portName = PortNameFor(ComPort);
        serial_.baudRate = BaudRateForSpeedCode(ComSpeed);
        serial_.customRate = IsCustomSpeedCode(ComSpeed);
        serial_.parity = ParityForCode(Parity);
    }
    transport_ = MakeTransport(seams);
    if (LinkType == kLinkTcp) {
        transport_->Open(serial_);
    } else if (LinkType == kLinkSerial) {
        OpenLink();
    }
}

LinkEngine::~LinkEngine() {
    // The transport reports into this object: let it go while all of it exists.
    transport_.reset();
}

std::unique_ptr<Transport> LinkEngine::MakeTransport(const LinkSeams& seams) {
    if (LinkType != kLinkSerial && LinkType != kLinkTcp) {
        return nullptr;
    }
    TransportSink& sink = *this;
    if (seams.transport) {
        return seams.transport(sink);
    }
    if (LinkType == kLinkSerial) {
        return std::make_unique<SerialTransport>(sink);
    }
    if (fTCPServer != 0) {
        return std::make_unique<TcpServerTransport>(sink, static_cast<quint16>(TCPPort),
                                                    seams.tcpServer);
    }
    return std::make_unique<TcpClientTransport>(sink, TCPServAddr,
                                                static_cast<quint16>(TCPServPort));
}

QString LinkEngine::PortNameFor(int portNo) const {
    if (!portDevice_.isEmpty() && portNo == comPort_) {
        return portDevice_;
    }
    return ComNumberToName(portNo);
}

bool LinkEngine::IsSerialOpen() const {
    return LinkType == kLinkSerial && transport_ && transport_->IsOpen();
}

bool LinkEngine::IsLinkOpen() const {
    if (LinkType == kLinkTcp) {
        return fConnected != 0;
    }
    return IsSerialOpen();
}

void LinkEngine::CloseForReopen() {
    if (LinkType == kLinkTcp) {
        if (fConnected != 0) {
            transport_->Close();
            WaitLinkState(0);
        }
    } else if (LinkType == kLinkSerial) {
        transport_->Close();
        fConnected = 0;
    }
    ResetReceive();
}

void LinkEngine::OpenLink() {
    CloseForReopen();
    if (LinkType == kLinkTcp) {
        transport_->Open(serial_);
        WaitLinkState(1);
    } else if (LinkType == kLinkSerial) {
        OpenSerial();
    }
}

void LinkEngine::ReopenLink(uint8_t portNo) {
    CloseForReopen();
    if (LinkType == kLinkTcp) {
        transport_->Open(serial_);
        WaitLinkState(1);
    } else if (LinkType == kLinkSerial) {
        portNo_ = portNo;
        serial_.portName = PortNameFor(portNo);
        OpenSerial();
    }
}

void LinkEngine::OpenSerial() {
    if (transport_->Open(serial_)) {
        fConnected = 1;
        return;
    }
    fConnected = 0;
    boxes_.Error(serial_.portName + QStringLiteral("がオープン出来ません!!\n\n") +
                 QStringLiteral("  ポート及びパラメータ設定を再確認してください。"));
}

bool LinkEngine::WaitLinkState(int state) {
    host_.Pump();
    timer_(TimerCheck::kStart, kLinkStateWaitMs);
    do {
        host_.Pump();
        host_.SleepMs(kLinkStatePollMs);
        if (fConnected == state) {
            return true;
        }
        host_.Pump();
    } while (timer_(TimerCheck::kTest, kLinkStateWaitMs) == 0);
    return false;
}

int LinkEngine::SendData(const uint8_t* bytes, int count) {
    // An answer to an earlier request must not end the coming wait, and a
    // half-received frame belongs to the past.
    RespKind = kKindNone;
    assembler_.Reset();
    const QByteArray frame(reinterpret_cast<const char*>(bytes), count);
    qCInfo(lcLinkSend).noquote() << "send:" << FrameDump(frame);
    if (LinkType == kLinkTcp) {
        if (fConnected == 0) {
            return 0;
        }
    } else if (!IsSerialOpen()) {
        return 0;
    }
    const int64_t written = transport_->Write(frame);
    return written < 0 ? 0 : static_cast<int>(written);
}

int LinkEngine::SendData(const QByteArray& frame) {
    return SendData(reinterpret_cast<const uint8_t*>(frame.constData()),
                    static_cast<int>(frame.size()));
}

void LinkEngine::AddLog(const QString& text, int force) {
    if ((fDebugLog != 0 || force != 0) && logPane_ != nullptr) {
        AppendBounded(*logPane_, EscapeControlCharacters(text));
    }
}

void LinkEngine::Close() {
    SaveComDebug();
    if (LinkType == kLinkTcp) {
        transport_->Close();
    }
}

void LinkEngine::ReceiveTick() {
    if (LinkType != kLinkSerial || IsSerialOpen()) {
        ReceiveProc();
    }
}

void LinkEngine::ResetBoardLines() {
    if (!IsSerialOpen()) {
        return;
    }
    transport_->SetRts(true);
    transport_->SetDtr(true);
    transport_->SetDtr(false);
    host_.SleepMs(kResetPulseMs);
    transport_->SetDtr(true);
}

void LinkEngine::ReportPortError(const QString& errorText) {
    AddLog(errorText, 0);
}

}  // namespace qvb::link

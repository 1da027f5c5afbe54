/*
 * Owns the transport to the reader and drives opening, closing, sending and the board reset. A
 * serial open gives its result at once, while a TCP link changes linkState_ through the
 * transport's reports, which WaitLinkState polls for. Both ways of reopening first go through
 * CloseForReopen, so the old link and its receive state are dealt with before the new one starts.
 * A send forgets the previous answer, so callers must send first and wait for the response
 * afterwards.
 */
#include "link/link_engine.h"

#include "core/com_port_names.h"
#include "core/console_trace.h"
#include "link/frame_dump.h"
#include "link/serial_transport.h"
#include "link/tcp_client_transport.h"
#include "link/tcp_server_transport.h"

namespace qvb::link {

LinkEngine::LinkEngine(const LinkSettings& settings, LogPane* logPane, LinkSeams seams,
                       QObject* owner)
    : QObject(owner),
      host_(seams.host),
      boxes_(seams.boxes),
      iniPath_(std::move(seams.iniPath)),
      settings_(settings),
      portNo_(settings.comPort),
      logPane_(logPane),
      deadline_(seams.host) {
    // Must run before the serial block, which replaces only port, rate and parity; data bits, stop
    // bits and flow control stay as loaded here.
    LoadComDebug();
    if (Type() == LinkType::Serial) {
        // The main settings win over what "ComDebug" remembered from the last run.
        serial_.portName = PortNameFor(settings.comPort);
        serial_.baudRate = BaudRateForSpeedCode(settings.speedCode);
        serial_.customRate = IsCustomSpeedCode(settings.speedCode);
        serial_.parity = ParityForCode(settings.parityCode);
    }
    transport_ = MakeTransport(seams.transport);
    if (Type() == LinkType::Tcp) {
        // Nothing waits here, so the constructor can return while the TCP link is still down.
        transport_->Open(serial_);
    } else if (Type() == LinkType::Serial) {
        OpenLink();
    }
}

LinkEngine::~LinkEngine() {
    // The transport reports into this object: let it go while all of it exists.
    transport_.reset();
}

std::unique_ptr<Transport> LinkEngine::MakeTransport(const TransportFactory& factory) {
    // transport_ stays null for this type, even when a factory is given, so the type has to be
    // checked before transport_ is used.
    if (Type() == LinkType::None) {
        return nullptr;
    }
    TransportSink& sink = *this;
    if (factory) {
        return factory(sink);
    }
    if (Type() == LinkType::Serial) {
        return std::make_unique<SerialTransport>(sink);
    }
    if (settings_.tcpRole == TcpRole::Server) {
        TcpServerAddresses addresses = settings_.listen;
        addresses.settingsFile = iniPath_;
        return std::make_unique<TcpServerTransport>(
            sink, static_cast<quint16>(settings_.listenPort), std::move(addresses));
    }
    return std::make_unique<TcpClientTransport>(sink, settings_.readerAddress,
                                                static_cast<quint16>(settings_.readerPort));
}

QString LinkEngine::PortNameFor(int portNo) const {
    // The configured device name stands in for the configured port number only; a reopen on
    // another number gets its name from ComNumberToName.
    if (!settings_.comPortDevice.isEmpty() && portNo == settings_.comPort) {
        return settings_.comPortDevice;
    }
    return ComNumberToName(portNo);
}

bool LinkEngine::IsSerialOpen() const {
    return Type() == LinkType::Serial && transport_ && transport_->IsOpen();
}

bool LinkEngine::IsLinkOpen() const {
    if (Type() == LinkType::Tcp) {
        return linkState_ == LinkState::Up;
    }
    return IsSerialOpen();
}

void LinkEngine::CloseForReopen() {
    if (Type() == LinkType::Tcp) {
        if (linkState_ == LinkState::Up) {
            transport_->Close();
            // The result is not used: if the link has not gone down when the time runs out, the
            // reopen carries on.
            WaitLinkState(LinkState::Down);
        }
    } else if (Type() == LinkType::Serial) {
        transport_->Close();
        // Serial needs no wait, as the state is set directly.
        linkState_ = LinkState::Down;
    }
    ResetReceive();
}

void LinkEngine::OpenLink() {
    CloseForReopen();
    if (Type() == LinkType::Tcp) {
        transport_->Open(serial_);
        WaitLinkState(LinkState::Up);
    } else if (Type() == LinkType::Serial) {
        OpenSerial();
    }
}

void LinkEngine::ReopenLink(uint8_t portNo) {
    CloseForReopen();
    if (Type() == LinkType::Tcp) {
        transport_->Open(serial_);
        WaitLinkState(LinkState::Up);
    } else if (Type() == LinkType::Serial) {
        // SaveComDebug stores this number, so the new port is remembered even when opening it
        // fails.
        portNo_ = portNo;
        serial_.portName = PortNameFor(portNo);
        OpenSerial();
    }
}

void LinkEngine::OpenSerial() {
    if (transport_->Open(serial_)) {
        linkState_ = LinkState::Up;
        return;
    }
    linkState_ = LinkState::Down;
    boxes_.Error(serial_.portName + QStringLiteral("がオープン出来ません!!\n\n") +
                 QStringLiteral("  ポート及びパラメータ設定を再確認してください。"));
}

bool LinkEngine::WaitLinkState(LinkState state) {
    host_.Pump();
    // Restarted after the first Pump, so the time that call takes does not count against the
    // limit.
    deadline_.Restart();
    do {
        host_.Pump();
        host_.SleepMs(kLinkStatePollMs);
        // Checked after the sleep, so even a state already reached costs one poll of 10 ms, and
        // the state is tested at least once before a time-out.
        if (linkState_ == state) {
            return true;
        }
        host_.Pump();
    } while (!deadline_.Passed(kLinkStateWaitMs));
    return false;
}

int LinkEngine::SendData(const uint8_t* bytes, int count) {
    // An answer to an earlier request must not end the coming wait, and a
    // half-received frame belongs to the past.
    RespKind = kKindNone;
    assembler_.Reset();
    const QByteArray frame(reinterpret_cast<const char*>(bytes), count);
    qCInfo(lcLinkSend).noquote() << "send:" << FrameDump(frame);
    // The answer and the half-received frame are already cleared at this point, so a send refused
    // for a closed link discards them too.
    if (Type() == LinkType::Tcp) {
        if (linkState_ == LinkState::Down) {
            return 0;
        }
    } else if (!IsSerialOpen()) {
        return 0;
    }
    const int64_t written = transport_->Write(frame);
    // A failed write and a closed link both come back as 0; a partial write returns its smaller
    // count, which the caller can compare with the frame size.
    return written < 0 ? 0 : static_cast<int>(written);
}

int LinkEngine::SendData(const QByteArray& frame) {
    return SendData(reinterpret_cast<const uint8_t*>(frame.constData()),
                    static_cast<int>(frame.size()));
}

void LinkEngine::WriteLog(const QString& text, LogLine line) {
    // LogLine::Always passes with fDebugLog at 0, but without a pane no line is kept.
    if ((fDebugLog != 0 || line == LogLine::Always) && logPane_ != nullptr) {
        AppendBounded(*logPane_, EscapeControlCharacters(text));
    }
}

void LinkEngine::Close() {
    SaveComDebug();
    if (Type() == LinkType::Tcp) {
        // A serial transport is not closed here; it goes when the destructor resets transport_.
        transport_->Close();
    }
}

void LinkEngine::ReceiveTick() {
    if (Type() != LinkType::Serial || IsSerialOpen()) {
        ReceiveProc();
    }
}

void LinkEngine::ResetBoardLines() {
    // This also covers a null transport_, so the calls below can use it directly.
    if (!IsSerialOpen()) {
        return;
    }
    transport_->SetRts(true);
    // Raising DTR first makes the next call a real high-to-low change, whatever level the line had
    // before.
    transport_->SetDtr(true);
    transport_->SetDtr(false);
    host_.SleepMs(kResetPulseMs);
    transport_->SetDtr(true);
}

void LinkEngine::ReportPortError(const QString& errorText) {
    WriteLog(errorText, LogLine::Diagnostic);
}

}  // namespace qvb::link

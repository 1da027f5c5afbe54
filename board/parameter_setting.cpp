#include "board/parameter_setting.h"

#include <array>

#include "board/credential_limit.h"
#include "board/link_settings_refresh.h"
#include "link/frame.h"

namespace qvb {

namespace {

const QString kOk = QStringLiteral("OK");
const QString kNg = QStringLiteral("NG");

// The octet edits hold the dotted form: the first one is the most significant byte.
std::array<uint8_t, 4> Octets(uint32_t address) {
    return {static_cast<uint8_t>(address >> 24), static_cast<uint8_t>(address >> 16),
            static_cast<uint8_t>(address >> 8), static_cast<uint8_t>(address)};
}

uint32_t Address(const std::array<uint8_t, 4>& octets) {
    return static_cast<uint32_t>(octets[0]) << 24 | static_cast<uint32_t>(octets[1]) << 16 |
           static_cast<uint32_t>(octets[2]) << 8 | octets[3];
}

bool BitSet(uint8_t flags, uint8_t bit) {
    return (flags & bit) != 0;
}

uint8_t WithBit(uint8_t flags, uint8_t bit, bool on) {
    return on ? flags | bit : flags & static_cast<uint8_t>(~bit);
}

// The writer settings the dialog shows, either way: Settings and
// ConfigDialogValues give them the same names. The switch is 0 or 1 in the
// settings and a check box's state in the dialog.
template <typename From, typename To>
void CopyWriterSettings(const From& from, To& to) {
    to.writeSpiffs = from.writeSpiffs != 0;
    to.espToolPath = from.espToolPath;
    to.espOtaPath = from.espOtaPath;
    to.partitionTables = from.partitionTables;
    to.spiffsOffset = from.spiffsOffset;
    to.spiSpeed = from.spiSpeed;
    to.spiMode = from.spiMode;
    to.uploadSpeed = from.uploadSpeed;
}

bool CredentialsChanged(const ConfigDialogValues& v, const BoardNetworkParams& net) {
    return v.ssid != net.SSID || v.password != net.Password;
}

bool DhcpBit(const BoardNetworkParams& net) {
    return BitSet(net.NetFlags, kDhcpBit);
}

bool TcpIpChanged(const ConfigDialogValues& v, const BoardNetworkParams& net) {
    return Address(v.ipOctets) != net.IpAddr || v.tcpPort != net.TcpPort ||
           v.apMode != BitSet(net.NetFlags, kApModeBit) ||
           static_cast<int>(DhcpBit(net)) != v.dhcpIndex || Address(v.maskOctets) != net.NetMask;
}

// The other flag bits are the board's own and travel back unchanged.
void TakeBackTcpIp(const ConfigDialogValues& v, BoardNetworkParams& net) {
    net.IpAddr = Address(v.ipOctets);
    net.TcpPort = v.tcpPort;
    net.NetFlags = WithBit(net.NetFlags, kApModeBit, v.apMode);
    net.NetFlags = WithBit(net.NetFlags, kDhcpBit, (v.dhcpIndex & 1) != 0);
    net.NetMask = Address(v.maskOctets);
}

}  // namespace

bool ParameterWrites::WriteParameter(uint8_t param, const QByteArray& value, bool dumpFrame,
                                     uint32_t timeoutMs) {
    QByteArray data;
    data.append(static_cast<char>(link::kSubWriteParam));
    data.append(static_cast<char>(param));
    data.append(value);
    const auto dump = dumpFrame ? BoardRequests::Dump::Diagnostic : BoardRequests::Dump::None;
    return board_.Send(data, dump) && board_.AckWait(timeoutMs);
}

bool ParameterWrites::WriteWifiCredentials(const QString& ssid, const QString& password,
                                           uint32_t timeoutMs) {
    const QByteArray ssidBytes = ToSystemCodePage(ssid);
    const QByteArray passwordBytes = ToSystemCodePage(password);
    // Checked before anything is sent, so the board never gets a new SSID
    // without its password.
    if (ssidBytes.size() > kMaxCredentialBytes || passwordBytes.size() > kMaxCredentialBytes) {
        log_.WriteLog(kNg, LogLine::Diagnostic);
        return false;
    }
    if (WriteParameter(kParamSsid, ssidBytes, true, timeoutMs)) {
        log_.WriteLog(kOk, LogLine::Diagnostic);
    }
    // The password frame is never dumped: the password must not reach the log.
    const bool ok = WriteParameter(kParamPassword, passwordBytes, false, timeoutMs);
    log_.WriteLog(ok ? kOk : kNg, LogLine::Diagnostic);
    return ok;
}

bool ParameterWrites::WriteTcpIpParameters(uint32_t timeoutMs, const BoardNetworkParams& record) {
    const bool ok = WriteParameter(kParamTcpIp, EncodeTcpIpBlock(record), true, timeoutMs);
    log_.WriteLog(ok ? kOk : kNg, LogLine::Diagnostic);
    return ok;
}

ConfigDialogValues ConfigValuesFrom(const Settings& s, const BoardNetworkParams& net) {
    ConfigDialogValues v;
    CopyWriterSettings(s, v);

    v.ipOctets = Octets(net.IpAddr);
    v.tcpPort = net.TcpPort;
    v.maskOctets = Octets(net.NetMask);
    v.ssid = net.SSID;
    v.password = net.Password;
    // The board is only ever set up as an access point.
    v.apMode = true;
    v.dhcpIndex = DhcpBit(net) ? 1 : 0;
    return v;
}

bool SetBoardParameters(MainContext& ctx, BoardRequests& board, ConfigDialogPort& dialog) {
    ConfigDialogValues values = ConfigValuesFrom(ctx.state.settings, ctx.state.NetParam);
    if (!dialog.Run(values)) {
        return false;
    }
    CopyWriterSettings(values, ctx.state.settings);

    BoardNetworkParams& net = ctx.state.NetParam;
    ParameterWrites writes(ctx.log, board);
    // A failed credentials write is not hidden by a good block write after it.
    bool result = true;
    if (CredentialsChanged(values, net)) {
        net.SSID = values.ssid;
        net.Password = values.password;
        result = writes.WriteWifiCredentials(net.SSID, net.Password, kParameterWriteTimeoutMs);
    }
    if (TcpIpChanged(values, net)) {
        TakeBackTcpIp(values, net);
        RefreshLinkSettings(net, ctx.state.settings);
        result = writes.WriteTcpIpParameters(kParameterWriteTimeoutMs, net) && result;
    }
    ctx.log.WriteLog(result ? QStringLiteral("OK: 設定") : QStringLiteral("NG: 設定"),
                     LogLine::Diagnostic);
    return result;
}

}  // namespace qvb

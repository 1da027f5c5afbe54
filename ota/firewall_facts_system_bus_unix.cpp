// A minimal D-Bus client for one question to the bus itself: EXTERNAL
// authentication, Hello, then org.freedesktop.DBus.NameHasOwner. Every read
// and write waits at most until one deadline, and the socket is the only
// thing it holds.

#include <poll.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

#include <QByteArrayList>

#include <cerrno>
#include <chrono>
#include <cstddef>
#include <cstring>

#include "ota/firewall_facts_system_bus.h"

namespace qvb {

namespace {

using Clock = std::chrono::steady_clock;

constexpr char kDefaultSystemBusAddress[] = "unix:path=/var/run/dbus/system_bus_socket";
constexpr char kBusName[] = "org.freedesktop.DBus";
constexpr char kBusPath[] = "/org/freedesktop/DBus";

// The message's fixed part: byte order, type, flags, version, body length,
// serial and the header fields' length.
constexpr qsizetype kFixedHeaderBytes = 16;
// More than the short answers asked for can be: what claims to be larger is
// not a bus speaking D-Bus.
constexpr uint32_t kLargestMessageBytes = 64 * 1024;
constexpr qsizetype kLongestAuthLine = 512;
constexpr size_t kReceiveChunk = 4096;

enum MessageType : uint8_t { kMethodCall = 1, kMethodReturn = 2 };
enum HeaderField : uint8_t {
    kFieldPath = 1,
    kFieldInterface = 2,
    kFieldMember = 3,
    kFieldReplySerial = 5,
    kFieldDestination = 6,
    kFieldSignature = 8,
};
constexpr uint32_t kHelloSerial = 1;
constexpr uint32_t kQuestionSerial = 2;

// Owns the socket; every transfer gives up at the deadline.
class BusSocket {
public:
    explicit BusSocket(Clock::time_point deadline) : deadline_(deadline) {}
    ~BusSocket() {
        if (fd_ >= 0) {
            close(fd_);
        }
    }
    BusSocket(const BusSocket&) = delete;
    BusSocket& operator=(const BusSocket&) = delete;

    bool Connect(const QByteArray& socketPath) {
        sockaddr_un address{};
        address.sun_family = AF_UNIX;
        if (socketPath.isEmpty() ||
            static_cast<size_t>(socketPath.size()) >= sizeof address.sun_path) {
            return false;
        }
        std::memcpy(address.sun_path, socketPath.constData(),
                    static_cast<size_t>(socketPath.size()));
        const bool abstract = socketPath.front() == '\0';
        const auto length =
            static_cast<socklen_t>(offsetof(sockaddr_un, sun_path) +
                                   static_cast<size_t>(socketPath.size()) + (abstract ? 0 : 1));
        fd_ = socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0);
        // A bus whose queue of connections is full refuses at once rather than
        // being waited for.
        return fd_ >= 0 && connect(fd_, reinterpret_cast<sockaddr*>(&address), length) == 0;
    }

    bool Send(const QByteArray& bytes) {
        qsizetype sent = 0;
        while (sent < bytes.size()) {
            if (!WaitFor(POLLOUT)) {
                return false;
            }
            const ssize_t n = send(fd_, bytes.constData() + sent,
                                   static_cast<size_t>(bytes.size() - sent), MSG_NOSIGNAL);
            if (n > 0) {
                sent += n;
            } else if (n == 0 || !Transient()) {
                return false;
            }
        }
        return true;
    }

    // Appends what has arrived; false at the deadline, at an error or when
    // the bus has closed the connection.
    bool Receive(QByteArray& buffer) {
        if (!WaitFor(POLLIN)) {
            return false;
        }
        char chunk[kReceiveChunk];
        const ssize_t n = recv(fd_, chunk, sizeof chunk, 0);
        if (n > 0) {
            buffer.append(chunk, n);
            return true;
        }
        return n < 0 && Transient();
    }

private:
    static bool Transient() { return errno == EAGAIN || errno == EWOULDBLOCK || errno == EINTR; }

    bool WaitFor(short events) {
        for (;;) {
            const auto left =
                std::chrono::ceil<std::chrono::milliseconds>(deadline_ - Clock::now()).count();
            if (left <= 0) {
                return false;
            }
            pollfd watched{fd_, events, 0};
            const int ready = poll(&watched, 1, static_cast<int>(left));
            if (ready > 0) {
                // An error or hang-up is for the transfer to find out.
                return true;
            }
            if (ready == 0 || errno != EINTR) {
                return false;
            }
        }
    }

    Clock::time_point deadline_;
    int fd_ = -1;
};

// Writes the little-endian marshalling, aligned from the message's start.
class MessageWriter {
public:
    void Align(qsizetype boundary) {
        while (bytes_.size() % boundary != 0) {
            bytes_.append('\0');
        }
    }
    void Byte(uint8_t value) { bytes_.append(static_cast<char>(value)); }
    void Uint32(uint32_t value) {
        Align(4);
        for (int shift = 0; shift < 32; shift += 8) {
            Byte(static_cast<uint8_t>(value >> shift));
        }
    }
    void String(const QByteArray& text) {
        Uint32(static_cast<uint32_t>(text.size()));
        bytes_.append(text).append('\0');
    }
    void Signature(const QByteArray& types) {
        Byte(static_cast<uint8_t>(types.size()));
        bytes_.append(types).append('\0');
    }
    void Field(HeaderField code, char type, const QByteArray& value) {
        Align(8);
        Byte(code);
        Signature(QByteArray(1, type));
        if (type == 'g') {
            Signature(value);
        } else {
            String(value);
        }
    }
    void PatchUint32(qsizetype at, uint32_t value) {
        for (int i = 0; i < 4; ++i) {
            bytes_[at + i] = static_cast<char>(value >> (8 * i));
        }
    }
    const QByteArray& Bytes() const { return bytes_; }

private:
    QByteArray bytes_;
};

// A call to the bus itself with string arguments.
QByteArray BusMethodCall(uint32_t serial, const QByteArray& member,
                         const QByteArrayList& arguments) {
    MessageWriter body;
    for (const QByteArray& argument : arguments) {
        body.String(argument);
    }
    MessageWriter message;
    message.Byte('l');
    message.Byte(kMethodCall);
    message.Byte(0);
    message.Byte(1);
    message.Uint32(static_cast<uint32_t>(body.Bytes().size()));
    message.Uint32(serial);
    message.Uint32(0);  // the fields' length, known once they are written
    message.Field(kFieldPath, 'o', kBusPath);
    message.Field(kFieldDestination, 's', kBusName);
    message.Field(kFieldInterface, 's', kBusName);
    message.Field(kFieldMember, 's', member);
    if (!arguments.isEmpty()) {
        message.Field(kFieldSignature, 'g', QByteArray(arguments.size(), 's'));
    }
    message.PatchUint32(kFixedHeaderBytes - 4,
                        static_cast<uint32_t>(message.Bytes().size() - kFixedHeaderBytes));
    message.Align(8);
    return message.Bytes() + body.Bytes();
}

qsizetype AlignedTo(qsizetype at, qsizetype boundary) {
    return (at + boundary - 1) / boundary * boundary;
}

uint32_t Uint32At(const QByteArray& bytes, qsizetype at, bool bigEndian) {
    uint32_t value = 0;
    for (int i = 0; i < 4; ++i) {
        const auto byte = static_cast<uint8_t>(bytes[at + (bigEndian ? i : 3 - i)]);
        value = value << 8 | byte;
    }
    return value;
}

// The parts of a message the answer is told by.
struct BusMessage {
    uint8_t type = 0;
    uint32_t replySerial = 0;
    QByteArray body;
    bool bigEndian = false;
};

enum class TakeResult { Incomplete, Malformed, Taken };

// The reply serial among the header fields in [at, end); false when the
// fields cannot be read.
bool ReadReplySerial(const QByteArray& bytes, qsizetype at, qsizetype end, BusMessage& message) {
    while (at < end) {
        at = AlignedTo(at, 8);
        // Every field of the standard header has a one-letter signature.
        if (at + 4 > end || bytes[at + 1] != 1 || bytes[at + 3] != '\0') {
            return false;
        }
        const auto code = static_cast<uint8_t>(bytes[at]);
        const char type = bytes[at + 2];
        at += 4;
        if (type == 'g') {
            if (at + 1 > end) {
                return false;
            }
            at += 2 + static_cast<uint8_t>(bytes[at]);
        } else if (type == 'u' || type == 's' || type == 'o') {
            at = AlignedTo(at, 4);
            if (at + 4 > end) {
                return false;
            }
            const uint32_t value = Uint32At(bytes, at, message.bigEndian);
            if (type == 'u' && code == kFieldReplySerial) {
                message.replySerial = value;
            }
            at += type == 'u' ? 4 : 4 + static_cast<qsizetype>(value) + 1;
        } else {
            return false;
        }
    }
    return at == end;
}

// Takes the first whole message off the front of buffer.
TakeResult TakeMessage(QByteArray& buffer, BusMessage& message) {
    if (buffer.size() < kFixedHeaderBytes) {
        return TakeResult::Incomplete;
    }
    message = {};
    if (buffer[0] != 'l' && buffer[0] != 'B') {
        return TakeResult::Malformed;
    }
    message.bigEndian = buffer[0] == 'B';
    message.type = static_cast<uint8_t>(buffer[1]);
    const uint32_t bodyBytes = Uint32At(buffer, 4, message.bigEndian);
    const uint32_t fieldBytes = Uint32At(buffer, 12, message.bigEndian);
    if (bodyBytes > kLargestMessageBytes || fieldBytes > kLargestMessageBytes) {
        return TakeResult::Malformed;
    }
    const qsizetype fieldsEnd = kFixedHeaderBytes + fieldBytes;
    const qsizetype bodyStart = AlignedTo(fieldsEnd, 8);
    const qsizetype total = bodyStart + bodyBytes;
    if (buffer.size() < total) {
        return TakeResult::Incomplete;
    }
    if (!ReadReplySerial(buffer, kFixedHeaderBytes, fieldsEnd, message)) {
        return TakeResult::Malformed;
    }
    message.body = buffer.mid(bodyStart, bodyBytes);
    buffer.remove(0, total);
    return TakeResult::Taken;
}

// EXTERNAL: the bus knows this process's user from the socket itself. What
// follows the bus's line stays in received.
bool Authenticate(BusSocket& bus, QByteArray& received) {
    const QByteArray user = QByteArray::number(geteuid()).toHex();
    if (!bus.Send(QByteArray(1, '\0') + "AUTH EXTERNAL " + user + "\r\n")) {
        return false;
    }
    qsizetype lineEnd = -1;
    while ((lineEnd = received.indexOf("\r\n")) < 0) {
        if (received.size() > kLongestAuthLine || !bus.Receive(received)) {
            return false;
        }
    }
    const bool accepted = received.startsWith("OK ");
    received.remove(0, lineEnd + 2);
    return accepted;
}

// The answer to the question sent with kQuestionSerial: a boolean.
Known AwaitAnswer(BusSocket& bus, QByteArray& buffer) {
    BusMessage message;
    for (;;) {
        switch (TakeMessage(buffer, message)) {
            case TakeResult::Malformed:
                return Known::Unknown;
            case TakeResult::Incomplete:
                if (!bus.Receive(buffer)) {
                    return Known::Unknown;
                }
                break;
            case TakeResult::Taken:
                if (message.replySerial != kQuestionSerial) {
                    break;  // Hello's reply, the NameAcquired signal
                }
                if (message.type != kMethodReturn || message.body.size() < 4) {
                    return Known::Unknown;
                }
                return Uint32At(message.body, 0, message.bigEndian) != 0 ? Known::Yes : Known::No;
        }
    }
}

}  // namespace

QByteArray UnixSocketOfBusAddress(const QByteArray& address) {
    for (const QByteArray& entry : address.split(';')) {
        if (!entry.startsWith("unix:")) {
            continue;
        }
        for (const QByteArray& pair : entry.mid(5).split(',')) {
            const qsizetype equals = pair.indexOf('=');
            const QByteArray key = pair.left(equals);
            const QByteArray value = QByteArray::fromPercentEncoding(pair.mid(equals + 1));
            if (equals > 0 && key == "path" && !value.isEmpty()) {
                return value;
            }
            if (equals > 0 && key == "abstract" && !value.isEmpty()) {
                return QByteArray(1, '\0') + value;
            }
        }
    }
    return {};
}

Known SystemBusNameHasOwner(const QString& busName, int budgetMs) {
    QByteArray address = qgetenv("DBUS_SYSTEM_BUS_ADDRESS");
    if (address.isEmpty()) {
        address = kDefaultSystemBusAddress;
    }
    BusSocket bus(Clock::now() + std::chrono::milliseconds(budgetMs));
    QByteArray received;
    if (!bus.Connect(UnixSocketOfBusAddress(address)) || !Authenticate(bus, received) ||
        !bus.Send("BEGIN\r\n" + BusMethodCall(kHelloSerial, "Hello", {}) +
                  BusMethodCall(kQuestionSerial, "NameHasOwner", {busName.toUtf8()}))) {
        return Known::Unknown;
    }
    return AwaitAnswer(bus, received);
}

}  // namespace qvb

// The system bus as the network check asks it, against buses of our own on
// sockets in a temporary folder: one that never answers, ones that answer
// wrongly, and a real dbus-daemon where one is installed.
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

#include <QElapsedTimer>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <cstring>
#include <ostream>
#include <string>
#include <thread>

#include "ota/firewall_facts_system_bus.h"
#include "ota/network_facts.h"

namespace qvb {
namespace {

constexpr int kBudgetMs = 150;
constexpr int kLongBudgetMs = 5000;
// The budget and what a busy machine adds to it; the hang this guards
// against lasted a minute and more.
constexpr qint64 kAtMostMs = 1000;

// Points the system bus somewhere else for one test.
class SystemBusAddress {
public:
    explicit SystemBusAddress(const QByteArray& address)
        : saved_(qgetenv(kName)), wasSet_(qEnvironmentVariableIsSet(kName)) {
        qputenv(kName, address);
    }
    ~SystemBusAddress() {
        if (wasSet_) {
            qputenv(kName, saved_);
        } else {
            qunsetenv(kName);
        }
    }
    SystemBusAddress(const SystemBusAddress&) = delete;
    SystemBusAddress& operator=(const SystemBusAddress&) = delete;

private:
    static constexpr char kName[] = "DBUS_SYSTEM_BUS_ADDRESS";
    QByteArray saved_;
    bool wasSet_;
};

// A listening socket whose one connection, once the client has said its
// first line, gets the scripted bytes and is then held open until the end.
class ScriptedBus {
public:
    explicit ScriptedBus(const QByteArray& reply) : path_(dir_.filePath("bus").toUtf8()) {
        listener_ = socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
        sockaddr_un address{};
        address.sun_family = AF_UNIX;
        std::memcpy(address.sun_path, path_.constData(), static_cast<size_t>(path_.size()));
        if (bind(listener_, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0 ||
            listen(listener_, 4) != 0) {
            ADD_FAILURE() << "no listening socket at " << path_.toStdString();
        }
        if (!reply.isNull()) {
            server_ = std::thread([this, reply] { Serve(reply); });
        }
    }
    ~ScriptedBus() {
        done_ = true;
        shutdown(listener_, SHUT_RDWR);
        if (server_.joinable()) {
            server_.join();
        }
        close(listener_);
    }
    ScriptedBus(const ScriptedBus&) = delete;
    ScriptedBus& operator=(const ScriptedBus&) = delete;

    QByteArray Address() const { return "unix:path=" + path_; }

private:
    void Serve(const QByteArray& reply) {
        const int peer = accept(listener_, nullptr, nullptr);
        if (peer < 0) {
            return;
        }
        QByteArray heard;
        char chunk[256];
        while (!heard.contains("\r\n")) {
            const ssize_t n = recv(peer, chunk, sizeof chunk, 0);
            if (n <= 0) {
                break;
            }
            heard.append(chunk, n);
        }
        if (send(peer, reply.constData(), static_cast<size_t>(reply.size()), MSG_NOSIGNAL) < 0) {
            ADD_FAILURE() << "the scripted reply was not sent";
        }
        while (!done_) {
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
        }
        close(peer);
    }

    QTemporaryDir dir_;
    QByteArray path_;
    int listener_ = -1;
    std::atomic<bool> done_{false};
    std::thread server_;
};

struct BusRow {
    const char* name;
    QByteArray reply;  // null: the connection is never even accepted
    // A bus that answered wrongly is given up at once, however long the
    // budget; a silent one takes the budget.
    int budgetMs;
};

void PrintTo(const BusRow& r, std::ostream* os) {
    *os << r.name;
}

class UnansweringBusTest : public ::testing::TestWithParam<BusRow> {};

TEST_P(UnansweringBusTest, IsUnknownWithinTheBudget) {
    ScriptedBus bus(GetParam().reply);
    const SystemBusAddress pointed(bus.Address());
    QElapsedTimer timer;
    timer.start();
    EXPECT_EQ(SystemBusNameHasOwner("org.fedoraproject.FirewallD1", GetParam().budgetMs),
              Known::Unknown);
    EXPECT_LT(timer.elapsed(), kAtMostMs);
}

// clang-format off
INSTANTIATE_TEST_SUITE_P(Buses, UnansweringBusTest, ::testing::Values(
    BusRow{"NeverAccepts", QByteArray(), kBudgetMs},
    BusRow{"AcceptsAndStaysSilent", QByteArray(""), kBudgetMs},
    BusRow{"AuthenticatesThenStaysSilent", "OK 0123456789abcdef0123456789abcdef\r\n", kBudgetMs},
    BusRow{"RejectsTheUser", "REJECTED EXTERNAL\r\n", kLongBudgetMs},
    BusRow{"AnswersWithNoMessage", "OK 0123456789abcdef0123456789abcdef\r\nnot a message at all", kLongBudgetMs},
    // A header claiming a body of 4 GB.
    BusRow{"AnswersWithAHugeMessage", QByteArray("OK 01\r\nl\x02\x01\x01\xff\xff\xff\xff"
                                                 "\x01\0\0\0\0\0\0\0", 23), kLongBudgetMs}),
    [](const ::testing::TestParamInfo<BusRow>& info) { return std::string(info.param.name); });
// clang-format on

// The check's whole reading, as the write runs it, against a bus that accepts
// and never answers: it ends on its own, and firewalld is not claimed.
TEST(NetworkFactsOnAHungBus, ReadingEndsWithinAboutASecond) {
    ScriptedBus bus(QByteArray(""));
    const SystemBusAddress pointed(bus.Address());
    NetworkFactsInbox inbox;
    QElapsedTimer timer;
    timer.start();
    GatherNetworkFacts({0x7F000001, 0, QStringLiteral("espota"), {}, {}}, inbox);
    EXPECT_LT(timer.elapsed(), kAtMostMs);
    EXPECT_TRUE(inbox.Complete());
    EXPECT_FALSE(inbox.Snapshot().facts.firewall.running.contains("firewalld"));
}

// A real bus answers the question both ways.
TEST(SystemBusTest, RealBusTellsAnOwnedNameFromAnUnownedOne) {
    const QString daemon = QStandardPaths::findExecutable("dbus-daemon");
    if (daemon.isEmpty()) {
        GTEST_SKIP() << "no dbus-daemon on this system";
    }
    QTemporaryDir dir;
    const QByteArray address = "unix:path=" + dir.filePath("bus").toUtf8();
    QProcess busProcess;
    busProcess.start(daemon, {"--session", "--nofork", "--print-address",
                              "--address=" + QString::fromUtf8(address)});
    ASSERT_TRUE(busProcess.waitForStarted(5000));
    // It prints its address once it listens.
    ASSERT_TRUE(busProcess.waitForReadyRead(5000))
        << busProcess.readAllStandardError().toStdString();
    const SystemBusAddress pointed(address);
    constexpr int kRealBusBudgetMs = 5000;
    EXPECT_EQ(SystemBusNameHasOwner("org.freedesktop.DBus", kRealBusBudgetMs), Known::Yes);
    EXPECT_EQ(SystemBusNameHasOwner("org.fedoraproject.FirewallD1", kRealBusBudgetMs), Known::No);
    busProcess.terminate();
    busProcess.waitForFinished(5000);
}

struct AddressRow {
    const char* name;
    QByteArray address;
    QByteArray socket;
};

void PrintTo(const AddressRow& r, std::ostream* os) {
    *os << r.name;
}

class BusAddressTest : public ::testing::TestWithParam<AddressRow> {};

TEST_P(BusAddressTest, FindsTheUnixSocket) {
    EXPECT_EQ(UnixSocketOfBusAddress(GetParam().address), GetParam().socket);
}

// clang-format off
INSTANTIATE_TEST_SUITE_P(Addresses, BusAddressTest, ::testing::Values(
    AddressRow{"Standard", "unix:path=/var/run/dbus/system_bus_socket", "/var/run/dbus/system_bus_socket"},
    AddressRow{"Escaped", "unix:path=/tmp/a%20b,guid=1", "/tmp/a b"},
    AddressRow{"Abstract", "unix:abstract=/tmp/dbus-x", QByteArray("\0/tmp/dbus-x", 12)},
    AddressRow{"UnixAfterAnother", "tcp:host=127.0.0.1,port=1;unix:path=/run/bus", "/run/bus"},
    AddressRow{"NoUnixSocket", "tcp:host=127.0.0.1,port=1", QByteArray()},
    AddressRow{"EmptyPath", "unix:path=", QByteArray()},
    AddressRow{"Nothing", QByteArray(), QByteArray()}),
    [](const ::testing::TestParamInfo<AddressRow>& info) { return std::string(info.param.name); });
// clang-format on

}  // namespace
}  // namespace qvb

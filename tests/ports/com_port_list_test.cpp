/*
 * Checks how ports reported by a source become the sorted list offered to the user. A fake source
 * holds the reported ports, EnumPorts() reads them into a ComPortList, and the tests read the
 * result back through Count() and Item(). The comparison of two names and the text of an entry are
 * also checked on their own.
 */
#include "ports/com_port_list.h"

#include <gtest/gtest.h>

#include <QStringList>

#include "tests/ports/fake_port_source.h"
#include "tests/support/row_name.h"

namespace qvb {
namespace {

QStringList Names(const ComPortList& ports) {
    QStringList names;
    for (int i = 0; i < ports.Count(); ++i) {
        names << ports.Item(i).portName;
    }
    return names;
}

// EnumPorts() is what reads the source; changes made to the source afterwards are not in the
// returned list.
ComPortList EnumeratedFrom(const fakes::FakePortSource& source) {
    ComPortList ports(source);
    ports.EnumPorts();
    return ports;
}

struct OrderCase {
    QStringList listed;
    QStringList sorted;
};

void PrintTo(const OrderCase& c, std::ostream* os) {
    *os << c.listed.join(',').toStdString();
}

class PortOrderTest : public ::testing::TestWithParam<OrderCase> {};

TEST_P(PortOrderTest, SortsByNumberUpToTwoDigitsAndAsTextBeyond) {
    fakes::FakePortSource source;
    for (const QString& name : GetParam().listed) {
        // The description is the same for every port, so only the names can decide the order.
        source.ports.push_back({name, QStringLiteral("dev")});
    }
    EXPECT_EQ(Names(EnumeratedFrom(source)), GetParam().sorted);
}

// COM10 follows COM3 although it comes first as text, and com5 follows COM4 because case is
// ignored. Names keep the spelling in which they were reported.
INSTANTIATE_TEST_SUITE_P(
    Ports, PortOrderTest,
    ::testing::Values(
        OrderCase{{"COM10", "COM3", "COM2"}, {"COM2", "COM3", "COM10"}},
        OrderCase{{"com5", "COM4"}, {"COM4", "com5"}},
        // Three digits compare as text among the two-digit names.
        OrderCase{{"COM12", "COM100", "COM11", "COM2"}, {"COM2", "COM100", "COM11", "COM12"}},
        OrderCase{{"COM9", "COM1", "COM10"}, {"COM1", "COM9", "COM10"}},
        OrderCase{{"ttyUSB1", "ttyACM0", "/dev/pts/4"}, {"/dev/pts/4", "ttyACM0", "ttyUSB1"}}),
    qvb::test::PrintedRowName());

struct CompareCase {
    const char* a;
    const char* b;
    int sign;
};

void PrintTo(const CompareCase& c, std::ostream* os) {
    *os << c.a << "_vs_" << c.b;
}

class ComparePortNamesTest : public ::testing::TestWithParam<CompareCase> {};

TEST_P(ComparePortNamesTest, GivesTheOrderOfTwoNames) {
    const auto& c = GetParam();
    const int result = ComparePortNames({c.a, {}}, {c.b, {}});
    // Reduces the result to -1, 0 or 1, so the size of a non-zero result is left open: -5 gives 0
    // - 1 = -1.
    EXPECT_EQ((result > 0) - (result < 0), c.sign) << c.a << " vs " << c.b;
}

// COM1 and COM10 are compared both ways round to show that the sign flips. Different spellings can
// be equal: COM1 and COM01 have the same number, com5 and COM5 differ only in case.
INSTANTIATE_TEST_SUITE_P(
    Names, ComparePortNamesTest,
    ::testing::Values(CompareCase{"COM1", "COM10", -1}, CompareCase{"COM10", "COM1", 1},
                      CompareCase{"com5", "COM5", 0}, CompareCase{"COM5", "com4", 1},
                      CompareCase{"COM1", "COM01", 0}, CompareCase{"COM100", "COM11", -1},
                      CompareCase{"COM", "COM1", -1}, CompareCase{"", "", 0}),
    qvb::test::PrintedRowName());

TEST(EnumPorts, NoPortLeavesTheListEmpty) {
    fakes::FakePortSource none;
    EXPECT_EQ(EnumeratedFrom(none).Count(), 0);
}

TEST(EnumPorts, KeepsDescriptionsAndSkipsDevicesWithoutAPortName) {
    fakes::FakePortSource source;
    // Three devices are reported and two remain: an empty name drops the device, an empty
    // description does not.
    source.ports = {{"COM7", "USB Serial Device"}, {"", "Bluetooth link"}, {"COM3", ""}};
    const ComPortList ports = EnumeratedFrom(source);
    ASSERT_EQ(ports.Count(), 2);
    EXPECT_EQ(ports.Item(0).portName, "COM3");
    EXPECT_EQ(ports.Item(0).deviceDescription, "");
    EXPECT_EQ(ports.Item(1).deviceDescription, "USB Serial Device");
}

TEST(PortEntryText, IsTheNameWithTheDescriptionInParentheses) {
    EXPECT_EQ(PortEntryText({"COM3", "USB Serial Device"}), "COM3(USB Serial Device)");
    // The parentheses stay even when there is no description.
    EXPECT_EQ(PortEntryText({"COM4", ""}), "COM4()");
}

}  // namespace
}  // namespace qvb

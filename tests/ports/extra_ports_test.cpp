/*
 * Checks that PlatformExtraPorts lists the existing paths named in QVB_EXTRA_PORTS, and that
 * SystemPortSource includes them among its ports.
 */
#include <gtest/gtest.h>

#include <QFile>
#include <QTemporaryDir>

#include "ports/port_source.h"

namespace qvb {
namespace {

class ExtraPortsTest : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(dir_.isValid());
        present_ = dir_.filePath("pts-sim");
        // Opening for writing creates the file; a plain empty file is enough to count as present.
        QFile file(present_);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    }
    // The variable belongs to the whole process, so a value left set would reach later tests.
    void TearDown() override { qunsetenv("QVB_EXTRA_PORTS"); }

    QTemporaryDir dir_;
    QString present_;
};

TEST_F(ExtraPortsTest, ListsThePresentPathsNamedInTheEnvironment) {
    const QString gone = dir_.filePath("gone");
    // The colons yield three empty entries, and "gone" does not exist, so one path of five
    // remains.
    qputenv("QVB_EXTRA_PORTS", (":" + present_ + "::" + gone + ":").toUtf8());
    const std::vector<PortInfo> extra = PlatformExtraPorts();
    ASSERT_EQ(extra.size(), 1u);
    EXPECT_EQ(extra[0].portName, present_);
    EXPECT_EQ(extra[0].description, "");
}

TEST_F(ExtraPortsTest, JoinTheSystemsPorts) {
    qputenv("QVB_EXTRA_PORTS", present_.toUtf8());
    const std::vector<PortInfo> ports = SystemPortSource().ListPorts();
    EXPECT_TRUE(std::any_of(ports.begin(), ports.end(),
                            [&](const PortInfo& p) { return p.portName == present_; }));
}

TEST_F(ExtraPortsTest, NoneWithoutTheVariable) {
    qunsetenv("QVB_EXTRA_PORTS");
    EXPECT_TRUE(PlatformExtraPorts().empty());
}

}  // namespace
}  // namespace qvb

/*
 * Checks the byte limit of a credential at its edge, with one-byte and with multi-byte characters.
 */
#include "board/credential_limit.h"

#include <QStringEncoder>

#include <gtest/gtest.h>

namespace qvb {
namespace {

TEST(FitsInParameterFrame, AllowsAtMost247BytesInTheSystemCodePage) {
    EXPECT_TRUE(FitsInParameterFrame(QString()));
    EXPECT_TRUE(FitsInParameterFrame(QString(247, u'a')));
    EXPECT_FALSE(FitsInParameterFrame(QString(248, u'a')));
}

TEST(FitsInParameterFrame, CountsBytesNotCharacters) {
    const QString kana = QStringLiteral("あ");
    QStringEncoder toSystem(QStringEncoder::System);
    const qsizetype perChar = QByteArray(toSystem.encode(kana)).size();
    // With a single byte per character this test would add nothing to the one above.
    ASSERT_GT(perChar, 1);
    // Rounds down: at 3 bytes each, 82 characters take 246 bytes and 83 take 249.
    const qsizetype fitting = kMaxCredentialBytes / perChar;
    EXPECT_EQ(SystemCodePageLength(kana.repeated(fitting)), fitting * perChar);
    EXPECT_TRUE(FitsInParameterFrame(kana.repeated(fitting)));
    EXPECT_FALSE(FitsInParameterFrame(kana.repeated(fitting + 1)));
}

}  // namespace
}  // namespace qvb

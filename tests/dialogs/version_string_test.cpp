/*
 * Checks the mapping from index to version key and the text ReadVersionString returns for an
 * index.
 */
#include "dialogs/version_string.h"

#include <gtest/gtest.h>

namespace qvb {
namespace {

TEST(VersionKeyName, MapsEachIndexToItsKey) {
    // Index 6 has ProductVersion as its own key; 8, -1 and 1000 are out of range and fall back to
    // the same one.
    const std::pair<int, const char*> cases[] = {
        {0, "CompanyName"},     {1, "FileDescription"},   {2, "FileVersion"},
        {3, "InternalName"},    {4, "LegalCopyright"},    {5, "OriginalFilename"},
        {6, "ProductVersion"},  {7, "ProductName"},       {8, "ProductVersion"},
        {-1, "ProductVersion"}, {1000, "ProductVersion"},
    };
    for (const auto& [index, key] : cases) {
        SCOPED_TRACE(index);
        EXPECT_EQ(VersionKeyName(index), QString::fromLatin1(key));
    }
}

TEST(ReadVersionString, VersionsComeFromTheProjectVersion) {
    EXPECT_EQ(ReadVersionString(2), QStringLiteral(QVB_TEST_PROJECT_VERSION));
    EXPECT_EQ(ReadVersionString(6), QStringLiteral(QVB_TEST_PROJECT_VERSION));
}

TEST(ReadVersionString, EveryKeyHasAText) {
    // Stops at 7, the last index with a key of its own.
    for (int index = 0; index <= 7; ++index) {
        SCOPED_TRACE(index);
        EXPECT_FALSE(ReadVersionString(index).isEmpty());
    }
}

}  // namespace
}  // namespace qvb

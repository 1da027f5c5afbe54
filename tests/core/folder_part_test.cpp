/*
 * Checks FolderPart on plain strings, with no file system involved.
 */
#include "core/folder_part.h"

#include <gtest/gtest.h>

namespace qvb {
namespace {

TEST(FolderPart, DropsTheLastComponentButKeepsARoot) {
    // After a trailing slash the last component is empty, so only the slash goes. Roots keep
    // theirs, and a bare file name has no folder.
    const std::pair<const char*, const char*> cases[] = {
        {"/opt/tools/espota.exe", "/opt/tools"},
        {"/opt/tools/", "/opt/tools"},
        {"/espota.exe", "/"},
        {"C:/tools/esptool.exe", "C:/tools"},
        {"C:/esptool.exe", "C:/"},
        {"//server/share/espota.exe", "//server/share"},
        {"espota.exe", ""},
        {"", ""},
    };
    for (const auto& [path, folder] : cases) {
        SCOPED_TRACE(path);
        EXPECT_EQ(FolderPart(QString::fromUtf8(path)), QString::fromUtf8(folder));
    }
}

}  // namespace
}  // namespace qvb

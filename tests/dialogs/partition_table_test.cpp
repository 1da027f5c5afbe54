#include "dialogs/partition_table.h"
#include "dialogs/field_splitter.h"

#include <gtest/gtest.h>

#include <optional>

namespace qvb {
namespace {

struct SplitCase {
    const char* line;
    QStringList fields;
};

TEST(SplitDelimitedFields, SplitsLikeThePartitionTableReaderNeeds) {
    const SplitCase cases[] = {
        {"a,b,c", {"a", "b", "c"}},
        {"a b \t c", {"a", "b", "c"}},
        {"  a ,  b  ", {"a", "b"}},
        {"a,,b", {"a", "", "b"}},
        {",a", {"", "a"}},
        {"a,", {"a", ""}},
        {"a , ", {"a"}},
        {"", {}},
        {" \t ", {}},
        {"\"x, y\",z", {"x, y", "z"}},
        {"\"say \"\"hi\"\"\"", {"say \"hi\""}},
        {"\"open, end", {"open, end"}},
        {"\"ab\"cd", {"ab", "cd"}},
        {"# Name, Type, SubType", {"#", "Name", "Type", "SubType"}},
        {"#spiffs,data", {"#spiffs", "data"}},
        {"名前,データ", {"名前", "データ"}},
    };
    for (const SplitCase& c : cases) {
        SCOPED_TRACE(c.line);
        EXPECT_EQ(SplitDelimitedFields(QString::fromUtf8(c.line)), c.fields);
    }
}

struct NumberCase {
    const char* field;
    uint32_t value;
};

TEST(ParsePartitionNumber, ReadsDecimalAndPrefixedHexElseZero) {
    const NumberCase cases[] = {
        {"0x8000", 0x8000},
        {"0X1a0000", 0x1A0000},
        {"$290000", 0x290000},
        {"32768", 32768},
        {"0xFFFFFFFF", 0xFFFFFFFF},
        {"4294967295", 0xFFFFFFFF},
        {"0x100000000", 0},
        {"4294967296", 0},
        {"1M", 0},
        {"0x10K", 0},
        {"", 0},
        {"0x", 0},
        {"$", 0},
        {"-1", 0},
        {"+5", 0},
        {"0x0x10", 0},
        {"0xg", 0},
        {"１２", 0},
        {"spiffs", 0},
    };
    for (const NumberCase& c : cases) {
        SCOPED_TRACE(c.field);
        EXPECT_EQ(ParsePartitionNumber(QString::fromUtf8(c.field)), c.value);
    }
}

struct TableCase {
    const char* name;
    QStringList lines;
    std::optional<uint32_t> offset;
};

const QString kHeader = QStringLiteral("# Name,   Type, SubType, Offset,  Size, Flags");

TEST(FindSpiffsOffset, TakesTheFourthFieldOfTheLastSpiffsLine) {
    const TableCase cases[] = {
        {"default table",
         {kHeader, "nvs,      data, nvs,     0x9000,  0x5000,",
          "otadata,  data, ota,     0xe000,  0x2000,",
          "app0,     app,  ota_0,   0x10000, 0x140000,",
          "app1,     app,  ota_1,   0x150000,0x140000,",
          "spiffs,   data, spiffs,  0x290000,0x170000,"},
         0x290000},
        {"line ended by a comma", {"spiffs, data, spiffs, 0x8000, 0x10000,"}, 0x8000},
        {"subtype in capitals", {"storage, data, SPIFFS, 0x9000, 0x1000"}, 0x9000},
        {"# directly before the name", {"#spiffs, data, spiffs, 0x7000, 0x1000"}, 0x7000},
        {"# and a space before the name", {"# spiffs, data, spiffs, 0x7000, 0x1000"}, std::nullopt},
        {"offset with a size suffix", {"spiffs, data, spiffs, 1M, 1M"}, 0},
        {"only four fields", {"spiffs, data, spiffs, 0x8000"}, std::nullopt},
        {"quoted fields", {"\"spiffs\",\"data\",\"spiffs\",\"$3000\",\"0x1000\""}, 0x3000},
        {"decimal offset", {"spiffs data spiffs 2097152 65536"}, 2097152},
        {"last match wins",
         {"spiffs, data, spiffs, 0x8000, 0x1000", "nvs, data, nvs, 0x9000, 0x5000",
          "spiffs2, data, spiffs, 0xA000, 0x1000"},
         0xA000},
        {"a later unparsable match still wins",
         {"spiffs, data, spiffs, 0x8000, 0x1000", "spiffs, data, spiffs, auto, 0x1000"},
         0},
        {"no spiffs line", {kHeader, "nvs, data, nvs, 0x9000, 0x5000"}, std::nullopt},
        {"empty file", {}, std::nullopt},
    };
    for (const TableCase& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(FindSpiffsOffset(c.lines), c.offset);
    }
}

}  // namespace
}  // namespace qvb

/*
 * Maps the error codes of a NACK to fixed log texts. NackText is the entry point: two of its codes
 * stand for errors reported by the tag, and for those the detail byte is looked up in the table of
 * the matching tag standard. The functions keep no state, and each has a default text, so an
 * unknown code still yields something to log.
 */
#include "link/response_texts.h"

namespace qvb::link {

namespace {
// These two codes choose the table for the detail byte; with the others, detail is ignored.
constexpr uint8_t kNackIso15693 = 0x05;
constexpr uint8_t kNackEpc = 0x0A;
}  // namespace

// The texts below are the board protocol's established log wording, misspellings
// included: people compare logs against them.
QString NackText(uint8_t code, uint8_t detail) {
    switch (code) {
        case 0x01:
            return QStringLiteral("CRCエラー");
        case 0x02:
            return QStringLiteral("CMD_TIME_OVER受信");
        case 0x03:
            return QStringLiteral("タグデータ受信エラー");
        case 0x04:
            return QStringLiteral("タグからの応答なし");
        case kNackIso15693:
            return Iso15693ErrorText(detail);
        case kNackEpc:
            return EpcErrorText(detail);
        case 0x41:
            return QStringLiteral("データ数エラー");
        case 0x42:
            return QStringLiteral("コマンドのサム値エラー");
        case 0x43:
            return QStringLiteral("コマンドのＩＤ値のエラー");
        case 0x44:
            return QStringLiteral("不正なコマンド");
        case 0x45:
            return QStringLiteral("２度読みエラーー");
        case 0x46:
            return QStringLiteral("PassWordエラー");
        default:
            return QStringLiteral("??? NACK受信");
    }
}

QString Iso15693ErrorText(uint8_t detail) {
    switch (detail) {
        case 0x01:
            return QStringLiteral(
                "The command is not supported, i.e. the request code is not recognised.");
        case 0x02:
            return QStringLiteral(
                "he command is not recognised, for example: a format error occurred.");
        case 0x03:
            return QStringLiteral("The option is not supported.");
        case 0x0F:
            return QStringLiteral("Unknown error.");
        case 0x10:
            return QStringLiteral("The specified block is not available (doesn’t exist).");
        case 0x11:
            return QStringLiteral(
                "The specified block is already -locked and thus cannot be locked again");
        case 0x12:
            return QStringLiteral(
                "The specified block is locked and its content cannot be changed.");
        case 0x13:
            return QStringLiteral("The specified block was not successfully programmed.");
        case 0x14:
            return QStringLiteral("The specified block was not successfully locked.");
        case 0x15:
            return QStringLiteral("The specified block is read-protected.");
        // Reached by each unlisted value, so 0x00 and 0x04 get this text as well as the custom
        // command codes it names.
        default:
            return QStringLiteral("? 'DF' Custom command error codes");
    }
}

QString EpcErrorText(uint8_t detail) {
    switch (detail) {
        // Zero is a listed code in this table, so a caller that passes 0 for an absent detail byte
        // gets "Other error", not the default text.
        case 0x00:
            return QStringLiteral("Other error");
        case 0x03:
            return QStringLiteral("Memory overrun");
        case 0x04:
            return QStringLiteral("Memory locked");
        case 0x0B:
            return QStringLiteral("Insufficient power");
        case 0x0F:
            return QStringLiteral("Non-specific error");
        default:
            return QStringLiteral("??? error");
    }
}

}  // namespace qvb::link

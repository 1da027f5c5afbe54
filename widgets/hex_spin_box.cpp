/*
 * Edits a 32-bit number as hexadecimal text. value_ holds the last accepted number, while the line
 * edit may hold digits still being typed. TakeText brings the two together when editing ends and
 * before a step; until then Value() returns the older number.
 */
#include "widgets/hex_spin_box.h"

#include <QLineEdit>
#include <QStyle>
#include <QStyleOptionSpinBox>

#include <algorithm>
#include <limits>

namespace qvb {

namespace {
constexpr int kMaxDigits = 8;
constexpr uint32_t kMax = std::numeric_limits<uint32_t>::max();

QString ToHex(uint32_t value) {
    return QString::number(value, 16).toUpper();
}

// Takes one to eight digits and no sign, prefix or space, which toUInt alone would let through.
// Eight digits reach FFFFFFFF at most, so the conversion cannot overflow. On failure value is left
// untouched.
bool ParseHex(const QString& text, uint32_t& value) {
    if (text.isEmpty() || text.size() > kMaxDigits) {
        return false;
    }
    for (QChar c : text) {
        const char16_t u = c.unicode();
        const bool hex =
            (u >= u'0' && u <= u'9') || (u >= u'a' && u <= u'f') || (u >= u'A' && u <= u'F');
        if (!hex) {
            return false;
        }
    }
    value = text.toUInt(nullptr, 16);
    return true;
}
}  // namespace

HexSpinBox::HexSpinBox(QWidget* parent) : QAbstractSpinBox(parent) {
    lineEdit()->setText(ToHex(value_));
    connect(this, &QAbstractSpinBox::editingFinished, this, &HexSpinBox::TakeText);
}

void HexSpinBox::SetValue(uint32_t value) {
    value_ = value;
    lineEdit()->setText(ToHex(value_));
}

void HexSpinBox::stepBy(int steps) {
    TakeText();
    // The sum is made in 64 bits so that it can pass either end and be clamped instead of
    // wrapping: 5 stepped by -10 gives 0, not FFFFFFFB.
    SetValue(static_cast<uint32_t>(std::clamp<int64_t>(int64_t{value_} + steps, 0, int64_t{kMax})));
}

QValidator::State HexSpinBox::validate(QString& input, int& /*pos*/) const {
    uint32_t value = 0;
    if (input.isEmpty()) {
        // Lets the user clear the field before typing a new number.
        return QValidator::Intermediate;
    }
    return ParseHex(input, value) ? QValidator::Acceptable : QValidator::Invalid;
}

void HexSpinBox::fixup(QString& input) const {
    uint32_t value = 0;
    if (!ParseHex(input, value)) {
        input = ToHex(value_);
    }
}

// Wide enough for the widest value; the base class cannot know the texts.
QSize HexSpinBox::sizeHint() const {
    // The style may change the font when it polishes the widget, so this comes before the text is
    // measured.
    ensurePolished();
    constexpr int kCursorRoom = 4;
    const QSize text(fontMetrics().horizontalAdvance(ToHex(kMax)) + kCursorRoom,
                     lineEdit()->sizeHint().height());
    QStyleOptionSpinBox option;
    initStyleOption(&option);
    return style()->sizeFromContents(QStyle::CT_SpinBox, &option, text, this);
}

QAbstractSpinBox::StepEnabled HexSpinBox::stepEnabled() const {
    StepEnabled enabled = StepNone;
    if (value_ > 0) {
        enabled |= StepDownEnabled;
    }
    if (value_ < kMax) {
        enabled |= StepUpEnabled;
    }
    return enabled;
}

// Typed digits become the value when editing ends; text that is not a
// number puts the last value back.
void HexSpinBox::TakeText() {
    uint32_t value = value_;
    if (ParseHex(lineEdit()->text(), value)) {
        value_ = value;
    }
    lineEdit()->setText(ToHex(value_));
}

}  // namespace qvb

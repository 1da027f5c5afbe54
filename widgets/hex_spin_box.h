#pragma once

#include <QAbstractSpinBox>

#include <cstdint>

namespace qvb {

// A numeric edit with up/down buttons that shows its value as upper-case
// hexadecimal digits and covers the whole unsigned 32-bit range.
class HexSpinBox : public QAbstractSpinBox {
    Q_OBJECT
public:
    explicit HexSpinBox(QWidget* parent = nullptr);

    uint32_t Value() const { return value_; }
    void SetValue(uint32_t value);

    void stepBy(int steps) override;
    QValidator::State validate(QString& input, int& pos) const override;
    void fixup(QString& input) const override;
    QSize sizeHint() const override;
    QSize minimumSizeHint() const override { return sizeHint(); }

protected:
    StepEnabled stepEnabled() const override;

private:
    void TakeText();

    uint32_t value_ = 0;
};

}  // namespace qvb

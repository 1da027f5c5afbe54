#pragma once

#include <QGroupBox>
#include <QStringList>

class QButtonGroup;
class QRadioButton;

namespace qvb {

// A titled group of radio buttons read and set by item index, like a VCL
// radio group: ItemIndex() is -1 while no item is chosen.
class RadioGroup : public QGroupBox {
    Q_OBJECT
public:
    RadioGroup(const QString& title, const QStringList& items, int columns = 1,
               QWidget* parent = nullptr);

    int ItemIndex() const;
    // An index outside the items chooses none.
    void SetItemIndex(int index);
    QRadioButton* Button(int index) const;

private:
    QButtonGroup* buttons_;
};

}  // namespace qvb

/*
 * Gives each radio button its list position as its button-group id, so an item index and a checked
 * id are the same number. Qt's -1 for no checked button thus serves as the index for none.
 */
#include "widgets/radio_group.h"

#include <QButtonGroup>
#include <QGridLayout>
#include <QRadioButton>

#include <algorithm>

namespace qvb {

RadioGroup::RadioGroup(const QString& objectName, const QString& title, const QStringList& items,
                       int columns, QWidget* parent)
    : QGroupBox(title, parent), buttons_(new QButtonGroup(this)) {
    setObjectName(objectName);
    auto* grid = new QGridLayout(this);
    // Rounded up, and filled column by column: 5 items in 2 columns give 3 rows, with items 0 to 2
    // in the first column. columns must not be 0.
    const int rows = (static_cast<int>(items.size()) + columns - 1) / columns;
    for (int i = 0; i < items.size(); ++i) {
        auto* button = new QRadioButton(items[i], this);
        buttons_->addButton(button, i);
        grid->addWidget(button, i % rows, i / rows);
    }
}

int RadioGroup::ItemIndex() const {
    return buttons_->checkedId();
}

int RadioGroup::ItemCount() const {
    return static_cast<int>(buttons_->buttons().size());
}

void RadioGroup::SetItemIndex(int index) {
    // Without items both limits are -1, so every index means none.
    index = std::clamp(index, -1, ItemCount() - 1);
    if (index >= 0) {
        buttons_->button(index)->setChecked(true);
        return;
    }
    // An exclusive group refuses to uncheck its last checked button.
    buttons_->setExclusive(false);
    for (QAbstractButton* button : buttons_->buttons()) {
        button->setChecked(false);
    }
    buttons_->setExclusive(true);
}

}  // namespace qvb

#pragma once

#include <QGroupBox>
#include <QStringList>

class QButtonGroup;

namespace qvb {

// A titled group of radio buttons addressed by item index, -1 meaning none
// chosen. Setting an index below -1 chooses none and one past the last item
// chooses the last, so a stored index never leaves the group half set.
class RadioGroup : public QGroupBox {
    Q_OBJECT
public:
    RadioGroup(const QString& objectName, const QString& title, const QStringList& items,
               int columns = 1, QWidget* parent = nullptr);

    int ItemIndex() const;
    void SetItemIndex(int index);
    int ItemCount() const;

private:
    QButtonGroup* buttons_;
};

}  // namespace qvb

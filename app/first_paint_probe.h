#pragma once

#include <QObject>

namespace qvb {

// Says once, on the console mirror "qvb.startup", that the window it watches
// has painted for the first time: the moment a user sees the program, which
// the start-up benchmark times from outside.
class FirstPaintProbe final : public QObject {
public:
    explicit FirstPaintProbe(QObject* window);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
};

}  // namespace qvb

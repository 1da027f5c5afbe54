#pragma once

#include <QString>

namespace qvb {

// Modal message boxes as the logic asks for them. The program shows real
// boxes; tests record the request and answer from a script.
class MessageBoxes {
public:
    enum class Icon { None, Error, Information, Question, Exclamation };
    enum class Buttons { Ok, Yes, YesNo };
    enum class Answer { Ok, Yes, No };
    // Owner of the box: the main window, or none (a top-level box).
    enum class Owner { MainWindow, None };

    struct Request {
        QString text;
        QString caption;  // empty: the system's default caption
        Icon icon = Icon::None;
        Buttons buttons = Buttons::Ok;
        Owner owner = Owner::MainWindow;
    };

    virtual ~MessageBoxes() = default;
    virtual Answer Show(const Request& request) = 0;
    // The simple beep of the platform (MessageBeep(0xFFFFFFFF) on Windows).
    virtual void Beep() = 0;

    // The common case: an error box with an OK button, owned by the main window.
    Answer Error(const QString& text, const QString& caption = QString(),
                 Owner owner = Owner::MainWindow) {
        return Show({text, caption, Icon::Error, Buttons::Ok, owner});
    }
};

}  // namespace qvb

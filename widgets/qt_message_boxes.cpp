/*
 * Shows a request as a modal Qt box and turns the button pressed into an answer. The caption and
 * text are logged before the box opens, so the message is on record while the box still waits.
 * Show returns only once the box has closed.
 */
#include "widgets/qt_message_boxes.h"

#include <QApplication>
#include <QMessageBox>

#include "core/console_trace.h"
#include "widgets/default_caption.h"

namespace qvb {

namespace {
QMessageBox::Icon ToQt(MessageBoxes::Icon icon) {
    switch (icon) {
        case MessageBoxes::Icon::Error:
            return QMessageBox::Critical;
        case MessageBoxes::Icon::Information:
            return QMessageBox::Information;
        case MessageBoxes::Icon::Question:
            return QMessageBox::Question;
        case MessageBoxes::Icon::Exclamation:
            return QMessageBox::Warning;
        case MessageBoxes::Icon::None:
            break;
    }
    return QMessageBox::NoIcon;
}

QMessageBox::StandardButtons ToQt(MessageBoxes::Buttons buttons) {
    switch (buttons) {
        case MessageBoxes::Buttons::Yes:
            return QMessageBox::Yes;
        case MessageBoxes::Buttons::YesNo:
            return QMessageBox::Yes | QMessageBox::No;
        case MessageBoxes::Buttons::Ok:
            break;
    }
    return QMessageBox::Ok;
}
}  // namespace

MessageBoxes::Answer QtMessageBoxes::Show(const Request& request) {
    // The box has no parent when no main window has been set or the request names another owner.
    QWidget* owner = request.owner == Owner::MainWindow ? mainWindow_ : nullptr;
    const QString caption = request.caption.isEmpty() ? SystemDefaultCaption() : request.caption;
    qCInfo(lcUserView).noquote() << "message:" << caption << "|" << request.text;
    QMessageBox box(ToQt(request.icon), caption, request.text, ToQt(request.buttons), owner);
    // exec() runs its own event loop, so timers and other events are still handled meanwhile.
    // Closing a YesNo box with Escape reports No, the button Qt picks as its escape button.
    switch (box.exec()) {
        case QMessageBox::Yes:
            return Answer::Yes;
        case QMessageBox::No:
            return Answer::No;
        default:
            return Answer::Ok;
    }
}

void QtMessageBoxes::Beep() {
    QApplication::beep();
}

}  // namespace qvb

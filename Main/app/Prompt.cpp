/*
 * Sends every question to the handler when one is set, and otherwise shows it in a modal
 * QMessageBox. The helpers turn the program's Buttons and Icon values into Qt's and turn the
 * pressed standard button back into a Button value. message is ask with an Ok button only.
 */
#include "Prompt.h"

#include <QApplication>
#include <QMessageBox>

namespace Prompt {
namespace {

// The handler is a function-local static, made on first use. An empty std::function means no
// handler is set.
Handler& handler()
{
    static Handler value;
    return value;
}

QMessageBox::StandardButtons standardButtons(Buttons buttons)
{
    switch (buttons) {
    case OkCancel:
        return QMessageBox::Ok | QMessageBox::Cancel;
    case YesNoCancel:
        return QMessageBox::Yes | QMessageBox::No | QMessageBox::Cancel;
    case YesNo:
        return QMessageBox::Yes | QMessageBox::No;
    case OkOnly:
        break;
    }
    return QMessageBox::Ok;
}

QMessageBox::Icon boxIcon(Icon icon)
{
    switch (icon) {
    case Error:
        return QMessageBox::Critical;
    case Question:
        return QMessageBox::Question;
    case Warning:
        return QMessageBox::Warning;
    case Information:
        return QMessageBox::Information;
    case NoIcon:
        break;
    }
    return QMessageBox::NoIcon;
}

// Ok, Yes and No come back as themselves; any other standard button comes back as Cancel.
int answer(QMessageBox::StandardButton button)
{
    switch (button) {
    case QMessageBox::Ok:
        return Ok;
    case QMessageBox::Yes:
        return Yes;
    case QMessageBox::No:
        return No;
    default:
        return Cancel;
    }
}

} // namespace

int ask(const QString& text, const QString& caption, Buttons buttons, Icon icon, QWidget* owner)
{
    // The handler's return value is handed back unchanged, and no box is built.
    if (handler())
        return handler()({text, caption, buttons, icon});
    // An empty caption becomes the application's display name, and a null owner becomes the active
    // window.
    QMessageBox box(boxIcon(icon), caption.isEmpty() ? QApplication::applicationDisplayName() : caption, text,
                    standardButtons(buttons), owner ? owner : QApplication::activeWindow());
    return answer(static_cast<QMessageBox::StandardButton>(box.exec()));
}

void message(const QString& text, const QString& caption, Icon icon, QWidget* owner)
{
    ask(text, caption, OkOnly, icon, owner);
}

void setHandler(Handler value)
{
    handler() = std::move(value);
}

} // namespace Prompt

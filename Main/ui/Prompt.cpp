/*
 * Routes every prompt to the test handler when one is set, or otherwise to a modal QMessageBox
 * built from the request, and maps the pressed button back to the shared Button values. The
 * handler lives in a function-local static created on first use.
 */
#include "ui/Prompt.h"

#include <QApplication>
#include <QFontMetrics>
#include <QGridLayout>
#include <QMessageBox>
#include <QSpacerItem>

namespace Prompt {
namespace {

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
    // OkOnly and any unlisted value give a single Ok button.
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
        // Any other button counts as Cancel.
        return Cancel;
    }
}

} // namespace

int ask(const QString& text, const QString& caption, Buttons buttons, Icon icon, QWidget* owner)
{
    // A set handler answers alone: no box is shown and owner is ignored.
    if (handler())
        return handler()({text, caption, buttons, icon});
    // An empty caption takes the application's display name; without owner the box is parented to
    // the active window, which may be none.
    QMessageBox box(boxIcon(icon), caption.isEmpty() ? QApplication::applicationDisplayName() : caption, text,
                    standardButtons(buttons), owner ? owner : QApplication::activeWindow());
    FitCaption(box);
    return answer(static_cast<QMessageBox::StandardButton>(box.exec()));
}

void message(const QString& text, const QString& caption, Icon icon, QWidget* owner)
{
    ask(text, caption, OkOnly, icon, owner);
}

void FitCaption(QMessageBox& box)
{
    auto* grid = qobject_cast<QGridLayout*>(box.layout());
    if (!grid)
        return;
    // The title bar's font is the window manager's; the application's bold font is a fair
    // stand-in, with room for the title bar's buttons.
    QFont font = box.font();
    font.setBold(true);
    constexpr int kTitleButtons = 120;
    const int wanted = QFontMetrics(font).horizontalAdvance(box.windowTitle()) + kTitleButtons;
    // The spacer spans the whole bottom row, so the grid cannot be narrower than the measured
    // caption plus 120 pixels.
    grid->addItem(new QSpacerItem(wanted, 0, QSizePolicy::Minimum, QSizePolicy::Minimum), grid->rowCount(), 0,
                  1, grid->columnCount());
}

void setHandler(Handler value)
{
    handler() = std::move(value);
}

} // namespace Prompt

#pragma once

#include "store/host/StoreHost.h"

#include <QString>

#include <functional>

class QMessageBox;
class QWidget;

// Every message box of the program goes through here, so that tests answer them instead of a
// person (no modal loop ever waits in a test).
namespace Prompt {

// The same buttons and icons as the store's questions, so one answer serves both.
using Button = IStoreHost::Button;
using Buttons = IStoreHost::Buttons;
using Icon = IStoreHost::Icon;
using enum IStoreHost::Button;
using enum IStoreHost::Buttons;
using enum IStoreHost::Icon;

struct Request
{
    QString text;
    QString caption;
    Buttons buttons = OkOnly;
    Icon icon = NoIcon;
};

// Shows the question and returns the button pressed (one of Button).
int ask(const QString& text, const QString& caption, Buttons buttons, Icon icon, QWidget* owner = nullptr);
void message(const QString& text, const QString& caption = QString(), Icon icon = Information,
             QWidget* owner = nullptr);

// Widens a box whose caption is longer than its text, so that the window manager does not cut
// the caption.
void FitCaption(QMessageBox& box);

// Replaces the message boxes (tests); an empty handler puts them back.
using Handler = std::function<int(const Request& request)>;
void setHandler(Handler handler);

} // namespace Prompt

#pragma once

#include <QString>

#include <functional>

class QWidget;

// Every message box of the program goes through here, so that tests answer them instead of a
// person (no modal loop ever waits in a test).
namespace Prompt {

enum Button
{
    Ok = 1,
    Cancel = 2,
    Yes = 6,
    No = 7
};
enum Buttons
{
    OkOnly = 0,
    OkCancel = 1,
    YesNoCancel = 3,
    YesNo = 4
};
enum Icon
{
    NoIcon = 0,
    Error = 0x10,
    Question = 0x20,
    Warning = 0x30,
    Information = 0x40
};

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

// Replaces the message boxes (tests); an empty handler puts them back.
using Handler = std::function<int(const Request& request)>;
void setHandler(Handler handler);

} // namespace Prompt

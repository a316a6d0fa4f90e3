#pragma once

#include <QString>
#include <QStringList>

#include <memory>

class QDialog;
class QWidget;

// One long operation's progress window.
class IStoreProgress
{
public:
    virtual ~IStoreProgress() = default;
    virtual void setCaption(const QString& caption) = 0;
    virtual void setRange(int maximum) = 0;
    virtual void setText(const QString& text) = 0;
    virtual void setPos(int pos) = 0;
    virtual void step() = 0;
    // True when the user asked to stop; read by the operation itself, never running the events.
    virtual bool cancelled() = 0;
};

// The one way every part of the program asks or tells the user something: message boxes,
// file and folder choosers, progress windows and modal dialogs. The main program's shows Qt
// windows; the assistant's and the tests' show none, so no test ever waits on a modal loop.
// Windows are named only by pointer here, so the store links no widget code.
class IUserInteraction
{
public:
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

    virtual ~IUserInteraction() = default;

    // A question with buttons; answers one of Button. The box belongs to owner, or to the active
    // window when owner is null.
    virtual int ask(const QString& text, const QString& caption, Buttons buttons, Icon icon,
                    QWidget* owner = nullptr) = 0;
    virtual void message(const QString& text, const QString& caption, Icon icon,
                         QWidget* owner = nullptr) = 0;

    // A line of text, initial proposed; empty when the user cancelled.
    virtual QString askText(QWidget* owner, const QString& caption, const QString& label,
                            const QString& initial) = 0;
    // Existing files to read; empty when the user cancelled.
    virtual QStringList openFileNames(QWidget* owner, const QString& caption, const QString& filter) = 0;
    // An existing file to read; empty when the user cancelled.
    virtual QString openFileName(QWidget* owner, const QString& caption, const QString& filter,
                                 const QString& start = QString()) = 0;
    // A file to write, proposed first (the chooser asks before overwriting); suffix is added to a
    // name typed without one. Empty when the user cancelled.
    virtual QString saveFileName(QWidget* owner, const QString& caption, const QString& filter,
                                 const QString& proposed = QString(), const QString& suffix = QString()) = 0;
    virtual QString folderName(QWidget* owner, const QString& caption, const QString& start) = 0;

    // A progress window for a long operation; destroyed when the operation ends.
    virtual std::unique_ptr<IStoreProgress> beginProgress(const QString& caption, int maximum) = 0;
    // A window for a wait of unknown length that cannot be cancelled: only its caption shows.
    virtual std::unique_ptr<IStoreProgress> beginActivity(const QString& caption)
    {
        return beginProgress(caption, 0);
    }

    // Runs a dialog modally and answers its result (QDialog::Accepted or Rejected).
    virtual int run(QDialog& dialog) = 0;
};

// Shows nothing: every question takes its default button (Yes, else Ok) and is logged, every
// chooser is cancelled, progress is silent and a dialog is rejected unrun.
class SilentUserInteraction : public IUserInteraction
{
public:
    int ask(const QString& text, const QString& caption, Buttons buttons, Icon icon,
            QWidget* owner = nullptr) override;
    void message(const QString& text, const QString& caption, Icon icon, QWidget* owner = nullptr) override;
    QString askText(QWidget* owner, const QString& caption, const QString& label,
                    const QString& initial) override;
    QStringList openFileNames(QWidget* owner, const QString& caption, const QString& filter) override;
    QString openFileName(QWidget* owner, const QString& caption, const QString& filter,
                         const QString& start = QString()) override;
    QString saveFileName(QWidget* owner, const QString& caption, const QString& filter,
                         const QString& proposed = QString(), const QString& suffix = QString()) override;
    QString folderName(QWidget* owner, const QString& caption, const QString& start) override;
    std::unique_ptr<IStoreProgress> beginProgress(const QString& caption, int maximum) override;
    int run(QDialog& dialog) override;
};

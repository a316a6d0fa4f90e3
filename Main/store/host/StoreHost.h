#pragma once

#include <QList>
#include <QString>
#include <QStringList>
#include <QVariant>

#include <memory>

struct LibraryContext;

// The store reaches the user interface only through this host. Every store class and function
// that asks, tells or reads an option is handed one by its caller (in its arguments or its
// LibraryContext): the main program's shows dialogs, the assistant's and the tests' show nothing
// (DefaultStoreHost answers every question with its default button).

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
    // Lets the window breathe; true when the user asked to stop.
    virtual bool cancelled() = 0;
};

class IStoreHost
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

    virtual ~IStoreHost() = default;

    // A progress window for a long operation; destroyed when the operation ends.
    virtual std::unique_ptr<IStoreProgress> beginProgress(const QString& caption, int maximum) = 0;
    // A window for a wait of unknown length that cannot be cancelled: only its caption shows.
    virtual std::unique_ptr<IStoreProgress> beginActivity(const QString& caption)
    {
        return beginProgress(caption, 0);
    }
    // A question with buttons; answers one of Button.
    virtual int ask(const QString& text, const QString& caption, Buttons buttons, Icon icon) = 0;
    virtual void message(const QString& text, const QString& caption, Icon icon) = 0;
    // The program's data folder with "/" at its end, and sub (when given) below it; created when
    // missing. Empty when it cannot be made.
    virtual QString dataFolder(const QString& sub = QString()) = 0;
    // A value of the profile's "Options" section, or fallback when it is not set.
    virtual QVariant option(const QString& key, const QVariant& fallback) = 0;
    // Ends the process after a fatal configuration error.
    [[noreturn]] virtual void fatalExit(int code) = 0;
    // The file-information dialogs opened after an import added files: for one file, or for
    // several. The store links no dialog; a host without them shows nothing.
    virtual void showFileInformation(LibraryContext* context, int fileId)
    {
        Q_UNUSED(context);
        Q_UNUSED(fileId);
    }
    virtual void showMultipleFileInformation(LibraryContext* context, const QList<int>& fileIds)
    {
        Q_UNUSED(context);
        Q_UNUSED(fileIds);
    }
};

// A host that shows nothing: every question takes its default answer, options keep their
// defaults and the data folder is the XDG one.
class DefaultStoreHost : public IStoreHost
{
public:
    std::unique_ptr<IStoreProgress> beginProgress(const QString& caption, int maximum) override;
    int ask(const QString& text, const QString& caption, Buttons buttons, Icon icon) override;
    void message(const QString& text, const QString& caption, Icon icon) override;
    QString dataFolder(const QString& sub = QString()) override;
    QVariant option(const QString& key, const QVariant& fallback) override;
    [[noreturn]] void fatalExit(int code) override;
};

// root (and sub, when given) under $XDG_DATA_HOME, with "/" at its end, created when missing;
// empty when it cannot be made.
QString XdgDataFolder(const QString& root, const QString& sub = QString());

// The data folder under $XDG_DATA_HOME ("Pellam Software/Pellam Document/" and sub), created when
// missing; empty when it cannot be made.
QString StandardDataFolder(const QString& sub = QString());

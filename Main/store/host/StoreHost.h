#pragma once

#include "store/host/UserInteraction.h"

#include <QLatin1String>
#include <QList>
#include <QString>
#include <QStringList>
#include <QVariant>

struct LibraryContext;

// The store reaches the user interface only through this host. Every store class and function
// that asks, tells or reads an option is handed one by its caller (in its arguments or its
// LibraryContext): it asks as the program's one user interaction does, and adds the program's
// folders and options.
class IStoreHost : public IUserInteraction
{
public:
    virtual ~IStoreHost() = default;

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

// A host that asks through the interaction it is given (one that shows nothing when none is):
// options keep their defaults and the data folder is the XDG one.
class DefaultStoreHost : public IStoreHost
{
public:
    explicit DefaultStoreHost(IUserInteraction* user = nullptr) : m_user(user ? user : &m_silent) {}
    // A copy would ask through the original's silent interaction.
    DefaultStoreHost(const DefaultStoreHost&) = delete;
    DefaultStoreHost& operator=(const DefaultStoreHost&) = delete;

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
    std::unique_ptr<IStoreProgress> beginActivity(const QString& caption) override;
    int run(QDialog& dialog) override;
    QString dataFolder(const QString& sub = QString()) override;
    QVariant option(const QString& key, const QVariant& fallback) override;
    [[noreturn]] void fatalExit(int code) override;

    IUserInteraction& user() const { return *m_user; }
    void setUser(IUserInteraction& user) { m_user = &user; }

private:
    SilentUserInteraction m_silent;
    IUserInteraction* m_user;
};

// root (and sub, when given) under $XDG_DATA_HOME, with "/" at its end, created when missing;
// empty when it cannot be made.
QString XdgDataFolder(const QString& root, const QString& sub = QString());
// The same path, not created.
QString XdgDataPath(const QString& root, const QString& sub = QString());

// The program's data folder below $XDG_DATA_HOME.
inline constexpr QLatin1String kStandardDataRoot("Pellam Software/Pellam Document/");

// The data folder under $XDG_DATA_HOME ("Pellam Software/Pellam Document/" and sub), created when
// missing; empty when it cannot be made.
QString StandardDataFolder(const QString& sub = QString());

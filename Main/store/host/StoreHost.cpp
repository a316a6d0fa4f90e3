/*
 * DefaultStoreHost forwards each user interaction to the IUserInteraction it holds, answers every
 * option with its fallback, takes its data folder from StandardDataFolder and ends the process
 * with std::exit. The free functions build the data path under XDG_DATA_HOME, and XdgDataFolder
 * also creates it.
 */
#include "store/host/StoreHost.h"

#include <QDir>
#include <QStandardPaths>

#include <cstdlib>

int DefaultStoreHost::ask(const QString& text, const QString& caption, Buttons buttons, Icon icon,
                          QWidget* owner)
{
    // m_user is never null, because the constructor points it at the built-in silent interaction
    // when it is given none.
    return m_user->ask(text, caption, buttons, icon, owner);
}

void DefaultStoreHost::message(const QString& text, const QString& caption, Icon icon, QWidget* owner)
{
    m_user->message(text, caption, icon, owner);
}

QString DefaultStoreHost::askText(QWidget* owner, const QString& caption, const QString& label,
                                  const QString& initial)
{
    return m_user->askText(owner, caption, label, initial);
}

QStringList DefaultStoreHost::openFileNames(QWidget* owner, const QString& caption, const QString& filter)
{
    return m_user->openFileNames(owner, caption, filter);
}

QString DefaultStoreHost::openFileName(QWidget* owner, const QString& caption, const QString& filter,
                                       const QString& start)
{
    return m_user->openFileName(owner, caption, filter, start);
}

QString DefaultStoreHost::saveFileName(QWidget* owner, const QString& caption, const QString& filter,
                                       const QString& proposed, const QString& suffix)
{
    return m_user->saveFileName(owner, caption, filter, proposed, suffix);
}

QString DefaultStoreHost::folderName(QWidget* owner, const QString& caption, const QString& start)
{
    return m_user->folderName(owner, caption, start);
}

std::unique_ptr<IStoreProgress> DefaultStoreHost::beginProgress(const QString& caption, int maximum)
{
    return m_user->beginProgress(caption, maximum);
}

std::unique_ptr<IStoreProgress> DefaultStoreHost::beginActivity(const QString& caption)
{
    return m_user->beginActivity(caption);
}

int DefaultStoreHost::run(QDialog& dialog)
{
    return m_user->run(dialog);
}

QString DefaultStoreHost::dataFolder(const QString& sub)
{
    return StandardDataFolder(sub);
}

QVariant DefaultStoreHost::option(const QString&, const QVariant& fallback)
{
    return fallback;
}

void DefaultStoreHost::fatalExit(int code)
{
    // std::exit runs static destructors and atexit handlers but does not unwind the stack, so the
    // callers' local objects are not destroyed.
    std::exit(code);
}

QString XdgDataFolder(const QString& root, const QString& sub)
{
    const QString folder = XdgDataPath(root, sub);
    // mkpath also succeeds when the folder already exists. Any failure gives empty text rather
    // than a path that cannot be used.
    if (!QDir().mkpath(folder))
        return QString();
    return folder;
}

QString XdgDataPath(const QString& root, const QString& sub)
{
    // An unset or empty XDG_DATA_HOME falls back to ~/.local/share.
    QString base = QString::fromLocal8Bit(qgetenv("XDG_DATA_HOME"));
    if (base.isEmpty())
        base = QDir::homePath() + QStringLiteral("/.local/share");
    // For example, root "A/B/" with sub "Repository" gives "<base>/A/B/Repository/"; each slash is
    // added only where it is missing.
    QString folder = base + QLatin1Char('/') + root;
    if (!folder.endsWith(QLatin1Char('/')))
        folder += QLatin1Char('/');
    if (!sub.isEmpty()) {
        folder += sub;
        if (!folder.endsWith(QLatin1Char('/')))
            folder += QLatin1Char('/');
    }
    return folder;
}

QString StandardDataFolder(const QString& sub)
{
    return XdgDataFolder(kStandardDataRoot, sub);
}

/*
 * Tries Qt's "qtbase" catalogue and then "qt" for Chinese (China) in Qt's translation folder, and
 * installs only the first one that loads.
 */
#include "app/QtTranslations.h"

#include <QCoreApplication>
#include <QLibraryInfo>
#include <QLocale>
#include <QTranslator>

bool InstallQtTranslations(QCoreApplication* app)
{
    if (!app)
        return false;
    const QString folder = QLibraryInfo::path(QLibraryInfo::TranslationsPath);
    bool any = false;
    for (const char* name : {"qtbase", "qt"}) {
        // Each translator is parented to app, so one that fails to load is deleted right away.
        auto* translator = new QTranslator(app);
        if (translator->load(QLocale(QLocale::Chinese, QLocale::China), QString::fromLatin1(name),
                             QStringLiteral("_"), folder)) {
            app->installTranslator(translator);
            any = true;
            break;
        } else {
            delete translator;
        }
    }
    return any;
}

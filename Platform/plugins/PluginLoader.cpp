#include "Platform/plugins/PluginLoader.h"

#include "Platform/pdf/PdfComponentRegistry.h"

#include <QCoreApplication>
#include <QHash>
#include <QLoggingCategory>
#include <QPluginLoader>
#include <QThread>

#include <dlfcn.h>
#include <mutex>

namespace {

Q_LOGGING_CATEGORY(lcPlugins, "pellam.plugins")

// Beside the registry's library, which the programs link: a run path would not be seen from a
// dlopen that a sanitizer's runtime forwards.
QString pluginPath(const char* fileName)
{
    QString path = QString::fromUtf8(fileName);
    Dl_info registry{};
    if (dladdr(reinterpret_cast<void*>(&PdfComponentRegistry::Create), &registry) && registry.dli_fname) {
        QString folder = QString::fromLocal8Bit(registry.dli_fname);
        folder.truncate(folder.lastIndexOf(QLatin1Char('/')) + 1);
        path.prepend(folder);
    }
    return path;
}

QObject* load(const char* fileName, const char* iid)
{
    QPluginLoader loader(pluginPath(fileName));
    // The parts' objects live as long as the process; their symbols are seen by what they load.
    loader.setLoadHints(QLibrary::PreventUnloadHint | QLibrary::ExportExternalSymbolsHint);
    const QString declared = loader.metaData().value(QStringLiteral("IID")).toString();
    if (declared.isEmpty()) {
        qCWarning(lcPlugins, "%s not loaded: %s", fileName, qPrintable(loader.errorString()));
        return nullptr;
    }
    if (declared != QLatin1String(iid)) {
        qCWarning(lcPlugins, "%s refused: it is the plugin %s, not %s", fileName, qPrintable(declared), iid);
        return nullptr;
    }
    QObject* instance = loader.instance();
    if (!instance) {
        qCWarning(lcPlugins, "%s not loaded: %s", fileName, qPrintable(loader.errorString()));
        return nullptr;
    }
    if (!instance->qt_metacast(iid)) {
        qCWarning(lcPlugins, "%s refused: its object does not implement %s", fileName, iid);
        return nullptr;
    }
    // Made on whichever thread first needed it; it belongs to the program's main thread.
    if (QCoreApplication* application = QCoreApplication::instance(); application && !instance->parent())
        instance->moveToThread(application->thread());
    return instance;
}

} // namespace

QObject* LoadPluginInstance(const char* fileName, const char* iid)
{
    static std::mutex lock;
    // By file and interface: a plugin refused as one part is still given as its own.
    static QHash<QByteArray, QObject*> loaded;
    std::lock_guard guard(lock);
    const QByteArray key = QByteArray(fileName) + ' ' + iid;
    auto found = loaded.constFind(key);
    if (found == loaded.cend())
        found = loaded.insert(key, load(fileName, iid));
    return found.value();
}

#include "app/ProgramModules.h"

#include "Platform/pdf/PdfComponentRegistry.h"

#include <QByteArray>
#include <QDebug>
#include <QHash>

#include <dlfcn.h>
#include <mutex>

namespace {

// Beside the registry's library, which the program links: a run path would not be seen from a
// dlopen that a sanitizer's runtime forwards.
QByteArray modulePath(const char* fileName)
{
    QByteArray path(fileName);
    Dl_info registry{};
    if (dladdr(reinterpret_cast<void*>(&PdfComponentRegistry::Create), &registry) && registry.dli_fname) {
        QByteArray folder(registry.dli_fname);
        folder.truncate(folder.lastIndexOf('/') + 1);
        path.prepend(folder);
    }
    return path;
}

} // namespace

void* ProgramModuleSymbol(const char* fileName, const char* symbol)
{
    static std::mutex lock;
    // A library that failed stays failed: it is not looked for again on every use.
    static QHash<QByteArray, void*> loaded;
    std::lock_guard guard(lock);
    auto found = loaded.constFind(QByteArray(fileName));
    void* library = nullptr;
    if (found != loaded.cend()) {
        library = found.value();
    } else {
        const QByteArray path = modulePath(fileName);
        library = dlopen(path.constData(), RTLD_NOW | RTLD_GLOBAL);
        if (!library)
            qWarning("%s not loaded: %s", fileName, dlerror());
        loaded.insert(QByteArray(fileName), library);
    }
    if (!library)
        return nullptr;
    void* function = dlsym(library, symbol);
    if (!function)
        qWarning("%s without %s: %s", fileName, symbol, dlerror());
    return function;
}

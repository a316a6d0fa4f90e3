/*
 * Keeps one process-wide map from ProgID to factory behind a single mutex. Registering a ProgID
 * again replaces its factory. Create copies the factory out under the lock and runs it unlocked,
 * so a factory that registers or creates in turn does not block on the non-recursive mutex.
 */
#include "Platform/pdf/PdfComponentRegistry.h"

#include <QHash>
#include <QMutex>
#include <QMutexLocker>

namespace {

struct Registry
{
    QMutex mutex;
    QHash<QString, PdfComponentRegistry::Factory> factories;
};

Registry& registry()
{
    static Registry r;
    return r;
}

} // namespace

namespace PdfComponentRegistry {

void Register(const QString& progId, Factory factory)
{
    Registry& r = registry();
    QMutexLocker lock(&r.mutex);
    r.factories.insert(progId, std::move(factory));
}

void Unregister(const QString& progId)
{
    Registry& r = registry();
    QMutexLocker lock(&r.mutex);
    r.factories.remove(progId);
}

bool IsRegistered(const QString& progId)
{
    Registry& r = registry();
    QMutexLocker lock(&r.mutex);
    return r.factories.contains(progId);
}

std::unique_ptr<QObject> Create(const QString& progId)
{
    Factory factory;
    {
        Registry& r = registry();
        QMutexLocker lock(&r.mutex);
        factory = r.factories.value(progId);
    }
    // An unregistered ProgID, or any exception the factory throws, ends as a null result.
    if (!factory)
        return nullptr;
    try {
        return factory();
    } catch (...) {
        return nullptr;
    }
}

} // namespace PdfComponentRegistry

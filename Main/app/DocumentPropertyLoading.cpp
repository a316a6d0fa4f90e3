/*
 * Forwards each summary-property call to the plugin obtained through LoadPlugin on every call.
 * When the plugin cannot be loaded, read clears the properties and fails, mayHave answers no and
 * write reports Failed.
 */
#include "app/DocumentPropertyLoading.h"

#include "Platform/plugins/PluginLoader.h"

ISummaryPropertyFormats* LazySummaryPropertyFormats::formats()
{
    return LoadPlugin<ISummaryPropertyFormats>("libpellam_propertyformats.so");
}

bool LazySummaryPropertyFormats::read(const QString& path, SummaryProperties& properties)
{
    ISummaryPropertyFormats* loaded = formats();
    if (!loaded) {
        // The properties are cleared so the caller does not take leftover values as the file's
        // properties.
        properties = SummaryProperties();
        return false;
    }
    return loaded->read(path, properties);
}

bool LazySummaryPropertyFormats::mayHave(const QString& path) const
{
    ISummaryPropertyFormats* loaded = formats();
    return loaded && loaded->mayHave(path);
}

SummaryWrite LazySummaryPropertyFormats::write(const QString& path, const SummaryProperties& values,
                                               const SummaryFields& fields)
{
    ISummaryPropertyFormats* loaded = formats();
    return loaded ? loaded->write(path, values, fields) : SummaryWrite::Failed;
}

// The plugin libpellam_propertyformats.so: the summary formats, which the main program loads on
// its first read or write of an Office or OpenDocument file's properties (libgsf with GIO,
// libxml2 and libzip with libcrypto are then loaded, not at the start).

#include "propertyreaders/SummaryPropertyFormats.h"

#include <QObject>

// Holds nothing between calls, so the one instance serves every thread.
class PropertyFormatsPlugin : public QObject, public SummaryPropertyFormats
{
    Q_OBJECT
    Q_PLUGIN_METADATA(IID PELLAM_SUMMARY_FORMATS_IID)
    Q_INTERFACES(ISummaryPropertyFormats)
};

#include "PropertyFormatsModule.moc"

#include "PrintProfile.h"

#include <QSettings>

namespace PrintProfile {

bool Write(QSettings& settings, const PrintProfileValues& values)
{
    settings.beginGroup(kProfileKey);
    settings.setValue(QStringLiteral("Document Author"), values.author);
    settings.setValue(QStringLiteral("Document Keywords"), values.keywords);
    settings.setValue(QStringLiteral("Document Subject"), values.subject);
    settings.setValue(QStringLiteral("Document Title"), values.title);
    settings.setValue(QStringLiteral("CollectionID"), values.collectionId);
    settings.setValue(QStringLiteral("Path"), values.path);
    settings.setValue(QStringLiteral("Internal"), values.internal);
    settings.endGroup();
    settings.sync();
    return settings.status() == QSettings::NoError && settings.isWritable();
}

PrintProfileValues Read(QSettings& settings)
{
    PrintProfileValues values;
    settings.beginGroup(kProfileKey);
    values.author = settings.value(QStringLiteral("Document Author")).toString();
    values.keywords = settings.value(QStringLiteral("Document Keywords")).toString();
    values.subject = settings.value(QStringLiteral("Document Subject")).toString();
    values.title = settings.value(QStringLiteral("Document Title")).toString();
    values.collectionId = settings.value(QStringLiteral("CollectionID"), -1).toInt();
    values.path = settings.value(QStringLiteral("Path")).toString();
    values.internal = settings.value(QStringLiteral("Internal"), 1).toInt();
    settings.endGroup();
    return values;
}

} // namespace PrintProfile

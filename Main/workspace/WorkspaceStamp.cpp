#include "workspace/WorkspaceStamp.h"

#include "store/files/FindData.h"
#include "store/properties/DocumentProperties.h"
#include "store/tables/TFiles.h"

#include <QFile>
#include <QJsonDocument>
#include <QJsonObject>
#include <QSaveFile>

namespace {

const char* const kKeys[] = {"title", "author", "subject", "category", "tags", "comments"};

QString* field(WorkspaceProperties& p, int index)
{
    QString* fields[] = {&p.title, &p.author, &p.subject, &p.category, &p.tags, &p.comments};
    return fields[index];
}

bool writeWhole(const QString& path, const QByteArray& bytes)
{
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly))
        return false;
    return file.write(bytes) == bytes.size() && file.commit();
}

} // namespace

QString FindStampPath(const QString& copyPath)
{
    return copyPath + QStringLiteral(".fdt");
}

QString PropertyStampPath(const QString& copyPath)
{
    return copyPath + QStringLiteral(".pdt");
}

CopyChange CompareCopyWithStamp(const QString& copyPath)
{
    WIN32_FIND_DATAW current;
    if (!ReadFindData(copyPath, current))
        return CopyChange::Missing;
    QFile stamp(FindStampPath(copyPath));
    if (!stamp.open(QIODevice::ReadOnly))
        return CopyChange::Unstamped;
    WIN32_FIND_DATAW stamped;
    if (!FindDataFromBytes(stamp.read(kFindDataSize), stamped))
        return CopyChange::Unchanged;
    return stamped.ftLastWriteTime == current.ftLastWriteTime ? CopyChange::Unchanged : CopyChange::Changed;
}

bool WriteFindStamp(const QString& copyPath)
{
    WIN32_FIND_DATAW data;
    if (!ReadFindData(copyPath, data))
        return false;
    return writeWhole(FindStampPath(copyPath), FindDataToBytes(data));
}

WorkspaceProperties ReadCopyProperties(const QString& copyPath, IDocumentPropertyAccess& properties)
{
    CTFiles record;
    record.Path = copyPath;
    record.fill.title = record.fill.subject = record.fill.author = true;
    record.fill.category = record.fill.tags = record.fill.comments = true;
    ReadDocumentInfo(record, properties);
    return {record.Title, record.Author, record.Subject, record.Category, record.Tags, record.Comments};
}

bool WritePropertyStamp(const QString& copyPath, const WorkspaceProperties& properties)
{
    WorkspaceProperties p = properties;
    QJsonObject object;
    for (int i = 0; i < 6; ++i)
        object.insert(QLatin1String(kKeys[i]), *field(p, i));
    return writeWhole(PropertyStampPath(copyPath), QJsonDocument(object).toJson(QJsonDocument::Compact));
}

bool ReadPropertyStamp(const QString& copyPath, WorkspaceProperties& properties)
{
    properties = {};
    QFile file(PropertyStampPath(copyPath));
    if (!file.open(QIODevice::ReadOnly))
        return false;
    const QJsonDocument document = QJsonDocument::fromJson(file.readAll());
    if (!document.isObject())
        return false;
    const QJsonObject object = document.object();
    for (int i = 0; i < 6; ++i)
        *field(properties, i) = object.value(QLatin1String(kKeys[i])).toString();
    return true;
}

bool WriteWorkspaceStamp(const QString& copyPath, IDocumentPropertyAccess& properties)
{
    if (!QFile::exists(copyPath) || !WriteFindStamp(copyPath))
        return false;
    // A property stamp that cannot be written reads back as empty texts at the restore.
    WritePropertyStamp(copyPath, ReadCopyProperties(copyPath, properties));
    return true;
}

void RemoveWorkspaceStamps(const QString& copyPath)
{
    QFile::remove(FindStampPath(copyPath));
    QFile::remove(PropertyStampPath(copyPath));
}

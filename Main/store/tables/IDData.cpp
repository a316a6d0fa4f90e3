/*
 * Maintains the parallel id and name lists of CIDData: Add and Clear change both together, so the
 * i-th id keeps matching the i-th name.
 */
#include "store/tables/IDData.h"

void CIDData::Add(int id, const QString& name)
{
    ids.append(id);
    names.append(name);
}

void CIDData::Clear()
{
    ids.clear();
    names.clear();
}

int CIDData::FindID(int id) const
{
    return int(ids.indexOf(id));
}

QString CIDData::JoinNames(QString& text) const
{
    text = names.join(QStringLiteral("; "));
    return text;
}

QString CIDData::JoinNames() const
{
    QString text;
    return JoinNames(text);
}

bool CIDData::SameIDs(const CIDData& other) const
{
    // Sizes are compared first; with repeated ids, {1,1,2} and {1,2,2} still count as the same.
    if (ids.size() != other.ids.size())
        return false;
    for (int id : other.ids) {
        if (!ids.contains(id))
            return false;
    }
    return true;
}

int FindExtensionInList(const CIDData& record, const QString& extension)
{
    // E.g. ".PDF" matches the name "pdf" as ".pdf", and "pdf" matches "PDF" directly.
    const bool dotted = extension.startsWith(QLatin1Char('.'));
    for (qsizetype i = 0; i < record.names.size(); ++i) {
        const QString& name = record.names[i];
        // "PDF" and "pdf" are one type to the user who chose it.
        if ((dotted ? QLatin1Char('.') + name : name).compare(extension, Qt::CaseInsensitive) == 0)
            return int(i);
    }
    return -1;
}

#include "store/tables/RowLoading.h"

#include "store/files/FileTime.h"

#include <QLocale>

namespace RowLoading {

namespace {

QString DateText(const QDate& date)
{
    static const QLocale chinese(QLocale::Chinese, QLocale::China);
    return date.isValid() ? chinese.toString(date, QStringLiteral("dd MMMM yyyy")) : QString();
}

} // namespace

bool AnyRowUnloaded(const FileListRows& rows, int first, int last)
{
    return rows.AnyUnloaded(first, last);
}

std::vector<int> LoadRows(const FileListSource& doc, int first, int last,
                          const std::function<bool(int)>& isInWorkspace)
{
    return doc.Rows().Load(doc.Database(), first, last, isInWorkspace);
}

QString TypeText(const QString& name)
{
    const int dot = name.lastIndexOf(QLatin1Char('.'));
    return dot < 0 ? QString() : name.mid(dot + 1);
}

QString AttributesText(quint32 attributes, quint32 missingFlag)
{
    if (missingFlag == 1)
        return QStringLiteral("MISSING FROM DISC");
    QString text;
    if (attributes & 0x4)
        text += QLatin1Char('S');
    if (attributes & 0x1)
        text += QLatin1Char('R');
    if (attributes & 0x2)
        text += QLatin1Char('H');
    if (attributes & 0x20)
        text += QLatin1Char('A');
    if (attributes & 0x800)
        text += QLatin1Char('C');
    return text;
}

QString UtcDateText(quint32 low, quint32 high)
{
    if (low == 0 && high == 0)
        return {};
    return DateText(FileTimeToDateTime(FileTimeFromHalves(high, low)).toLocalTime().date());
}

QString LocalDateText(quint32 low, quint32 high)
{
    if (low == 0 && high == 0)
        return {};
    // The stored value reads as the local wall clock when decoded as UTC.
    return DateText(FileTimeToDateTime(FileTimeFromHalves(high, low)).toUTC().date());
}

} // namespace RowLoading

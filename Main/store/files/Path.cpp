#include "store/files/Path.h"

namespace {

const QChar kSeparator = QLatin1Char('/');

QString unquoted(const QString& text)
{
    if (text.size() >= 2 && text.startsWith(QLatin1Char('"')) && text.endsWith(QLatin1Char('"')))
        return text.mid(1, text.size() - 2);
    return text;
}

} // namespace

void CPath::Parse(const QString& text)
{
    m_given = text;
    m_drive.clear();
    m_dir.clear();
    m_title.clear();
    m_extension.clear();
    m_relative = false;
    m_fullPath.clear();

    const QString path = unquoted(text);
    if (path.isEmpty())
        return;

    const qsizetype slash = path.lastIndexOf(kSeparator);
    m_dir = path.left(slash + 1);
    const QString name = path.mid(slash + 1);

    // The extension starts at the last dot. A dot that opens the name (".profile") or ends
    // it ("notes.") belongs to the title, so that joining the parts gives the same name back.
    const qsizetype dot = name.lastIndexOf(QLatin1Char('.'));
    if (dot > 0 && dot < name.size() - 1) {
        m_title = name.left(dot);
        m_extension = name.mid(dot + 1);
    } else {
        m_title = name;
    }
    m_relative = !m_dir.isEmpty() && !m_dir.startsWith(kSeparator);
}

QString CPath::GetPath() const
{
    return m_drive + m_dir + m_title + GetDotExtension();
}

QString CPath::GetDotExtension() const
{
    return m_extension.isEmpty() ? QString() : QLatin1Char('.') + m_extension;
}

const QString& CPath::GetPathText()
{
    m_fullPath = GetPath();
    return m_fullPath;
}

QString AddTrailingBackslash(const QString& text)
{
    if (text.isEmpty() || text.endsWith(kSeparator))
        return text;
    return text + kSeparator;
}

QString RemoveTrailingBackslash(const QString& text)
{
    if (text.endsWith(kSeparator))
        return text.left(text.size() - 1);
    return text;
}

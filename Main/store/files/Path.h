#pragma once

#include <QString>

// A path taken apart into folder, file title and extension, and put together again.
// POSIX paths: "/" is the only separator, there is no drive, nothing is cut.
class CPath
{
public:
    CPath() = default;
    explicit CPath(const QString& text) { Parse(text); }

    void Parse(const QString& text);

    // Drive + directory + file title + dotted extension.
    QString GetPath() const;
    QString GetDrive() const { return m_drive; }
    QString GetDir() const { return m_dir; }
    QString GetFileTitle() const { return m_title; }
    QString GetExtension() const { return m_extension; }
    QString GetDriveDir() const { return m_drive + m_dir; }
    QString GetFileName() const { return m_title + GetDotExtension(); }
    QString GetDotExtension() const;
    // GetPath, kept in the object.
    const QString& GetPathText();

    bool IsRelative() const { return m_relative; }
    const QString& GivenText() const { return m_given; }

private:
    QString m_given;
    QString m_drive; // always empty on this platform; kept so callers can join the parts as usual
    QString m_dir;
    QString m_title;
    QString m_extension;
    bool m_relative = false;
    QString m_fullPath;
};

// A copy of the text with "/" appended, unless it is empty or ends with "/" already.
QString AddTrailingBackslash(const QString& text);
// A copy of the text without one final "/".
QString RemoveTrailingBackslash(const QString& text);

#pragma once

#include <QSettings>
#include <QString>
#include <QVariant>

#include <memory>
#include <optional>

// The program's registry helper over QSettings. The profile key
// "Software\Pellam Software\沛澜智慧文档管理" is the program's own settings (organisation
// "Pellam Software", application "沛澜智慧文档管理"); its sections "Options", "Settings",
// "Headers" and the recent-file list are groups there. Any other key of the current user lies in
// the same file under "HKEY_CURRENT_USER/<key>", so that values written under a foreign key (the
// print service's profile) are found again under that key's name.
class CRegistry
{
public:
    inline static const QString kOrganisation = QStringLiteral("Pellam Software");
    inline static const QString kApplication = QStringLiteral("沛澜智慧文档管理");
    inline static const QString kProfileKey = QStringLiteral("Software\\Pellam Software\\沛澜智慧文档管理");

    // The program keeps no machine-wide keys; both flags are accepted for the callers' sake.
    explicit CRegistry(bool admin = false, bool readOnly = false);
    ~CRegistry();
    CRegistry(const CRegistry&) = delete;
    CRegistry& operator=(const CRegistry&) = delete;

    // Opens the key, creating it; false for an empty key or a read-only helper.
    bool CreateKey(const QString& key);
    // Opens an existing key (one that holds a value or a sub-key).
    bool Open(const QString& key);
    void Close();
    bool isOpen() const { return !m_group.isEmpty(); }

    bool Write(const QString& name, const QString& value);
    bool Write(const QString& name, quint32 value);
    bool Read(const QString& name, QString& value) const;
    bool Read(const QString& name, quint32& value) const;

    // The program's settings object (one per call, cheap).
    static std::unique_ptr<QSettings> profile();
    // A value of a section of the profile, or fallback.
    static QVariant GetProfileValue(const QString& section, const QString& entry, const QVariant& fallback);
    static int GetProfileInt(const QString& section, const QString& entry, int fallback);
    static void WriteProfileValue(const QString& section, const QString& entry, const QVariant& value);

    // The QSettings group of a registry key.
    static QString groupOfKey(const QString& key);

private:
    // The profile, inside this key's group.
    std::unique_ptr<QSettings> openKey() const;
    bool writeValue(const QString& name, const QVariant& value);
    // The value stored under name in this key; none when the key is closed or holds no such value.
    std::optional<QVariant> readValue(const QString& name) const;

    bool m_readOnly = false;
    QString m_group;
};

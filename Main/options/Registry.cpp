/*
 * Maps registry-style keys onto groups of one QSettings profile. A helper holds only a group name:
 * CreateKey or Open sets it, Close clears it, and each Read or Write opens a fresh QSettings
 * inside that group, so no settings object lives between calls. The group "/" stands for the
 * profile's top level, because an empty group means closed. The static profile functions skip the
 * key object and name a section directly.
 */
#include "options/Registry.h"

// The first flag is ignored; only the read-only flag changes behaviour, and only for writes and
// CreateKey.
CRegistry::CRegistry(bool, bool readOnly) : m_readOnly(readOnly) {}

CRegistry::~CRegistry()
{
    Close();
}

std::unique_ptr<QSettings> CRegistry::profile()
{
    return std::make_unique<QSettings>(kOrganisation, kApplication);
}

QString CRegistry::groupOfKey(const QString& key)
{
    QString path = key;
    path.replace(QLatin1Char('\\'), QLatin1Char('/'));
    while (path.startsWith(QLatin1Char('/')))
        path.remove(0, 1);
    while (path.endsWith(QLatin1Char('/')))
        path.chop(1);
    QString profileKey = kProfileKey;
    profileKey.replace(QLatin1Char('\\'), QLatin1Char('/'));
    // Example: "Software\Pellam Software\沛澜智慧文档管理\Options" gives "Options", the profile key alone
    // gives the top level, and "Software\Other\App" gives "HKEY_CURRENT_USER/Software/Other/App";
    // the comparison ignores case.
    if (path.compare(profileKey, Qt::CaseInsensitive) == 0)
        return QString();
    if (path.startsWith(profileKey + QLatin1Char('/'), Qt::CaseInsensitive))
        return path.mid(profileKey.size() + 1);
    return QStringLiteral("HKEY_CURRENT_USER/") + path;
}

bool CRegistry::CreateKey(const QString& key)
{
    Close();
    if (key.isEmpty() || m_readOnly)
        return false;
    // Nothing is written yet; the group only comes into being with its first value.
    m_group = groupOfKey(key);
    if (m_group.isEmpty())
        m_group = QStringLiteral("/");
    return true;
}

bool CRegistry::Open(const QString& key)
{
    Close();
    if (key.isEmpty())
        return false;
    const QString group = groupOfKey(key);
    // The top level counts as existing without a check; any other group must hold a value or a
    // sub-group.
    if (!group.isEmpty()) {
        auto settings = profile();
        settings->beginGroup(group);
        if (settings->childKeys().isEmpty() && settings->childGroups().isEmpty())
            return false;
    }
    m_group = group.isEmpty() ? QStringLiteral("/") : group;
    return true;
}

void CRegistry::Close()
{
    m_group.clear();
}

std::unique_ptr<QSettings> CRegistry::openKey() const
{
    auto settings = profile();
    settings->beginGroup(m_group == QLatin1String("/") ? QString() : m_group);
    return settings;
}

bool CRegistry::writeValue(const QString& name, const QVariant& value)
{
    if (!isOpen() || m_readOnly)
        return false;
    auto settings = openKey();
    settings->setValue(name, value);
    // Syncs right away so the status tells whether the file was written.
    settings->sync();
    return settings->status() == QSettings::NoError;
}

std::optional<QVariant> CRegistry::readValue(const QString& name) const
{
    if (!isOpen())
        return std::nullopt;
    auto settings = openKey();
    if (!settings->contains(name))
        return std::nullopt;
    return settings->value(name);
}

bool CRegistry::Write(const QString& name, const QString& value)
{
    return writeValue(name, value);
}

bool CRegistry::Write(const QString& name, quint32 value)
{
    return writeValue(name, value);
}

bool CRegistry::Read(const QString& name, QString& value) const
{
    const std::optional<QVariant> stored = readValue(name);
    if (!stored)
        return false;
    value = stored->toString();
    return true;
}

bool CRegistry::Read(const QString& name, quint32& value) const
{
    const std::optional<QVariant> stored = readValue(name);
    if (!stored)
        return false;
    bool ok = false;
    const uint read = stored->toUInt(&ok);
    // A stored value that is not a number returns false and leaves the caller's value untouched.
    if (!ok)
        return false;
    value = read;
    return true;
}

QVariant CRegistry::GetProfileValue(const QString& section, const QString& entry, const QVariant& fallback)
{
    auto settings = profile();
    settings->beginGroup(section);
    return settings->value(entry, fallback);
}

int CRegistry::GetProfileInt(const QString& section, const QString& entry, int fallback)
{
    bool ok = false;
    const int value = GetProfileValue(section, entry, fallback).toInt(&ok);
    // A stored value that is not a number gives the fallback rather than zero.
    return ok ? value : fallback;
}

namespace {

// True when writing the value would leave the stored text as it is: the same value, or a number or
// text that the profile already holds in the same written form.
bool storedAlready(const QSettings& settings, const QString& entry, const QVariant& value)
{
    if (!settings.contains(entry))
        return false;
    const QVariant stored = settings.value(entry);
    // Values of the same type compare directly; otherwise only a number compares against its text
    // form, as a number stored earlier may be read back as text.
    if (stored.metaType() == value.metaType())
        return stored == value;
    switch (value.typeId()) {
    case QMetaType::Int:
    case QMetaType::UInt:
    case QMetaType::LongLong:
    case QMetaType::ULongLong:
        return stored.typeId() == QMetaType::QString && stored.toString() == value.toString();
    default:
        return false;
    }
}

} // namespace

void CRegistry::WriteProfileValue(const QString& section, const QString& entry, const QVariant& value)
{
    auto settings = profile();
    settings->beginGroup(section);
    // Every write rewrites and syncs the whole profile file; an unchanged value is left alone.
    if (!storedAlready(*settings, entry, value))
        settings->setValue(entry, value);
}

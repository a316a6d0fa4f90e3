/*
 * Normalises server addresses and prefers one configured in the profile over the one built in.
 */
#include "options/ServerAddress.h"

#include "options/Registry.h"

#ifndef PELLAM_SERVER_ADDRESS
// A build can define another address in place of this one.
#define PELLAM_SERVER_ADDRESS "https://www.pellam.example/"
#endif

QUrl ParseServerBaseAddress(const QString& text)
{
    QUrl url(text.trimmed(), QUrl::StrictMode);
    const QString scheme = url.scheme().toLower();
    if (!url.isValid() || url.host().isEmpty() ||
        (scheme != QLatin1String("http") && scheme != QLatin1String("https")))
        return {};
    // No user or password in an address that is shown and logged.
    url.setUserInfo(QString());
    // Query and fragment are dropped so that relative addresses resolve against a plain base.
    url.setQuery(QString());
    url.setFragment(QString());
    if (!url.path().endsWith(QLatin1Char('/')))
        url.setPath(url.path() + QLatin1Char('/'));
    return url;
}

QUrl ServerBaseAddress()
{
    const QString configured =
        CRegistry::GetProfileValue(QStringLiteral("Settings"), QStringLiteral("ServerAddress"), QString())
            .toString();
    const QUrl url = ParseServerBaseAddress(configured);
    // An empty or unusable profile value falls back to the build's address.
    return url.isValid() ? url : ParseServerBaseAddress(QStringLiteral(PELLAM_SERVER_ADDRESS));
}

QUrl ServerAddress(const QString& relative)
{
    return ServerBaseAddress().resolved(QUrl(relative));
}

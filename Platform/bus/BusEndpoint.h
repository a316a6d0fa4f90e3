#pragma once

#include <QDBusConnection>
#include <QDBusMessage>
#include <QDBusVirtualObject>
#include <QList>
#include <QString>
#include <QVariantList>

#include <functional>

// One object on the bus that answers a fixed table of typed methods of one interface, and
// only to the current owner of the peer program's well-known name. A call with other
// argument types is answered with InvalidArgs, a call from anyone else with AccessDenied;
// neither reaches a handler.
class BusEndpoint : public QDBusVirtualObject
{
    Q_OBJECT
public:
    // Gets the call's arguments (already checked against the signature) and the caller's
    // unique name; returns the reply's arguments, or raises Failure for an error reply.
    using Handler = std::function<QVariantList(const QVariantList& arguments, const QString& sender)>;

    struct Failure
    {
        QString name; // the D-Bus error name
        QString text;
    };

    struct Method
    {
        QString name;
        QString inSignature;  // D-Bus signature of the arguments, e.g. "iis"
        QString outSignature; // of the reply
        QStringList argumentNames;
        Handler handler;
    };

    BusEndpoint(const QDBusConnection& connection, const QString& interfaceName, const QString& peerService,
                QObject* parent = nullptr);
    ~BusEndpoint() override;

    void addMethod(Method method);
    // Registers the object at path on the connection; false when the path is taken.
    bool registerAt(const QString& path);

    QString introspect(const QString& path) const override;
    bool handleMessage(const QDBusMessage& message, const QDBusConnection& connection) override;

private:
    const Method* findMethod(const QString& name) const;

    QDBusConnection m_connection;
    QString m_interface;
    QString m_peerService;
    QString m_path;
    QList<Method> m_methods;
};

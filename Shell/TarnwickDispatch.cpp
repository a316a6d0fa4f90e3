/*
 * Sends each command as a blocking D-Bus method call to the main program's object, with auto-start
 * allowed. After each call it records either the bus error or the program's refusal text. The
 * three public calls differ only in member, argument and timeout.
 */
#include "Shell/TarnwickDispatch.h"

#include "Platform/bus/BusNames.h"

#include <QDBusMessage>

CTarnwickDispatch::CTarnwickDispatch(const QDBusConnection& bus) : m_bus(bus) {}

bool CTarnwickDispatch::call(const QString& member, const QVariantList& arguments, int timeoutMs, int* result)
{
    QDBusMessage message =
        QDBusMessage::createMethodCall(TarnwickBus::kApplicationService, TarnwickBus::kApplicationPath,
                                       TarnwickBus::kApplicationInterface, member);
    message.setArguments(arguments);
    message.setAutoStartService(true);
    const QDBusMessage reply = m_bus.call(message, QDBus::Block, timeoutMs);
    // Cleared before the reply is looked at, so refusal() only ever describes the latest call.
    m_refusal.clear();
    if (reply.type() != QDBusMessage::ReplyMessage) {
        // A failure without an error name still leaves a non-empty lastError, so an empty
        // lastError means only success.
        m_lastError = reply.errorName().isEmpty() ? QStringLiteral("no reply") : reply.errorName();
        if (reply.errorName() == TarnwickBus::kRefusedError)
            m_refusal = reply.errorMessage();
        return false;
    }
    m_lastError.clear();
    if (result)
        *result = reply.arguments().isEmpty() ? 0 : reply.arguments().constFirst().toInt();
    return true;
}

bool CTarnwickDispatch::Show()
{
    return call(TarnwickBus::kShowMember, {}, kShowTimeoutMs, nullptr);
}

bool CTarnwickDispatch::AddFile(const QString& path, int* added)
{
    return call(TarnwickBus::kAddFileMember, {path}, kWorkTimeoutMs, added);
}

bool CTarnwickDispatch::ConvertToPDF(const QString& paths, int* result)
{
    return call(TarnwickBus::kConvertToPdfMember, {paths}, kWorkTimeoutMs, result);
}

#pragma once

#include <QDBusConnection>
#include <QString>

// The client of the main program's automation object "Tarnwick.Application". Calling it starts
// the program through the bus when it is not running. Every call answers whether it reached the
// program; the numbers that the program returns land in the out arguments.
class CTarnwickDispatch
{
public:
    explicit CTarnwickDispatch(const QDBusConnection& bus);

    bool Show();
    bool AddFile(const QString& path, int* added);
    bool ConvertToPDF(const QString& paths, int* result);

    // The bus's error of the last failed call; empty after a call that reached the program.
    QString lastError() const { return m_lastError; }
    // The reason the program gave when it refused the last call (kRefusedError), for the user;
    // empty otherwise.
    QString refusal() const { return m_refusal; }

    // How long a call may take: the program's start by the bus for Show; the intake of a large
    // folder and the conversion dialog (which waits for the user) for the others.
    static constexpr int kShowTimeoutMs = 120000;
    static constexpr int kWorkTimeoutMs = 0x7fffffff;

private:
    bool call(const QString& member, const QVariantList& arguments, int timeoutMs, int* result);

    QDBusConnection m_bus;
    QString m_lastError;
    QString m_refusal;
};

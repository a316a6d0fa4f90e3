#pragma once

#include <QString>
#include <QStringList>

#include <functional>

// What the automation object asks of the program. Each call ends by calling done with its result
// exactly once (later, when it runs a dialog); the object sends its reply then.
class IAutomationHandler
{
public:
    using Done = std::function<void(int result)>;
    virtual ~IAutomationHandler() = default;

    virtual void show(Done done) = 0;
    virtual void addFile(const QString& path, Done done) = 0;
    // The paths are already split from the call's text.
    virtual void convertToPdf(const QStringList& paths, Done done) = 0;
};

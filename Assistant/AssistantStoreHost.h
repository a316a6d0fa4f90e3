#pragma once

#include "store/host/StoreHost.h"

// The store's host inside the assistant: no window ever opens, messages go to the log, every
// question takes its default answer, options keep their defaults (the assistant reads no
// settings of the main program) and the data folder is the assistant's own root.
class AssistantStoreHost : public DefaultStoreHost
{
public:
    void message(const QString& text, const QString& caption, Icon icon, QWidget* owner = nullptr) override;
    QString dataFolder(const QString& sub = QString()) override;
    // The assistant never ends from inside the store: a fatal configuration error of one
    // library must not stop the scans of the others. Raises instead, which the scan catches.
    [[noreturn]] void fatalExit(int code) override;
};

// What fatalExit raises.
struct AssistantFatalError
{
    int code = 0;
};

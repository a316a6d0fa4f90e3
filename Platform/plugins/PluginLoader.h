#pragma once

#include <QObject>

// The programs' optional parts are Qt plugins ("libpellam_....so" beside the project's shared
// libraries), which they do not link so that the plugins' dependencies are not loaded at the
// start. Each part has one interface, declared with Q_DECLARE_INTERFACE by the layer that uses it.

// The instance of the plugin fileName, loaded on the first call for it, when it implements the
// interface iid; null, with a warning naming the file, when the file is missing or is not a plugin
// of that interface. A file that failed is not tried again for that interface. Thread-safe.
QObject* LoadPluginInstance(const char* fileName, const char* iid);

template <class Interface> Interface* LoadPlugin(const char* fileName)
{
    return qobject_cast<Interface*>(LoadPluginInstance(fileName, qobject_interface_iid<Interface*>()));
}

#pragma once

#include "store/host/StoreHost.h"

#include <QString>
#include <QVariant>

#include <functional>

// What the organisation dialogs ask of the world outside them: the user interaction, the notice
// that a library entry changed, options and the desktop's program chooser. The opener fills it;
// tests replace each piece, so no test ever waits on a modal loop.
struct DialogSeams
{
    // Questions and messages, file and folder choosers, and the dialogs another dialog opens.
    IUserInteraction* user = nullptr;
    // A library entry got a new name or new properties.
    std::function<void(int fileId)> fileChanged;
    // A value of the profile's "Options" section, or fallback.
    std::function<QVariant(const QString& key, const QVariant& fallback)> option;
    // The system's chooser of the program that opens a file.
    std::function<void(const QString& path)> openWith;
};

// Seams that ask through the host and read its options.
DialogSeams StandardDialogSeams(IStoreHost& host);

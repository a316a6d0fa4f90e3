#pragma once

#include "store/host/StoreHost.h"

#include <QString>
#include <QVariant>

#include <functional>

class QDialog;
class QWidget;

// What the organisation dialogs ask of the world outside them: questions and messages, file and
// folder choosers, nested dialogs, and the notice that a library entry changed. The opener fills
// it; tests replace each piece, so no test ever waits on a modal loop.
struct DialogSeams
{
    std::function<int(const QString& text, const QString& caption, IStoreHost::Buttons, IStoreHost::Icon)>
        ask;
    std::function<void(const QString& text, const QString& caption, IStoreHost::Icon)> message;
    // An existing file to read, or a file to write (the chooser asks before overwriting); empty
    // when the user cancelled.
    std::function<QString(QWidget* parent, const QString& caption, const QString& filter)> openFileName;
    std::function<QString(QWidget* parent, const QString& caption, const QString& filter)> saveFileName;
    std::function<QString(QWidget* parent, const QString& caption, const QString& start)> folderName;
    // Runs a dialog that another dialog opens; QDialog::exec by default.
    std::function<int(QDialog& dialog)> run;
    // A library entry got a new name or new properties.
    std::function<void(int fileId)> fileChanged;
    // A value of the profile's "Options" section, or fallback.
    std::function<QVariant(const QString& key, const QVariant& fallback)> option;
    // The system's chooser of the program that opens a file.
    std::function<void(const QString& path)> openWith;
};

// Seams that show real windows, asking through the host.
DialogSeams StandardDialogSeams(IStoreHost& host);

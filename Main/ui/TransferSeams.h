#pragma once

#include <QString>

#include <functional>

class CIDData;
class IUserInteraction;
class QWidget;

// The choosers the transfer dialogs run; tests put their own in, so that no file dialog ever opens
// in a test. Each answers the chosen path, or an empty text when the user cancelled.
using PathChooser = std::function<QString(QWidget* parent, const QString& start)>;
// The tag picker: edits the selection and answers true at OK.
using TagPicker = std::function<bool(QWidget* parent, CIDData& tags)>;

// Choosers that ask through user; without one they answer cancelled.
PathChooser FolderChooser(IUserInteraction* user, const QString& title);
PathChooser OpenZipChooser(IUserInteraction* user, const QString& title);
PathChooser SaveZipChooser(IUserInteraction* user, const QString& title);

// The filter of the zip file choosers.
QString ZipFileFilter();

#pragma once

#include <QString>

#include <memory>

class QFileDialog;
class QFileSystemModel;
class QWidget;

enum class FileDialogKind
{
    OpenOne,
    OpenSeveral,
    Save,
    Folder
};

// The program's file dialog of that kind, not yet shown. `start` is a folder to list or a file
// to propose in it; empty, the dialog lists the folder it showed last.
std::unique_ptr<QFileDialog> MakeFileDialog(FileDialogKind kind, QWidget* owner, const QString& caption,
                                            const QString& filter, const QString& start);

// Makes a folder model learn the types and icons of what it lists from their names alone.
void ListByNameOnly(QFileSystemModel& model);

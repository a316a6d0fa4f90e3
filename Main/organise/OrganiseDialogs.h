#pragma once

#include "ui/DialogSeams.h"

#include <QList>

struct LibraryContext;
class QWidget;

// The information dialog for files of one library: one file opens its file-information dialog,
// several the multiple-file dialog. Returns the dialog's result; 0 without ids.
int ShowFileInformation(LibraryContext& context, const QList<int>& fileIds, DialogSeams& seams,
                        QWidget* parent = nullptr);

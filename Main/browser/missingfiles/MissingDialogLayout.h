#pragma once

#include <QString>

class QDialog;
class QPushButton;

// The shared face of the two missing-file dialogs: the warning icon, the common first line, the
// dialog's own question and its two buttons, the first one the default.
void LayOutMissingDialog(QDialog* dialog, const QString& question, QPushButton* first, QPushButton* second);

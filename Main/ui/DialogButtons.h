#pragma once

#include <QString>

class QDialog;
class QDialogButtonBox;

// The OK and Cancel buttons of a dialog, bound to its accept and reject; okText defaults to "确定".
QDialogButtonBox* MakeOkCancelButtons(QDialog* dialog, const QString& okText = QString());

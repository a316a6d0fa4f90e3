/*
 * Marks drag data with a private format and recognises a drag by that format alone; the stored
 * value is never read.
 */
#include "ui/OwnDrag.h"

#include <QMimeData>

namespace {
const QString kOwnDragFormat = QStringLiteral("application/x-pellam-own-drag");
} // namespace

void MarkOwnDrag(QMimeData& data)
{
    data.setData(kOwnDragFormat, QByteArrayLiteral("1"));
}

bool IsOwnDrag(const QMimeData* data)
{
    return data && data->hasFormat(kOwnDragFormat);
}

#pragma once

class QMimeData;

// Files dragged out of the program's own trees and list carry a mark, so that the program's
// windows never take them for files dropped from outside (which they open or add).
void MarkOwnDrag(QMimeData& data);
bool IsOwnDrag(const QMimeData* data);

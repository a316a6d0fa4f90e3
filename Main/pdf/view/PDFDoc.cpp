#include "pdf/view/PDFDoc.h"

#include "command/CommandIds.h"

#include <QFileInfo>

CPDFDoc::CPDFDoc(QObject* parent) : QObject(parent)
{
    // Closing goes through the window's own close button; the close command leaves it open.
    commands().on(Cmd::FileClose, [] {});
}

bool CPDFDoc::OnOpenDocument(const QString& path)
{
    const QFileInfo info(path);
    if (!info.isFile() || !info.isReadable())
        return false;
    m_filePath = info.absoluteFilePath();
    return true;
}

/*
 * Resolves missing library files one at a time. The constructor installs default seams: the
 * several-files dialog, the one-file dialog and the host's file chooser. Each answers false or
 * empty when the context or its host is absent. resolve first asks whether to remove the entry;
 * yes goes to the remove handler or deletes the row directly. No opens the chooser, rejects a file
 * whose name differs from the recorded one, and passes the rest to RelocateMissingFile, turning
 * every failure into a host message and Cancelled.
 */
#include "browser/missingfiles/MissingFileResolver.h"

#include "browser/missingfiles/MissingFileDlg.h"
#include "browser/missingfiles/MissingFilesDlg.h"
#include "store/host/StoreHost.h"
#include "store/tables/LibraryContext.h"

#include "store/tables/MissingFileRelocation.h"
#include "store/tables/TFiles.h"

#include <QCoreApplication>
#include <QFileInfo>

namespace {

QString tr(const char* text)
{
    return QCoreApplication::translate("MissingFileResolver", text);
}

// The library's dialogs run through its host; without one nothing is asked.
bool runThroughHost(const LibraryContext* context, QDialog& dialog)
{
    // A null context, a null host or any result other than Accepted gives false.
    return context && context->host && context->host->run(dialog) == QDialog::Accepted;
}

} // namespace

MissingFileResolver::MissingFileResolver(LibraryContext* context, QWidget* owner)
    : m_context(context), m_owner(owner), m_askGoThrough([context](QWidget* parent) {
          CMissingFilesDlg dialog(parent);
          return runThroughHost(context, dialog);
      }),
      m_askRemove([context](const QString& path, QWidget* parent) {
          CMissingFileDlg dialog(path, parent);
          return runThroughHost(context, dialog);
      }),
      m_chooseFile([context](const QString& missingPath, QWidget* parent) {
          // Without a host the path is empty, which resolve reads as no file chosen.
          return context && context->host
                     ? context->host->openFileName(parent, QString(), QString(), missingPath)
                     : QString();
      })
{}

bool MissingFileResolver::confirmGoThrough() const
{
    // An unset seam counts as declined.
    return m_askGoThrough && m_askGoThrough(m_owner);
}

MissingFileResolver::Outcome MissingFileResolver::resolve(const Entry& entry) const
{
    // Without the removal question nothing can be decided, so the operation ends.
    if (!m_askRemove)
        return Outcome::Cancelled;
    if (m_askRemove(entry.path, m_owner)) {
        if (m_removeEntry)
            return m_removeEntry(entry);
        // Only this entry: the rest of the selection is not touched.
        CTFiles files(m_context);
        if (files.DeleteByID(entry.idFile))
            return Outcome::Removed;
        m_context->host->message(tr("无法从库中移除此文件。"), QString(), IStoreHost::Error);
        return Outcome::Cancelled;
    }
    // An unset chooser behaves as if nothing was chosen, giving NotRelocated.
    const QString chosen = m_chooseFile ? m_chooseFile(entry.path, m_owner) : QString();
    if (chosen.isEmpty())
        return Outcome::NotRelocated;
    // Only the file-name part is compared, case-sensitively: /new/a.pdf passes for a recorded
    // a.pdf, while /new/A.pdf ends the operation.
    if (QFileInfo(chosen).fileName() != entry.name) {
        m_context->host->message(tr("文件名不匹配！ 操作取消"), QString(), IStoreHost::Warning);
        return Outcome::Cancelled;
    }
    QString refusal;
    switch (RelocateMissingFile(m_context, entry.idFile, chosen, &refusal)) {
    case RelocationResult::Done:
        return Outcome::Relocated;
    case RelocationResult::NotAFile:
        m_context->host->message(tr("无法读取所选文件。"), QString(), IStoreHost::Error);
        break;
    case RelocationResult::CopyFailed:
        m_context->host->message(tr("无法将文件复制回存储库。"), QString(), IStoreHost::Error);
        break;
    case RelocationResult::Refused:
        // For Refused the text RelocateMissingFile wrote into refusal is shown as given.
        m_context->host->message(refusal, QString(), IStoreHost::Warning);
        break;
    case RelocationResult::NoSuchRow:
    case RelocationResult::DatabaseError:
        m_context->host->message(tr("无法更新此文件在库中的位置。"), QString(), IStoreHost::Error);
        break;
    }
    // Every failure reaches this line after its message; only Done gives Relocated.
    return Outcome::Cancelled;
}

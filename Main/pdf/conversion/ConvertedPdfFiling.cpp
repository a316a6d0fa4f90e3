/*
 * Decides where a converted PDF is written and how it is filed in the library; the image path and
 * the printer path both use it. OutputPath picks the folder from the library's mode and lets
 * FreePdfPath find a name that no file or library row takes. FileInLibrary then writes the
 * record's information into the PDF and adds the file through either the repository import or the
 * direct file intake.
 */
#include "pdf/conversion/ConvertedPdfFiling.h"

#include "pdf/conversion/ConversionTarget.h"

#include "pdf/binding/PdfProperties.h"
#include "store/host/StoreError.h"
#include "store/host/StoreHost.h"
#include "store/intake/AddFileOptions.h"
#include "store/intake/FilesIntake.h"
#include "store/intake/RepositoryImport.h"
#include "store/tables/LibraryContext.h"
#include "store/tables/RepositoryInfo.h"
#include "store/tables/RowFileRefusal.h"
#include "store/tables/TFiles.h"

#include <QCoreApplication>
#include <QFile>
#include <QFileInfo>

namespace ConvertedPdfFiling {
namespace {

QString tr(const char* text)
{
    return QCoreApplication::translate("CConvertToPDFDlg", text);
}

bool taken(const QString& path, CLibraryDatabase* library)
{
    const QFileInfo info(path);
    // isSymLink catches a link whose target is gone, which exists() reports as absent. A non-empty
    // refusal from WriteTargetRefusal also marks the path as taken.
    return info.exists() || info.isSymLink() || !WriteTargetRefusal(library, path).isEmpty();
}

} // namespace

QString FreePdfPath(const QString& folder, const QString& title, CLibraryDatabase* library)
{
    QString candidate = folder + title + QStringLiteral(".pdf");
    // Example: folder "/d/" and title "a" give "/d/a.pdf"; if that is taken, "/d/a(1).pdf", then
    // "/d/a(2).pdf", until a free one is found.
    for (int n = 1; taken(candidate, library); ++n)
        candidate = folder + title + QStringLiteral("(%1).pdf").arg(n);
    return candidate;
}

QString ConversionFolder()
{
    return XdgDataFolder(QStringLiteral("Pellam Document/"), QStringLiteral("Conversion/"));
}

QString OutputPath(const QString& sourcePath, const QString& name, bool repositoryMode,
                   CLibraryDatabase* library)
{
    // completeBaseName drops only the last extension: "report.v2.docx" gives "report.v2", while
    // ".docx" gives an empty title.
    const QString title = QFileInfo(name).completeBaseName();
    QString folder;
    if (repositoryMode) {
        folder = ConversionFolder();
    } else {
        folder = QFileInfo(sourcePath).absolutePath();
        // The slash is needed because FreePdfPath appends the title directly to the folder.
        if (!folder.endsWith(QLatin1Char('/')))
            folder += QLatin1Char('/');
    }
    if (folder.isEmpty() || title.isEmpty())
        return QString();
    return FreePdfPath(folder, title, library);
}

int FileInLibrary(const QString& pdfPath, const PdfInfoRecord& record, int collectionId,
                  const ConversionTarget& target, IStoreHost& host)
{
    WritePdfProperties(pdfPath, record);

    AddFileOptions options;
    options.collectionValue = collectionId;
    options.collectionOffset = 0;
    // Each given flag is set, so the intake uses the record's texts.
    options.texts.given.title = options.texts.given.author = options.texts.given.subject = 1;
    options.texts.title = record.Title;
    options.texts.author = record.Author;
    options.texts.subject = record.Subject;
    options.texts.given.comments = 1;
    options.texts.comments = record.Comments;
    options.texts.given.tags = 1;
    options.texts.tags = record.Keywords;

    const bool repositoryMode = target.context->repositoryFlag == LibraryMode::Repository;
    int added = 0;
    try {
        if (repositoryMode) {
            added = ImportFilesToRepository({pdfPath}, &options, *target.repository, true);
        } else {
            CTFiles files(target.context);
            added = AddFiles(files, nullptr, {pdfPath}, &options);
        }
    } catch (const StoreError&) {
        added = -1; // nothing of a database error reaches the caller
    }
    // Only a count of zero gets this message; -1 after a StoreError returns silently.
    if (added == 0)
        host.message(tr("There has been a problem with PDF creation. File: %1.").arg(record.Name), QString(),
                     IStoreHost::Error);
    // The repository holds its own copy.
    if (repositoryMode)
        QFile::remove(pdfPath);
    return added;
}

} // namespace ConvertedPdfFiling

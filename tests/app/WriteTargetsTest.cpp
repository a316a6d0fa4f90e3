// Every road that writes a file at a path the user chose, aimed at each kind of file the user
// keeps: the open library (by its path, through a link, through "dir/.."), the program's global
// settings, another row's file, a file of the user's and nothing at all. A kept file keeps its
// bytes, its inode and its rows, and the refusal names it; a file of the user's is replaced only
// by the roads that replace a file of that name.

#include "BrowserTestHost.h"
#include "LibraryFixture.h"
#include "LibraryProgram.h"
#include "StoreTestSql.h"

#include "Platform/pdf/PdfComponentRegistry.h"
#include "app/LibraryOpening.h"
#include "browser/document/LibraryDoc.h"
#include "browser/window/LibraryView.h"
#include "command/CommandIds.h"
#include "pdf/conversion/ConvertedPdfFiling.h"
#include "pdf/view/PdfFileWrites.h"
#include "pdf/view/PdfViewServices.h"
#include "store/dbfiles/PathIdentity.h"
#include "store/dbfiles/ProtectedFiles.h"
#include "store/tables/FileLocations.h"
#include "store/tables/MissingFileRelocation.h"
#include "transfer/TagListFile.h"
#include "transfer/TransferExport.h"
#include "transfer/ZipWriter.h"
#include "transfer/libraryarchive/LibraryArchiveImport.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <functional>
#include <memory>

namespace {

enum class Kind
{
    OpenLibrary,
    OpenLibraryThroughLink,
    OpenLibraryThroughDotDot,
    GlobalSettings,
    AnotherRowsFile,
    ForeignFile,
    Nothing
};

const char* kindName(Kind kind)
{
    switch (kind) {
    case Kind::OpenLibrary:
        return "the open library";
    case Kind::OpenLibraryThroughLink:
        return "the open library through a link";
    case Kind::OpenLibraryThroughDotDot:
        return "the open library through dir/..";
    case Kind::GlobalSettings:
        return "the global settings database";
    case Kind::AnotherRowsFile:
        return "another row's file";
    case Kind::ForeignFile:
        return "a file of the user's";
    case Kind::Nothing:
        return "nothing there";
    }
    return "";
}

bool isKept(Kind kind)
{
    return kind != Kind::ForeignFile && kind != Kind::Nothing;
}

QByteArray readAll(const QString& path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray("<missing>");
}

bool writeFile(const QString& path, const QByteArray& bytes)
{
    QFile file(path);
    return file.open(QIODevice::WriteOnly | QIODevice::Truncate) && file.write(bytes) == bytes.size();
}

// One library open in the program's window, with the files the roads write from, and the target.
class Cell
{
public:
    // extension: the name every file of the cell ends with, as the road needs it.
    Cell(const QString& extension, Kind kind) : m_extension(extension)
    {
        for (const char* name : {"XDG_CONFIG_HOME", "XDG_DATA_HOME", "XDG_CACHE_HOME"})
            qputenv(name, QFile::encodeName(m_dir.path() + '/' + QString::fromLatin1(name)));
        QDir().mkpath(folder() + QStringLiteral("sub"));
        QDir().mkpath(m_dir.path() + QStringLiteral("/src"));
        QDir().mkpath(QFileInfo(GlobalSettingsDatabasePath()).absolutePath());
        EXPECT_TRUE(CreateFixtureLibrary(GlobalSettingsDatabasePath()));
        library = folder() + QStringLiteral("Lib") + extension;
        EXPECT_TRUE(CreateFixtureLibrary(library));
        QFile::link(library, folder() + QStringLiteral("Link") + extension);
        writeFile(folder() + QStringLiteral("row") + extension, "the row's only copy");
        writeFile(folder() + QStringLiteral("foreign") + extension, "the user's file");
        target = targetOf(kind);
        // The row a road exports or relocates is named like the target, its file lies elsewhere.
        source = m_dir.path() + QStringLiteral("/src/") + QFileInfo(target).fileName();
        writeFile(source, "new bytes");
        {
            CLibraryDatabase db;
            EXPECT_TRUE(db.Open(library));
            AddFixtureFile(db, FixtureFile{folder() + QStringLiteral("row") + extension,
                                           QStringLiteral("row") + extension});
            exportedRow = AddFixtureFile(db, FixtureFile{source, QFileInfo(target).fileName()});
            missingRow = AddFixtureFile(
                db, FixtureFile{m_dir.path() + QStringLiteral("/gone/") + QFileInfo(target).fileName(),
                                QFileInfo(target).fileName()});
            db.Close();
        }
        PdfComponentRegistry::Register(PdfComponentRegistry::kPdfLibraryProgId,
                                       [] { return std::make_unique<QObject>(); });
        program = std::make_unique<LibraryProgram>(host);
        EXPECT_TRUE(program->windows.openLibrary(library));
        CLibraryView* view = program->registry.find(library);
        EXPECT_NE(view, nullptr);
        context = view ? view->Document()->Context() : nullptr;
    }
    ~Cell() { program.reset(); }

    QString folder() const { return m_dir.path() + QStringLiteral("/lib/"); }
    QStringList rows() const
    {
        QList<FileLocation> files;
        EXPECT_TRUE(LoadFileLocations(*context->database, files));
        QStringList lines;
        for (const FileLocation& file : files)
            lines << QStringLiteral("%1|%2|%3").arg(file.id).arg(file.path, file.name);
        return lines;
    }
    // A library archive beside the cell's folder holding a library under the target's name.
    QString archiveForTarget()
    {
        const QString archived = m_dir.path() + QStringLiteral("/archived.twk");
        const QString archive = m_dir.path() + QStringLiteral("/archive.zip");
        ZipWriter writer;
        if (!CreateFixtureLibrary(archived) || !writer.Create(archive, {}) ||
            !writer.AddFile(QFileInfo(target).fileName(), archived) || !writer.Close())
            ADD_FAILURE() << "archive not made";
        return archive;
    }

    BrowserTestHost host;
    std::unique_ptr<LibraryProgram> program;
    LibraryContext* context = nullptr;
    QString library;
    QString target;
    QString source;
    int exportedRow = 0;
    int missingRow = 0;

private:
    QString targetOf(Kind kind) const
    {
        switch (kind) {
        case Kind::OpenLibrary:
            return library;
        case Kind::OpenLibraryThroughLink:
            return folder() + QStringLiteral("Link") + m_extension;
        case Kind::OpenLibraryThroughDotDot:
            return folder() + QStringLiteral("sub/../Lib") + m_extension;
        case Kind::GlobalSettings:
            return GlobalSettingsDatabasePath();
        case Kind::AnotherRowsFile:
            return folder() + QStringLiteral("row") + m_extension;
        case Kind::ForeignFile:
            return folder() + QStringLiteral("foreign") + m_extension;
        case Kind::Nothing:
            return folder() + QStringLiteral("new") + m_extension;
        }
        return QString();
    }

    QTemporaryDir m_dir;
    QString m_extension;
};

struct Road
{
    const char* name;
    // The name the road's files end with (the zip export adds ".zip" to any other).
    const char* extension;
    // Whether a file of the user's at the target is replaced (else it is left as it was).
    bool replacesForeign;
    // Whether the road writes a file where there was none.
    bool creates;
    // Runs the road at the cell's target; what it said (messages, reports, errors).
    std::function<QString(Cell& cell)> run;
    // The fixed text the road shows for a library open in its window, if it has one.
    const char* openLibraryText = nullptr;
};

QString folderOf(const QString& path)
{
    const int slash = path.lastIndexOf('/');
    return path.left(slash);
}

QString said(const ExportReport& report)
{
    return (QStringList(report.error) + report.failed).join('\n');
}

const Road kRoads[] = {
    {"new library", ".twk", true, true,
     [](Cell& cell) {
         cell.program->windows.setChooser(
             [&cell](LibraryOpening::Choice, const QString&, const QString&) { return cell.target; });
         cell.program->router.route(Cmd::NewLibrary);
         return cell.host.messages.join('\n');
     },
     "这个库已经存在并且是开放的,请关闭库并重试"},
    {"library archive import", ".twk", true, true,
     [](Cell& cell) {
         const QString archive = cell.archiveForTarget();
         QString opened;
         ImportLibraryFromZip(
             folderOf(cell.target), archive, {}, &opened, cell.host,
             [&cell](const QString& path) { return cell.program->windows.writeTargetRefusal(path); });
         return cell.host.messages.join('\n');
     }},
    {"folder export", "", true, true,
     [](Cell& cell) {
         return said(ExportSelectionToFolder(*cell.context, {cell.exportedRow}, folderOf(cell.target)));
     }},
    {"zip export", ".zip", true, true,
     [](Cell& cell) {
         return said(ExportSelectionToZip(*cell.context, {cell.exportedRow}, cell.target, {}, false));
     }},
    {"tag-list export", "", true, true,
     [](Cell& cell) {
         QString error;
         WriteTagListFile(cell.target, {QStringLiteral("标签")}, error, cell.context->database);
         return error;
     }},
    {"PDF export", "", true, true,
     [](Cell& cell) {
         PdfViewServices services;
         services.targetRefusal = [](const QString& libraryPath, const QString& target) {
             return LibraryOpening::TargetRefusalInLibrary(libraryPath, target);
         };
         return PdfFileWrites::exportCopy(services, cell.source, cell.target, cell.library);
     }},
    {"relocation of a missing file", "", false, false,
     [](Cell& cell) {
         QString refusal;
         RelocateMissingFile(cell.context, cell.missingRow, cell.target, &refusal);
         return refusal;
     }},
    {"conversion output", ".pdf", false, true,
     [](Cell& cell) {
         // The PDF goes where the filing chose: a kept or existing file is never chosen.
         const QString output = ConvertedPdfFiling::FreePdfPath(
             folderOf(cell.target) + '/', QFileInfo(cell.target).completeBaseName(), cell.context->database);
         writeFile(output, "converted");
         return QString();
     }},
};

TEST(WriteTargetsTest, NoRoadReplacesAKeptFileAndEachSaysWhich)
{
    const Kind kinds[] = {Kind::OpenLibrary,    Kind::OpenLibraryThroughLink, Kind::OpenLibraryThroughDotDot,
                          Kind::GlobalSettings, Kind::AnotherRowsFile,        Kind::ForeignFile,
                          Kind::Nothing};
    for (const Road& road : kRoads) {
        for (const Kind kind : kinds) {
            SCOPED_TRACE(std::string(road.name) + " onto " + kindName(kind));
            const QString extension = QString::fromLatin1(road.extension);
            // The settings database's name is fixed: a road that names its files otherwise cannot
            // reach it.
            if (kind == Kind::GlobalSettings && !extension.isEmpty() && extension != QLatin1String(".twk"))
                continue;
            Cell cell(extension.isEmpty() ? QStringLiteral(".twk") : extension, kind);
            ASSERT_NE(cell.context, nullptr);
            const QString kept = QFileInfo(cell.target).canonicalFilePath();
            const QByteArray before = readAll(cell.target);
            const PathIdentity identity = PathIdentity::of(cell.target);
            const QStringList rows = cell.rows();

            const QString text = road.run(cell);

            if (isKept(kind)) {
                EXPECT_EQ(readAll(cell.target), before);
                EXPECT_EQ(PathIdentity::of(cell.target), identity) << "the file was replaced";
                EXPECT_EQ(cell.rows(), rows);
                if (road.name == std::string("conversion output"))
                    continue; // it never refuses: it takes another name
                const bool openText = road.openLibraryText && kind != Kind::GlobalSettings &&
                                      kind != Kind::AnotherRowsFile &&
                                      text.contains(QString::fromUtf8(road.openLibraryText));
                EXPECT_TRUE(openText || text.contains(QFileInfo(cell.target).fileName()))
                    << text.toStdString();
                EXPECT_FALSE(kept.isEmpty());
            } else if (kind == Kind::ForeignFile) {
                EXPECT_EQ(readAll(cell.target) != before, road.replacesForeign) << text.toStdString();
            } else {
                EXPECT_EQ(QFileInfo::exists(cell.target), road.creates) << text.toStdString();
            }
        }
    }
}

} // namespace

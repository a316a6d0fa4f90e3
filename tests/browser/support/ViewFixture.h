#pragma once

#include "BrowserTestHost.h"
#include "LibraryFixture.h"
#include "browser/document/BrowserHost.h"
#include "browser/document/LibraryDoc.h"
#include "browser/filelist/DocumentFileList.h"
#include "browser/missingfiles/MissingFileResolver.h"
#include "browser/window/LibraryView.h"
#include "command/CommandRouter.h"

#include "Platform/pdf/PdfComponentRegistry.h"
#include "store/tables/TableRows.h"

#include <gtest/gtest.h>

#include <QMainWindow>
#include <QTemporaryDir>

#include <functional>
#include <memory>

// Records what the library windows ask of the application, with a command router of its own.
class RecordingBrowserHost : public IBrowserHost
{
public:
    CommandRouter& commandRouter() override { return router; }
    QString searchText() override { return search; }
    int searchField() override { return field; }
    // "1 <mode> <path>" when the view shows its library, "0 <mode> <path>" when it cannot.
    void libraryShown(const QString& path, int mode, CLibraryView*) override
    {
        states << QStringLiteral("1 %1 %2").arg(mode).arg(path);
        registered << path;
    }
    void libraryFailed(const QString& path, int mode) override
    {
        states << QStringLiteral("0 %1 %2").arg(mode).arg(path);
    }
    void openFileWithViewer(const QString& path, const QString&) override { opened << path; }
    QString askText(QWidget*, const QString&, const QString&, const QString&) override { return typed; }
    // "STOP <probe>" and "START <probe>" in the same log as the library states.
    void broadcastAssistantStop() override
    {
        states << QStringLiteral("STOP ") + (probe ? probe() : QString());
        broadcasts << QStringLiteral("stop");
    }
    void broadcastAssistantStart() override
    {
        states << QStringLiteral("START ") + (probe ? probe() : QString());
        broadcasts << QStringLiteral("start");
    }
    void setUpMissingFileQuestions(MissingFileResolver& resolver) override
    {
        IBrowserHost::setUpMissingFileQuestions(resolver);
        if (missingQuestions)
            missingQuestions(resolver);
    }
    void addWorkspaceButtons() override { ++workspaceButtons; }
    void removeWorkspaceButtons(const QString&) override { --workspaceButtons; }
    QStringList chooseFilesToAdd(QWidget*) override { return toAdd; }
    void broadcastRefreshFile(int idFile) override { refreshedFiles << idFile; }

    CommandRouter router;

    QString search;
    // What the user types when asked for a text (a null text cancels).
    QString typed;
    int field = 0;
    QStringList states;
    QStringList registered;
    QStringList opened;
    // What the test looks at whenever the assistant is told something.
    std::function<QString()> probe;
    int workspaceButtons = 0;
    // The test's answers to the missing-file questions (by default each leaves the file alone).
    std::function<void(MissingFileResolver&)> missingQuestions;
    QList<int> refreshedFiles;
    // The files picked in the add-files dialog.
    QStringList toAdd;
    QStringList broadcasts;
};

// A library made by the test and shown in a view inside a dock host, as a child window shows it.
class ViewFixture
{
public:
    ViewFixture()
    {
        PdfComponentRegistry::Register(PdfComponentRegistry::kPdfLibraryProgId,
                                       [] { return std::make_unique<QObject>(); });
        libraryPath = dir.path() + "/Projects.twk";
        CreateFixtureLibrary(libraryPath);
    }

    int Add(const FixtureFile& file)
    {
        CLibraryDatabase db;
        db.OpenConnection(libraryPath);
        const int id = AddFixtureFile(db, file);
        db.Close();
        return id;
    }
    void Execute(const QString& sql)
    {
        CLibraryDatabase db;
        db.OpenConnection(libraryPath);
        if (!ExecuteStatement(&db, [&] { return sql; }))
            ADD_FAILURE() << sql.toStdString();
        db.Close();
    }

    // Opens the library in a fresh view; false when the view could not be created.
    bool Open()
    {
        Close();
        doc = std::make_unique<CLibraryDoc>(libraryPath, storeHost, storeHost.properties);
        host = std::make_unique<QMainWindow>();
        view = new CLibraryView(doc.get(), browserHost, host.get());
        if (!view->Create()) {
            delete view;
            view = nullptr;
            return false;
        }
        host->setCentralWidget(view);
        host->resize(900, 600);
        host->show();
        view->InitialUpdate();
        return true;
    }
    // The host owns the view; the document goes last.
    void Close()
    {
        host.reset();
        view = nullptr;
        doc.reset();
    }
    ~ViewFixture() { Close(); }

    CDocumentFileList* List() const { return view->FileList(); }
    // The ids of the listed files, in list order.
    QList<int> ListedIds() const
    {
        QList<int> ids;
        for (int row = 0; row < doc->EntryCount(); ++row)
            ids << doc->Entry(row)->idFile;
        return ids;
    }
    FileListModel* Model() const { return view->FileList()->Model(); }
    // Loads every row and returns the column's texts in list order.
    QStringList Column(int column) const
    {
        Model()->CacheHint(0, Model()->rowCount() - 1);
        QStringList texts;
        for (int row = 0; row < Model()->rowCount(); ++row)
            texts << Model()->data(Model()->index(row, column)).toString();
        return texts;
    }

    BrowserTestHost storeHost;
    RecordingBrowserHost browserHost;
    QTemporaryDir dir;
    QString libraryPath;
    std::unique_ptr<CLibraryDoc> doc;
    std::unique_ptr<QMainWindow> host;
    CLibraryView* view = nullptr;
};

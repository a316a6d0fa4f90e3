/*
 * Gives the dialog tests a Library fixture: a fresh library file in a temporary folder with its
 * default tags deleted, a context on it, and seams whose scripted user answers from fixture
 * fields. The seam lambdas read answer, chosenFile, runner and options when they are called. Tests
 * can therefore set those fields after SetUp and before opening a dialog, then read questions,
 * messages and changedFiles. The helpers build a small .docx with libzip and read its core
 * properties back through the unzip tool.
 */
#pragma once

// The organisation dialogs' tests: an application, a new library without its default tags, and
// seams that answer instead of a user.

#include "ScriptedUserInteraction.h"
#include "TestProperties.h"
#include "store/host/StoreHost.h"
#include "store/schema/LibraryDatabase.h"
#include "store/tables/IDData.h"
#include "store/tables/LibraryContext.h"
#include "store/tables/OrganiseEdits.h"
#include "store/tables/TFiles.h"
#include "store/tables/TTags.h"
#include "ui/DialogSeams.h"

#include <QApplication>
#include <QDialog>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <zip.h>

#include <functional>
#include <memory>

namespace OrganiseTest {

inline void ensureApplication()
{
    // argc and argv are static because QApplication keeps referring to them for its whole life.
    static int argc = 1;
    static char name[] = "organise-tests";
    static char* argv[] = {name, nullptr};
    // Lives until the test program ends.
    static QApplication application(argc, argv);
}

inline bool writeFile(const QString& path, const QByteArray& data)
{
    QFile file(path);
    // True only when the file opened and every byte was written.
    return file.open(QIODevice::WriteOnly) && file.write(data) == data.size();
}

inline QByteArray readFile(const QString& path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// A small .docx whose core properties carry this title and author.
inline bool makeDocx(const QString& path, const QString& title, const QString& author)
{
    // Title and author go into the XML unescaped, so callers pass text without XML special
    // characters.
    const QByteArray core =
        "<?xml version=\"1.0\" encoding=\"UTF-8\" standalone=\"yes\"?>\n<cp:coreProperties "
        "xmlns:cp=\"http://schemas.openxmlformats.org/package/2006/metadata/core-properties\" "
        "xmlns:dc=\"http://purl.org/dc/elements/1.1/\"><dc:title>" +
        title.toUtf8() + "</dc:title><dc:creator>" + author.toUtf8() + "</dc:creator></cp:coreProperties>";
    const QList<QPair<const char*, QByteArray>> members = {{"[Content_Types].xml", "<Types/>"},
                                                           {"docProps/core.xml", core},
                                                           {"word/document.xml", "<w:document/>"}};
    int error = 0;
    zip_t* archive = zip_open(QFile::encodeName(path).constData(), ZIP_CREATE | ZIP_TRUNCATE, &error);
    if (!archive)
        return false;
    for (const auto& [name, data] : members) {
        // With 0 for freep, libzip neither copies nor frees the buffer; it reads it at zip_close,
        // while members still exists.
        zip_source_t* source = zip_source_buffer(archive, data.constData(), zip_uint64_t(data.size()), 0);
        if (!source || zip_file_add(archive, name, source, ZIP_FL_ENC_UTF_8) < 0) {
            // Drops the archive without writing it.
            zip_discard(archive);
            return false;
        }
    }
    return zip_close(archive) == 0;
}

// The document's docProps/core.xml as unzip prints it.
inline QString coreXmlOf(const QString& path)
{
    QProcess unzip;
    unzip.start(QStringLiteral("unzip"), {QStringLiteral("-p"), path, QStringLiteral("docProps/core.xml")});
    // A fixed text on failure makes a comparison with the expected XML fail readably.
    if (!unzip.waitForFinished(30000) || unzip.exitCode() != 0)
        return QStringLiteral("unzip failed");
    return QString::fromUtf8(unzip.readAllStandardOutput());
}

class Library : public testing::Test
{
protected:
    void SetUp() override
    {
        ensureApplication();
        ASSERT_TRUE(m_dir.isValid());
        ASSERT_TRUE(m_database.Open(m_dir.filePath(QStringLiteral("t.twk"))));
        context.database = &m_database;
        context.libraryPath = m_dir.filePath(QStringLiteral("t.twk"));
        context.host = &host;
        context.properties = &OrganiseTest::properties();
        // Deleting the tags a new library starts with makes tagNames begin empty. ASSERT_TRUE
        // stops SetUp at the first failed deletion.
        CIDData defaults;
        CTTags(&m_database).GetAllTags(defaults);
        for (int id : std::as_const(defaults.ids))
            ASSERT_TRUE(DeleteTagByID(&m_database, id));

        user.onAsk = [this](const ScriptedUserInteraction::Box&) { return answer; };
        user.onChoose = [this](const ScriptedUserInteraction::Choice&) { return chosenFile; };
        // Without a runner, a dialog is rejected without being shown.
        user.onRun = [this](QDialog& dialog) { return runner ? runner(dialog) : int(QDialog::Rejected); };
        seams.user = &user;
        // Records the id of every file a dialog reports as changed, in order.
        seams.fileChanged = [this](int id) { changedFiles << id; };
        seams.option = [this](const QString& key, const QVariant& fallback) {
            // A key not in options yields the caller's fallback.
            return options.value(key, fallback);
        };
        // Opening a file does nothing, so no outside program starts.
        seams.openWith = [](const QString&) {};
    }

    QString path(const QString& name) const { return m_dir.filePath(name); }

    int addTag(const QString& name) { return CTTags(&m_database).FindOrAdd(name); }
    QStringList tagNames()
    {
        CIDData all;
        CTTags(&m_database).GetAllTags(all);
        return all.names;
    }
    QStringList tagsOf(int fileId)
    {
        CIDData tags;
        CTTags(&m_database).LoadFileTags(tags, fileId);
        // Sorted, so comparisons do not depend on the order of loading.
        tags.names.sort();
        return tags.names;
    }
    int addFile(const QString& filePath, const QString& title = QString(), const QString& author = QString())
    {
        CTFiles record(&context);
        record.Path = filePath;
        // The name is the last path segment, e.g. "/tmp/a/b.docx" gives "b.docx".
        record.Name = filePath.section(QLatin1Char('/'), -1);
        record.Title = title;
        record.Author = author;
        return record.Insert();
    }
    std::unique_ptr<CTFiles> row(int id)
    {
        auto record = std::make_unique<CTFiles>(&context);
        // EXPECT rather than ASSERT, because this function returns a value; the record is returned
        // even when loading failed.
        EXPECT_TRUE(record->SelectByID(id));
        EXPECT_TRUE(record->rowLoaded());
        return record;
    }

    QTemporaryDir m_dir;
    CLibraryDatabase m_database;
    // Shows nothing; the dialogs ask through the seams' scripted user.
    DefaultStoreHost host;
    LibraryContext context;
    ScriptedUserInteraction user;
    DialogSeams seams;
    int answer = IStoreHost::Yes;
    // References into the scripted user, so the fixture reads the same lists the user fills.
    QStringList& questions = user.questions;
    QStringList& messages = user.messages;
    QString chosenFile;
    QList<int> changedFiles;
    QHash<QString, QVariant> options;
    std::function<int(QDialog&)> runner;
};

} // namespace OrganiseTest

#pragma once

// The fixture of the intake tests: a new library, a recording host, a context on the library and
// a folder for the files to add.

#include "IntakeTestSupport.h"
#include "StoreTestSupport.h"
#include "store/schema/LibraryDatabase.h"
#include "store/tables/LibraryContext.h"

#include <QDir>
#include <QFileInfo>
#include <QTemporaryDir>

#include <gtest/gtest.h>

class IntakeFixture : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(library.open());
        host.progressCaptions.clear(); // the library's creation shows its own progress
        host.progressRanges.clear();
        context.database = &library.db();
        context.specialFolders = &specialFolders;
        context.libraryPath = library.path();
        IntakeTest::wire(context, host);
        ASSERT_TRUE(files.isValid());
    }

    // A file below the files folder (its folders made), with the given content.
    QString make(const QString& name, const QByteArray& content = "text")
    {
        const QString path = files.filePath(name);
        QDir().mkpath(QFileInfo(path).path());
        EXPECT_TRUE(IntakeTest::writeFile(path, content));
        return path;
    }
    QStringList rows(const QString& sql) { return StoreTest::QueryRows(library.db(), sql); }
    int count(const QString& table)
    {
        return StoreTest::QueryInt(library.db(), QStringLiteral("select count(*) from ") + table);
    }

    StoreTest::TempLibrary library;
    RecordingHost host;
    QStringList specialFolders;
    LibraryContext context;
    QTemporaryDir files;
};

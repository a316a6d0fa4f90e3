/*
 * Checks that DefaultStoreHost puts a named data folder under XDG_DATA_HOME, ending with a slash,
 * and creates it; the variable is restored afterwards.
 */
#include "store/host/StoreHost.h"

#include <QDir>
#include <QTemporaryDir>

#include <gtest/gtest.h>

TEST(StoreHost, DataFolderLiesUnderXdgDataHomeAndIsCreated)
{
    QTemporaryDir tmp;
    ASSERT_TRUE(tmp.isValid());
    QByteArray saved = qgetenv("XDG_DATA_HOME");
    qputenv("XDG_DATA_HOME", tmp.path().toLocal8Bit());

    const QString folder = DefaultStoreHost().dataFolder(QStringLiteral("Watch"));
    EXPECT_EQ(folder, tmp.path() + QStringLiteral("/Pellam Software/Pellam Document/Watch/"));
    EXPECT_TRUE(QDir(folder).exists());

    qputenv("XDG_DATA_HOME", saved);
}

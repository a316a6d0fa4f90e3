// The progress window of an import on its worker: made on the window's thread, shown modal while
// the window's events go on, and its Cancel stops the worker with what was added kept.

#include "IntakeFixture.h"
#include "StoreTestSql.h"
#include "store/intake/IntakeRun.h"
#include "store/intake/RepositoryImport.h"
#include "store/tables/RepositoryInfo.h"
#include "ui/DialogStoreProgress.h"
#include "ui/ProgressDlg.h"

#include <QApplication>
#include <QDir>
#include <QPushButton>
#include <QSemaphore>
#include <QTimer>

#include <gtest/gtest.h>

#include <atomic>

namespace {

// The main program's progress windows over the test's recording host.
class DialogHost : public RecordingHost
{
public:
    std::unique_ptr<IStoreProgress> beginProgress(const QString& caption, int maximum) override
    {
        progressCaptions << caption;
        return std::make_unique<DialogStoreProgress>(caption, maximum);
    }
};

CProgressDlg* shownProgressWindow()
{
    for (QWidget* widget : QApplication::topLevelWidgets()) {
        if (auto* dialog = qobject_cast<CProgressDlg*>(widget); dialog && dialog->isVisible())
            return dialog;
    }
    return nullptr;
}

TEST(IntakeProgressTest, CancelInTheProgressWindowStopsTheWorker)
{
    StoreTest::TempLibrary library;
    ASSERT_TRUE(library.open());
    DialogHost host;
    // The user presses Cancel once the second file is read; the third is read after that.
    std::atomic_bool released{false};
    QSemaphore pressed;
    std::atomic_int reads{0};
    IntakeTest::HookedProperties properties;
    properties.beforeRead = [&] {
        if (++reads == 3)
            pressed.tryAcquire(1, 5000);
    };
    QStringList specialFolders;
    LibraryContext context;
    context.database = &library.db();
    context.specialFolders = &specialFolders;
    context.libraryPath = library.path();
    context.host = &host;
    context.properties = &properties;
    context.repositoryFlag = 1;
    RepositoryInfo info;
    info.context = &context;
    info.SetFolder(library.home().dataFolder() + QStringLiteral("Repository/progress/"));

    QTemporaryDir files;
    QStringList paths;
    for (int i = 0; i < 50; ++i) {
        paths << files.filePath(QStringLiteral("f%1.pdf").arg(i, 3, 10, QLatin1Char('0')));
        ASSERT_TRUE(IntakeTest::writeFile(paths.last(), "%PDF-1.4 not really"));
    }
    bool modal = false;
    bool widgetThread = false;
    QTimer user;
    QObject::connect(&user, &QTimer::timeout, [&] {
        CProgressDlg* dialog = shownProgressWindow();
        if (!dialog || released.load() || reads.load() < 2)
            return;
        modal = dialog->isModal();
        widgetThread = dialog->thread() == QApplication::instance()->thread();
        for (QPushButton* button : dialog->findChildren<QPushButton*>()) {
            if (button->text() == QStringLiteral("取消"))
                button->click();
        }
        released = true;
        pressed.release();
    });
    user.start(5);

    IntakeResult result;
    const int added = ImportFilesToRepository(paths, nullptr, info, false, &result);
    user.stop();

    EXPECT_TRUE(released.load());
    EXPECT_TRUE(modal);
    EXPECT_TRUE(widgetThread);
    EXPECT_EQ(host.progressCaptions, QStringList{QStringLiteral("导入文件...")});
    EXPECT_TRUE(result.cancelled);
    EXPECT_GE(added, 2);
    EXPECT_LT(added, paths.size());
    EXPECT_EQ(StoreTest::QueryInt(library.db(), QStringLiteral("select count(*) from Files")), added);
    EXPECT_EQ(QDir(info.folder).entryList(QDir::Files | QDir::NoDotAndDotDot).size(), added);
    EXPECT_EQ(shownProgressWindow(), nullptr);
}

} // namespace

#include "ui/ProgressDlg.h"
#include "ui/DialogStoreProgress.h"
#include "ui/QtUserInteraction.h"

#include "store/host/StoreHost.h"
#include "store/jobs/StoreJob.h"

#include <QApplication>
#include <QProgressBar>
#include <QPushButton>
#include <QTest>
#include <QThread>
#include <QTimer>
#include <QVBoxLayout>

#include <gtest/gtest.h>

namespace {

QPushButton* cancelButton(CProgressDlg& dialog)
{
    return dialog.findChild<QPushButton*>();
}

// Clicks through the window system, where a modal window blocks the others.
void click(QWidget* widget)
{
    QWindow* window = widget->window()->windowHandle();
    ASSERT_NE(window, nullptr);
    QTest::mouseClick(window, Qt::LeftButton, {}, widget->mapTo(widget->window(), widget->rect().center()));
}

// A stand-in for a library window with a button that starts an operation.
class LibraryWindow : public QWidget
{
public:
    LibraryWindow()
    {
        auto* layout = new QVBoxLayout(this);
        start = new QPushButton(QStringLiteral("start"), this);
        layout->addWidget(start);
        QObject::connect(start, &QPushButton::clicked, [this] { ++started; });
        resize(200, 100);
        show();
        EXPECT_TRUE(QTest::qWaitForWindowExposed(this));
    }
    QPushButton* start = nullptr;
    int started = 0;
};

TEST(ProgressDlg, CancelButtonStopsTheOperation)
{
    DialogStoreProgress progress(QStringLiteral("导入"), 10);
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&progress.dialog()));
    EXPECT_FALSE(progress.cancelled());
    click(cancelButton(progress.dialog()));
    EXPECT_TRUE(progress.cancelled());
    EXPECT_TRUE(progress.cancelled());
}

TEST(ProgressDlg, EscapeCancelsOnlyWithACancelButton)
{
    for (bool withCancel : {true, false}) {
        ProgressParams params;
        params.showCancel = withCancel;
        CProgressDlg dialog;
        dialog.Create(params);
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&dialog));
        QTest::keyClick(dialog.windowHandle(), Qt::Key_Escape);
        EXPECT_EQ(dialog.CheckCancelButton(), withCancel);
        EXPECT_TRUE(dialog.isVisible());
    }
}

TEST(ProgressDlg, ClosingTheWindowCancels)
{
    CProgressDlg dialog;
    dialog.Create();
    EXPECT_FALSE(dialog.CheckCancelButton());
    dialog.close();
    EXPECT_TRUE(dialog.CheckCancelButton());
}

TEST(ProgressDlg, OtherWindowsTakeNoInputWhileItRuns)
{
    LibraryWindow library;
    click(library.start);
    EXPECT_EQ(library.started, 1);
    EXPECT_FALSE(CProgressDlg::IsRunning());
    {
        DialogStoreProgress progress(QStringLiteral("添加文件"), 3);
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&progress.dialog()));
        EXPECT_TRUE(CProgressDlg::IsRunning());
        EXPECT_EQ(QGuiApplication::modalWindow(), progress.dialog().windowHandle());
        click(library.start);
        EXPECT_FALSE(progress.cancelled());
        EXPECT_EQ(library.started, 1);
    }
    EXPECT_FALSE(CProgressDlg::IsRunning());
    QApplication::processEvents();
    click(library.start);
    EXPECT_EQ(library.started, 2);
}

TEST(ProgressDlg, QuitDuringTheOperationStopsItAndEndsTheProgramAfterIt)
{
    auto library = std::make_unique<LibraryWindow>();
    QtUserInteraction user;
    DefaultStoreHost host(&user);
    bool ranOnJob = false;
    bool stopped = false;
    bool libraryOpenWhenStopped = false;
    int rounds = 0;
    QTimer::singleShot(0, [&] {
        ranOnJob = StoreJob::run(host, [&](IStoreHost& job) {
            const std::unique_ptr<IStoreProgress> progress = job.beginProgress(QStringLiteral("导出"), 1000);
            StoreJob::onWindow(job, [] { QTimer::singleShot(0, qApp, &QCoreApplication::quit); });
            for (rounds = 0; rounds < 1000; ++rounds) {
                if (progress->cancelled()) {
                    stopped = true;
                    break;
                }
                progress->step();
                QThread::msleep(1); // an item's work
            }
        });
        libraryOpenWhenStopped = library->isVisible();
    });
    // Should the quit be lost, this ends the loop with another code.
    QTimer watchdog;
    watchdog.setSingleShot(true);
    QObject::connect(&watchdog, &QTimer::timeout, qApp, [] { QCoreApplication::exit(99); });
    watchdog.start(10000);
    EXPECT_EQ(QApplication::exec(), 0);
    EXPECT_TRUE(ranOnJob);
    EXPECT_TRUE(stopped);
    EXPECT_LT(rounds, 1000);
    EXPECT_TRUE(libraryOpenWhenStopped);
}

TEST(ProgressDlg, PositionFollowsStepsAndRange)
{
    CProgressDlg dialog;
    dialog.Params().caption = QStringLiteral("创建");
    dialog.Params().upper = 4;
    dialog.Create();
    auto* bar = dialog.findChild<QProgressBar*>();
    ASSERT_NE(bar, nullptr);
    EXPECT_EQ(dialog.windowTitle(), QStringLiteral("创建"));
    dialog.StepIt();
    dialog.StepIt();
    EXPECT_EQ(dialog.GetPos(), 2);
    EXPECT_EQ(bar->value(), 2);
    dialog.SetRangeMaximum(10);
    dialog.SetPos(7);
    EXPECT_EQ(bar->value(), 7);
    EXPECT_EQ(bar->maximum(), 10);
}

} // namespace

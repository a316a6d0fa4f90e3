/*
 * Tests CThumbnailExtractor on its own and the file list's thumbnail view. On its own, the
 * extractor must fit a picture into a square cell, use a cached thumbnail only while its stamp
 * matches the file's modification time, and give a null image for non-pictures and missing files.
 * In the view, the model's loader makes pictures and a row's DecorationRole becomes a pixmap once
 * its picture arrives; Settle waits for that. WriteCacheEntry places entries under XDG_CACHE_HOME,
 * named by the MD5 of the file's URI, where the extractor is expected to look.
 */
#include "ViewFixture.h"

#include "browser/filelist/FileListColumns.h"
#include "browser/filelist/ThumbnailExtractor.h"

#include <QCoreApplication>
#include <QCryptographicHash>
#include <QDir>
#include <QElapsedTimer>
#include <QImage>
#include <QImageWriter>
#include <QUrl>

#include <gtest/gtest.h>

namespace {

// EXPECT instead of ASSERT lets the helper return the path, which it does even when saving fails.
QString WriteImage(const QString& path, const QColor& colour, QSize size = {40, 20})
{
    QImage image(size, QImage::Format_RGB32);
    image.fill(colour);
    EXPECT_TRUE(image.save(path, "PNG"));
    return path;
}

// Puts an entry for the file into the freedesktop cache, stamped with the given modification time.
void WriteCacheEntry(const QString& file, const QColor& colour, qint64 mtime)
{
    // The same encoded URI is both stored in the Thumb::URI text and hashed to name the entry.
    const QByteArray uri = QUrl::fromLocalFile(file).toEncoded();
    const QString folder = qEnvironmentVariable("XDG_CACHE_HOME") + "/thumbnails/normal";
    ASSERT_TRUE(QDir().mkpath(folder));
    QImage image(128, 64, QImage::Format_RGB32);
    image.fill(colour);
    image.setText("Thumb::URI", QString::fromUtf8(uri));
    image.setText("Thumb::MTime", QString::number(mtime));
    const QString name = QCryptographicHash::hash(uri, QCryptographicHash::Md5).toHex() + ".png";
    ASSERT_TRUE(image.save(folder + '/' + name, "PNG"));
}

QColor Centre(const QImage& image)
{
    return image.pixelColor(image.width() / 2, image.height() / 2);
}

TEST(ThumbnailExtractor, SmallPicturesAreCentredInTheirCell)
{
    QImage picture(48, 48, QImage::Format_RGB32);
    picture.fill(Qt::red);
    // A 48-pixel square in a 100-pixel cell is offset by (100 − 48) / 2 = 26, so red spans 26 to
    // 73 and pixels 25 and 74 keep the white background.
    const QImage cell = CThumbnailExtractor::FitToCell(picture, 100, Qt::white);
    EXPECT_EQ(cell.size(), QSize(100, 100));
    EXPECT_EQ(cell.pixelColor(26, 26), QColor(Qt::red));
    EXPECT_EQ(cell.pixelColor(25, 25), QColor(Qt::white));
    EXPECT_EQ(cell.pixelColor(73, 73), QColor(Qt::red));
    EXPECT_EQ(cell.pixelColor(74, 74), QColor(Qt::white));
}

TEST(ThumbnailExtractor, TheCacheIsUsedOnlyWhileItIsFresh)
{
    QTemporaryDir dir;
    const QString file = WriteImage(dir.path() + "/photo.png", Qt::red);
    const qint64 mtime = QFileInfo(file).lastModified().toSecsSinceEpoch();
    CThumbnailExtractor extractor;
    extractor.SetPath(file);
    extractor.SetSize(100, 100);

    // The stamp equals the file's time, so the green entry is used and scaled from 128 to 100
    // wide.
    WriteCacheEntry(file, Qt::green, mtime);
    QImage image = extractor.ExtractThumbnail();
    EXPECT_EQ(Centre(image), QColor(Qt::green));
    EXPECT_EQ(image.width(), 100); // 128 wide in the cache, scaled to the cell

    // Same file name, so this overwrites the entry. Stamped 10 seconds earlier, it is rejected,
    // and the 40 × 20 picture comes from the file itself, not enlarged.
    WriteCacheEntry(file, Qt::green, mtime - 10);
    image = extractor.ExtractThumbnail();
    EXPECT_EQ(Centre(image), QColor(Qt::red)); // stale: made from the file itself
    EXPECT_EQ(image.size(), QSize(40, 20));
}

TEST(ThumbnailExtractor, FilesWithoutPictureGiveNone)
{
    QTemporaryDir dir;
    QFile text(dir.path() + "/notes.txt");
    ASSERT_TRUE(text.open(QIODevice::WriteOnly));
    text.write("plain text");
    text.close();
    CThumbnailExtractor extractor;
    extractor.SetPath(text.fileName());
    // A text file gives a null image, and so does a path that does not exist.
    EXPECT_TRUE(extractor.ExtractThumbnail().isNull());
    extractor.SetPath(dir.path() + "/missing.png");
    EXPECT_TRUE(extractor.ExtractThumbnail().isNull());
}

// Waits until the worker is idle and its pictures have reached the list.
void Settle(FileListModel* model)
{
    // Events are processed before and after WaitUntilIdle, since finished pictures reach the model
    // through the event loop. The loop stops when nothing is pending or after 20 seconds, without
    // failing; the checks that follow catch a timeout.
    QElapsedTimer timer;
    timer.start();
    do {
        QCoreApplication::processEvents();
        model->Loader().WaitUntilIdle();
        QCoreApplication::processEvents();
    } while (model->PendingThumbnails() > 0 && timer.elapsed() < 20000);
}

TEST(ThumbnailView, EveryRowShowsItsOwnFilesPicture)
{
    ViewFixture fixture;
    const QList<QColor> colours = {Qt::red, Qt::green, Qt::blue, Qt::yellow};
    QStringList names;
    for (int i = 0; i < colours.size(); ++i) {
        FixtureFile f;
        f.name = QStringLiteral("img%1.png").arg(i);
        f.path = WriteImage(fixture.dir.path() + '/' + f.name, colours[i]);
        // Sizes 4, 3, 2 and 1 for rows 0 to 3.
        f.sizeLo = quint32(colours.size() - i); // sorting by size reverses the rows
        fixture.Add(f);
        names << f.name;
    }
    // No file is written for notes.txt, so it has no picture to make.
    FixtureFile text;
    text.name = "notes.txt";
    text.path = fixture.dir.path() + "/notes.txt";
    fixture.Add(text);
    ASSERT_TRUE(fixture.Open());
    fixture.view->SetViewMode(CLibraryView::Thumbnails);
    fixture.view->RefreshLibraryView();
    FileListModel* model = fixture.Model();
    // Ask for every picture, then reorder the rows before the pictures arrive.
    for (int row = 0; row < model->rowCount(); ++row)
        model->data(model->index(row, 0), Qt::DecorationRole);
    QCoreApplication::processEvents();
    // The sort comes after the requests are queued, so each picture must be matched to its file,
    // not to the row position it was requested at.
    fixture.List()->Sort(FileListColumns::Size, true);
    for (int row = 0; row < model->rowCount(); ++row)
        model->data(model->index(row, 0), Qt::DecorationRole);
    Settle(model);

    int pictures = 0;
    for (int row = 0; row < model->rowCount(); ++row) {
        const QString name = model->data(model->index(row, FileListColumns::Name)).toString();
        const QVariant decoration = model->data(model->index(row, 0), Qt::DecorationRole);
        const int file = names.indexOf(name);
        // A row that is not one of the PNGs must show an icon instead of a pixmap.
        if (file < 0) {
            EXPECT_EQ(decoration.typeId(), QMetaType::QIcon) << name.toStdString();
            continue;
        }
        ASSERT_EQ(decoration.typeId(), QMetaType::QPixmap) << name.toStdString();
        const QImage image = decoration.value<QPixmap>().toImage();
        // Every picture, including the 40 × 20 ones, arrives as a full 100 × 100 cell.
        EXPECT_EQ(image.size(), QSize(100, 100));
        EXPECT_EQ(Centre(image), colours[file]) << name.toStdString();
        ++pictures;
    }
    EXPECT_EQ(pictures, colours.size());
}

TEST(ThumbnailView, PicturesAreMadeAtTheDevicePixelRatio)
{
    ViewFixture fixture;
    FixtureFile f;
    f.name = "wide.png";
    f.path = WriteImage(fixture.dir.path() + "/wide.png", Qt::red, {400, 300});
    fixture.Add(f);
    // Too small for a cell of 200 device pixels: the picture is made from the file instead.
    WriteCacheEntry(f.path, Qt::green, QFileInfo(f.path).lastModified().toSecsSinceEpoch());
    ASSERT_TRUE(fixture.Open());
    FileListModel* model = fixture.Model();
    // Set before the thumbnail view is shown, so a 100-pixel cell is made at 200 device pixels.
    // The 128-wide cache entry is too small for that, so red from the file is expected, not green.
    model->Loader().SetDevicePixelRatio(2);
    fixture.view->SetViewMode(CLibraryView::Thumbnails);
    fixture.view->RefreshLibraryView();
    model->data(model->index(0, 0), Qt::DecorationRole);
    Settle(model);

    const QVariant decoration = model->data(model->index(0, 0), Qt::DecorationRole);
    ASSERT_EQ(decoration.typeId(), QMetaType::QPixmap);
    const QPixmap pixmap = decoration.value<QPixmap>();
    EXPECT_EQ(pixmap.size(), QSize(200, 200));
    EXPECT_EQ(pixmap.devicePixelRatio(), 2.0);
    EXPECT_EQ(pixmap.deviceIndependentSize(), QSizeF(100, 100));
    const QImage image = pixmap.toImage();
    EXPECT_EQ(Centre(image), QColor(Qt::red));
    // 400 x 300 fitted into 200 x 200 leaves a band of 25 device pixels above and below.
    EXPECT_EQ(image.pixelColor(100, 30), QColor(Qt::red));
    // Row 20 lies in the band above the picture, so it must not be red.
    EXPECT_NE(image.pixelColor(100, 20), QColor(Qt::red));
}

} // namespace

// The main program registers the PDF component without linking it: the first creation loads it.
#include "app/PdfComponentLoading.h"
#include "Platform/pdf/PdfComponentRegistry.h"

#include <gtest/gtest.h>

#include <QMetaObject>
#include <QPainter>
#include <QPdfWriter>
#include <QTemporaryDir>

namespace {

// Calls the component's DAOpenFile and then DAGetPageCount by name through Qt's meta-object
// system; -1 means the open could not be invoked or no count came back.
int pageCount(QObject* component, const QString& path)
{
    int handle = 0;
    if (!QMetaObject::invokeMethod(component, "DAOpenFile", Q_RETURN_ARG(int, handle), Q_ARG(QString, path),
                                   Q_ARG(QString, QString())))
        return -1;
    int pages = -1;
    QMetaObject::invokeMethod(component, "DAGetPageCount", Q_RETURN_ARG(int, pages), Q_ARG(int, handle));
    return pages;
}

TEST(PdfComponentLoadingTest, FirstCreationLoadsTheFullComponentAndLaterOnesUseIt)
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("two.pdf"));
    {
        // The writer and painter live in their own scope so the file is finished before it is
        // read; newPage makes it two pages.
        QPdfWriter writer(path);
        QPainter painter(&writer);
        painter.drawText(100, 100, QStringLiteral("1"));
        writer.newPage();
        painter.drawText(100, 100, QStringLiteral("2"));
    }

    // Unregistering first leaves RegisterPdfComponentOnFirstUse as the only registration under
    // test.
    PdfComponentRegistry::Unregister(PdfComponentRegistry::kPdfLibraryProgId);
    RegisterPdfComponentOnFirstUse();
    ASSERT_TRUE(PdfComponentRegistry::IsRegistered(PdfComponentRegistry::kPdfLibraryProgId));
    // Round 0 is the first creation and round 1 a later one; both must give a PdfComponent that
    // reads the 2 pages.
    for (int round = 0; round < 2; ++round) {
        SCOPED_TRACE(round);
        std::unique_ptr<QObject> component =
            PdfComponentRegistry::Create(PdfComponentRegistry::kPdfLibraryProgId);
        ASSERT_NE(component, nullptr);
        EXPECT_STREQ(component->metaObject()->className(), "PdfComponent");
        EXPECT_EQ(pageCount(component.get(), path), 2);
    }
}

} // namespace

#pragma once

#include "ViewFixture.h"

#include "Platform/pdf/PdfComponent.h"
#include "browser/contentsearch/ContentSearch.h"
#include "browser/filelist/FileListColumns.h"

#include <QFont>
#include <QPainter>
#include <QPdfWriter>
#include <QSignalSpy>

#include <atomic>

// A progress window that records what it is shown and presses Cancel once the given number of
// files was searched (never while cancelAt is -1).
class RecordingProgress : public IStoreProgress
{
public:
    explicit RecordingProgress(int cancelAt) : m_cancelAt(cancelAt) {}
    void setCaption(const QString&) override {}
    void setRange(int) override {}
    void setText(const QString&) override {}
    void setPos(int pos) override { m_pos = pos; }
    void step() override { ++m_pos; }
    bool cancelled() override { return m_cancelAt >= 0 && m_pos >= m_cancelAt; }

private:
    int m_cancelAt;
    int m_pos = 0;
};

// Its progress windows are recorded and cancel at cancelAt.
class SearchTestHost : public BrowserTestHost
{
public:
    SearchTestHost()
    {
        user.onProgress = [this](const QString&, int) {
            return std::make_unique<RecordingProgress>(cancelAt);
        };
    }

    int cancelAt = -1;
    QStringList& captions = user.progressCaptions;
    QList<int>& maximums = user.progressRanges;
};

// Writes a PDF with one page per text, drawn in a CJK font so that both scripts come out as text.
inline bool WritePdf(const QString& path, const QStringList& pages)
{
    QPdfWriter writer(path);
    writer.setResolution(72);
    QPainter painter;
    if (!painter.begin(&writer))
        return false;
    painter.setFont(QFont(QStringLiteral("Noto Sans CJK SC"), 14));
    for (qsizetype i = 0; i < pages.size(); ++i) {
        if (i > 0)
            writer.newPage();
        painter.drawText(QRectF(40, 40, 500, 700), Qt::TextWordWrap, pages[i]);
    }
    return painter.end();
}

// A library view over files the test writes, searched with the real PDF component.
class SearchFixture : public ViewFixture
{
public:
    SearchFixture() { RegisterFullPdfComponent(); }
    ~SearchFixture() { PdfComponentRegistry::Unregister(PdfComponentRegistry::kPdfLibraryProgId); }

    // Writes the PDF (or, without pages, a file of other bytes) and adds its row; the row's id.
    int AddFile(const QString& name, const QStringList& pages, const QByteArray& otherBytes = {})
    {
        const QString path = dir.path() + QLatin1Char('/') + name;
        if (pages.isEmpty()) {
            QFile file(path);
            if (!file.open(QIODevice::WriteOnly) || file.write(otherBytes) != otherBytes.size())
                ADD_FAILURE() << "cannot write " << name.toStdString();
        } else if (!WritePdf(path, pages)) {
            ADD_FAILURE() << "cannot write " << name.toStdString();
        }
        FixtureFile f;
        f.path = path;
        f.name = name;
        return Add(f);
    }

    ContentSearcher& Search() { return ContentSearcher::Of(*view, searchHost); }

    // Runs the search to its end; false when it did not start or did not end in time.
    bool RunSearch(int scope, const QString& text, bool* cancelled = nullptr)
    {
        QSignalSpy done(&Search(), &ContentSearcher::finished);
        if (!ContentSearch(*view, searchHost, scope, text))
            return false;
        if (done.isEmpty() && !done.wait(60000))
            return false;
        if (cancelled)
            *cancelled = done.constFirst().at(1).toBool();
        return true;
    }

    QStringList Names() const { return Column(FileListColumns::Name); }

    SearchTestHost searchHost;
};

/*
 * General page that shows a library file's name, type, folder, sizes and stored times, and opens
 * the system's program chooser for the file. The helper functions derive the type and folder texts
 * from the path and round the size up to whole disk blocks.
 */
#include "organise/GetInfoSummaryTabDlg.h"

#include "store/files/FileTime.h"
#include "store/tables/GetInfoBatch.h"
#include "store/tables/TFiles.h"

#include <QFileInfo>
#include <QFormLayout>
#include <QLabel>
#include <QLocale>
#include <QPushButton>
#include <QStorageInfo>

QString FileTypeText(const QString& path)
{
    const qsizetype dot = path.lastIndexOf(QLatin1Char('.'));
    // Without a dot the whole path is returned; "/docs/a.pdf" gives "pdf".
    return dot < 0 ? path : path.mid(dot + 1);
}

QString FileLocationText(const QString& path)
{
    const qsizetype slash = path.lastIndexOf(QLatin1Char('/'));
    // "/docs/a.pdf" gives "/docs/"; a path without a slash gives an empty text.
    return slash < 0 ? QString() : path.left(slash + 1);
}

qint64 SizeOnDisk(qint64 length, qint64 blockSize)
{
    if (blockSize <= 0)
        return length;
    // Rounds up to whole blocks: a length of 5000 with 4096-byte blocks gives 8192, and 4096 stays
    // 4096.
    return (length + blockSize - 1) / blockSize * blockSize;
}

namespace {

QString timeText(const FILETIME& time)
{
    // A zero file time means no time is known and shows as empty.
    if (FileTimeTicks(time) == 0)
        return QString();
    return QLocale().toString(FileTimeToDateTime(time).toLocalTime(),
                              QStringLiteral("d MMMM yyyy, HH:mm:ss"));
}

} // namespace

CGetInfoSummaryTabDlg::CGetInfoSummaryTabDlg(GetInfoBatch& batch, DialogSeams& seams, QWidget* parent)
    : InfoTabPage(parent), m_batch(batch), m_seams(seams)
{
    auto* form = new QFormLayout(this);
    auto add = [&](const QString& label) {
        auto* value = new QLabel(this);
        value->setTextInteractionFlags(Qt::TextSelectableByMouse);
        form->addRow(label, value);
        return value;
    };
    name = add(tr("名称:"));
    type = add(tr("类型:"));
    auto* change = new QPushButton(tr("Change"), this);
    form->addRow(QString(), change);
    location = add(tr("位置:"));
    size = add(tr("大小:"));
    sizeOnDisk = add(tr("占用空间:"));
    created = add(tr("创建时间:"));
    modified = add(tr("修改时间:"));
    accessed = add(tr("访问时间:"));
    connect(change, &QPushButton::clicked, this, [this] {
        // Does nothing until Fill has stored a path.
        if (!m_path.isEmpty())
            m_seams.openWith(m_path);
    });
}

void CGetInfoSummaryTabDlg::Fill(int file)
{
    m_file = file;
    m_batch.Load(file);
    CTFiles& record = m_batch.record(file);
    // A row that did not load leaves the labels as they were.
    if (!record.rowLoaded())
        return;
    m_path = record.Path;
    name->setText(record.Name);
    type->setText(FileTypeText(record.Path));
    location->setText(FileLocationText(record.Path));
    const QFileInfo info(record.Path);
    // A missing or unreadable file shows a size of 0.
    const qint64 length = info.isFile() && info.isReadable() ? info.size() : 0;
    size->setText(QString::number(length));
    sizeOnDisk->setText(QString::number(SizeOnDisk(length, QStorageInfo(record.Path).blockSize())));
    created->setText(timeText(record.findData.ftCreationTime));
    modified->setText(timeText(record.findData.ftLastWriteTime));
    accessed->setText(timeText(record.findData.ftLastAccessTime));
}

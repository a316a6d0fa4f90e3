/*
 * The conversion dialog owns the records it lists, lets the user edit or drop them, and on OK
 * builds a ConversionRun over a copy of them in list order. List items hold raw pointers into
 * m_records, so records(), OnProperties and OnRemove all reach the same stored records through
 * recordOf. While a run exists, the editing controls are locked and the handlers return early.
 * reject then only cancels, and the run's finished signal accepts the dialog, so a started run
 * always ends with an accept.
 */
#include "pdf/conversion/ConvertToPDFDlg.h"

#include "pdf/conversion/ConversionRun.h"

#include "pdf/dialogs/PDFPropertiesDlg.h"

#include "store/host/StoreHost.h"
#include "store/tables/LibraryContext.h"
#include "store/tables/TCollections.h"

#include <QComboBox>
#include <QFileInfo>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QListWidget>
#include <QPushButton>
#include <QSettings>
#include <QStandardPaths>
#include <QVBoxLayout>

namespace {

// Item data: the record the item shows.
constexpr int kRecordRole = Qt::UserRole + 1;

PdfInfoRecord* recordOf(QListWidgetItem* item)
{
    // A null item gives null. Otherwise the pointer is the address of an element of m_records,
    // stored by the constructor.
    return item ? static_cast<PdfInfoRecord*>(item->data(kRecordRole).value<void*>()) : nullptr;
}

} // namespace

CConvertToPDFDlg::CConvertToPDFDlg(const ConversionTarget& target, std::vector<PdfInfoRecord> records,
                                   IStoreHost& host, QSettings* profile, QWidget* parent)
    : QDialog(parent), m_target(target), m_host(host), m_profile(profile)
{
    if (!m_profile) {
        // The program's profile, by its own name.
        m_ownProfile = std::make_unique<QSettings>(QStringLiteral("Pellam Software"),
                                                   QStringLiteral("沛澜智慧文档管理"));
        m_profile = m_ownProfile.get();
    }
    setWindowTitle(tr("将文件转换为 PDF 并添加到库"));

    auto* group = new QGroupBox(tr("需要转换的文件"), this);
    m_list = new QListWidget(group);
    // Sorting is on, so the rows follow the names, and records() gives the run the records in name
    // order rather than in the order they were passed in.
    m_list->setSortingEnabled(true);
    m_list->setSelectionMode(QAbstractItemView::SingleSelection);
    m_properties = new QPushButton(tr("属性"), group);
    m_remove = new QPushButton(tr("删除"), group);
    auto* groupLayout = new QGridLayout(group);
    groupLayout->addWidget(m_list, 0, 0, 3, 1);
    groupLayout->addWidget(m_properties, 0, 1);
    groupLayout->addWidget(m_remove, 1, 1);

    auto* label = new QLabel(tr("添加到分类："), this);
    m_collections = new QComboBox(this);
    label->setBuddy(m_collections);
    auto* collectionRow = new QHBoxLayout;
    collectionRow->addWidget(label);
    collectionRow->addWidget(m_collections, 1);

    m_ok = new QPushButton(tr("确定"), this);
    m_ok->setDefault(true);
    m_cancel = new QPushButton(tr("取消"), this);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch(1);
    buttons->addWidget(m_ok);
    buttons->addWidget(m_cancel);

    auto* layout = new QVBoxLayout(this);
    layout->addWidget(group, 1);
    layout->addLayout(collectionRow);
    layout->addLayout(buttons);

    connect(m_properties, &QPushButton::clicked, this, &CConvertToPDFDlg::OnProperties);
    connect(m_remove, &QPushButton::clicked, this, &CConvertToPDFDlg::OnRemove);
    connect(m_ok, &QPushButton::clicked, this, &CConvertToPDFDlg::accept);
    connect(m_cancel, &QPushButton::clicked, this, &CConvertToPDFDlg::reject);
    connect(m_list, &QListWidget::itemDoubleClicked, this, &CConvertToPDFDlg::OnProperties);

    fillCollections();
    // m_records is a std::list, so pushing more records leaves the earlier addresses valid. Each
    // item keeps the address of the record just pushed.
    for (PdfInfoRecord& record : records) {
        m_records.push_back(std::move(record));
        auto* item = new QListWidgetItem(m_records.back().Name);
        item->setData(kRecordRole, QVariant::fromValue<void*>(&m_records.back()));
        m_list->addItem(item);
    }
    UpdateControls();
}

CConvertToPDFDlg::~CConvertToPDFDlg()
{
    // The run goes first: its converter is killed before the records it reads are gone.
    m_run.reset();
}

bool CConvertToPDFDlg::CheckTarget(const ConversionTarget& target, IStoreHost& host)
{
    // A valid target is not enough on its own: the library context must also have an open
    // database.
    if (target.isValid() && target.context->database)
        return true;
    host.message(tr("请先打开一个库，再将文件转换为 PDF。"), QString(), IStoreHost::Warning);
    return false;
}

void CConvertToPDFDlg::fillCollections()
{
    // The none entry carries -1, which reaches FileInLibrary as "no collection".
    m_collections->addItem(tr(" - none - "), -1);
    // Without a database, only the none entry is offered.
    if (m_target.context && m_target.context->database) {
        CTCollections collections(m_target.context->database);
        if (collections.SelectChildren(CTCollections::kAllCollections)) {
            while (collections.rowLoaded()) {
                m_collections->addItem(collections.Name, collections.id);
                // A failed MoveNext ends the loop after the last row.
                if (!collections.MoveNext())
                    break;
            }
        }
    }
    // Sorted by name, " - none - " first as chosen.
    m_collections->model()->sort(0);
    // After sorting, the none entry is found by its data, not by its position.
    m_collections->setCurrentIndex(m_collections->findData(-1));
}

int CConvertToPDFDlg::DoModal()
{
    return m_host.run(*this);
}

void CConvertToPDFDlg::setConverter(const QString& program, int timeoutMs)
{
    m_converter = program;
    // A limit of zero or less leaves the service's own limit, because ConvertFilesToPdf only
    // passes positive ones on.
    m_timeoutMs = timeoutMs;
}

std::vector<PdfInfoRecord> CConvertToPDFDlg::records() const
{
    std::vector<PdfInfoRecord> list;
    // Copies each record in row order, so the run reads its own copies rather than the dialog's
    // list.
    for (int row = 0; row < m_list->count(); ++row)
        list.push_back(*recordOf(m_list->item(row)));
    return list;
}

void CConvertToPDFDlg::UpdateControls()
{
    // With fewer than two rows the remove button is hidden and OnRemove refuses, so removal never
    // empties the list.
    m_remove->setVisible(m_list->count() >= 2);
    // Keeps a row selected, so Properties and Remove always have a row to act on.
    if (m_list->selectedItems().isEmpty() && m_list->count() > 0)
        m_list->setCurrentRow(0);
}

void CConvertToPDFDlg::OnProperties()
{
    const QList<QListWidgetItem*> selected = m_list->selectedItems();
    if (selected.isEmpty() || m_run)
        return;
    // The properties dialog gets the address of the stored record, the same one that records()
    // later copies from.
    CPDFPropertiesDlg properties(recordOf(selected.first()), this);
    properties.DoModal(m_host);
}

void CConvertToPDFDlg::OnRemove()
{
    if (m_list->count() < 2 || m_run)
        return;
    // Walks from the last row down, so taking a row does not shift the rows still to be visited.
    for (int row = m_list->count() - 1; row >= 0; --row) {
        QListWidgetItem* item = m_list->item(row);
        if (!item->isSelected())
            continue;
        PdfInfoRecord* record = recordOf(item);
        delete m_list->takeItem(row);
        // The record is found by the address its item held, so the other items' pointers stay
        // valid.
        m_records.remove_if([record](const PdfInfoRecord& r) { return &r == record; });
    }
    UpdateControls();
}

void CConvertToPDFDlg::accept()
{
    // OK does not close the dialog by itself. The dialog is accepted only when the run ends, or at
    // once when there is nothing to convert.
    ConvertFilesToPdf();
}

void CConvertToPDFDlg::ConvertFilesToPdf()
{
    if (m_run)
        return;
    if (m_list->count() == 0) {
        QDialog::accept();
        return;
    }
    // The printer is there when its converter is.
    const QString converter =
        m_converter.isEmpty() ? QStandardPaths::findExecutable(QStringLiteral("soffice")) : m_converter;
    if (converter.isEmpty() || !QFileInfo(converter).isExecutable()) {
        m_host.message(tr("无法选择 Pellam Document 打印机 (novaPDF)。 请重新安装 沛澜智慧文档管理 - "
                          "如果问题仍然存在，请联系客服人员"),
                       QString(), IStoreHost::Error);
        return;
    }
    const int collectionId = m_collections->currentData().toInt();
    // The run borrows the host and the profile, which the dialog keeps alive; the destructor
    // resets the run first.
    m_run = std::make_unique<ConversionRun>(records(), collectionId, m_target, m_host, *m_profile);
    m_run->service().setProgram(converter);
    if (m_timeoutMs > 0)
        m_run->service().setTimeoutMs(m_timeoutMs);
    // The controls are never enabled again, because the dialog closes when the run ends.
    m_ok->setEnabled(false);
    m_properties->setEnabled(false);
    m_remove->setEnabled(false);
    m_list->setEnabled(false);
    m_collections->setEnabled(false);
    // Every run ends with OK, also one the user stopped by closing the dialog: the files converted
    // until then are in the library, whose list the caller then shows anew.
    connect(m_run.get(), &ConversionRun::finished, this, [this] {
        // finished is emitted from the run's own code, so the run is released from m_run and
        // deleted later rather than destroyed inside its own signal. m_run is then null, so reject
        // no longer cancels.
        m_run.release()->deleteLater();
        QDialog::accept();
    });
    m_run->Start();
}

void CConvertToPDFDlg::reject()
{
    if (m_run) {
        // Closing while converting stops the converter; the run's end closes the dialog.
        m_run->Cancel();
        return;
    }
    QDialog::reject();
}

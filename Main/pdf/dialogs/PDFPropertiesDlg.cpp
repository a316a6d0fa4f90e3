#include "pdf/dialogs/PDFPropertiesDlg.h"

#include "pdf/dialogs/PDFPropertiesFrame.h"

#include <QDialogButtonBox>
#include <QPushButton>
#include <QVBoxLayout>

namespace {

CPDFPropertiesDlg::ModalRunner& modalRunner()
{
    static CPDFPropertiesDlg::ModalRunner runner;
    return runner;
}

} // namespace

CPDFPropertiesDlg::CPDFPropertiesDlg(PdfInfoRecord* record, QWidget* parent)
    : QDialog(parent), propertiesFrame(new CPDFPropertiesFrame(record, this))
{
    setWindowTitle(tr("PDF 属性"));
    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel);
    buttons->button(QDialogButtonBox::Ok)->setText(tr("确认"));
    buttons->button(QDialogButtonBox::Cancel)->setText(tr("取消"));
    connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);

    auto* layout = new QVBoxLayout(this);
    layout->addWidget(propertiesFrame);
    layout->addWidget(buttons);
    propertiesFrame->ShowProperties();
}

int CPDFPropertiesDlg::DoModal()
{
    const ModalRunner& runner = modalRunner();
    return runner ? runner(*this) : exec();
}

void CPDFPropertiesDlg::setModalRunner(ModalRunner runner)
{
    modalRunner() = std::move(runner);
}

void CPDFPropertiesDlg::accept()
{
    propertiesFrame->CollectProperties();
    QDialog::accept();
}

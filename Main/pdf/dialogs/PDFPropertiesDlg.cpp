/*
 * Wraps a CPDFPropertiesFrame in a modal OK/Cancel dialog. The constructor fills the frame from
 * the record at once, and accept copies the controls back before the dialog closes, so the record
 * can change only on OK.
 */
#include "pdf/dialogs/PDFPropertiesDlg.h"

#include "pdf/dialogs/PDFPropertiesFrame.h"
#include "store/host/UserInteraction.h"

#include <QDialogButtonBox>
#include <QPushButton>
#include <QVBoxLayout>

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

int CPDFPropertiesDlg::DoModal(IUserInteraction& user)
{
    // The user interaction shows the dialog and hands back its result.
    return user.run(*this);
}

void CPDFPropertiesDlg::accept()
{
    // The frame's answer, whether anything changed, is not used here; the dialog closes either
    // way.
    propertiesFrame->CollectProperties();
    QDialog::accept();
}

#pragma once

#include <QDialog>

#include <functional>

struct PdfInfoRecord;
class CPDFPropertiesFrame;

// The small modal dialog "PDF 属性" that edits a record through a CPDFPropertiesFrame. OK
// collects the controls into the record; Cancel leaves the record as it was.
class CPDFPropertiesDlg : public QDialog
{
    Q_OBJECT
public:
    // The record is not owned and must outlive the dialog.
    explicit CPDFPropertiesDlg(PdfInfoRecord* record, QWidget* parent = nullptr);

    // Runs the dialog through the modal runner; QDialog::Accepted or QDialog::Rejected.
    int DoModal();

    CPDFPropertiesFrame* frame() const { return propertiesFrame; }

    // The seam that runs a dialog modally (exec() by default); tests replace it so that no modal
    // loop ever waits. An empty runner restores the default.
    using ModalRunner = std::function<int(CPDFPropertiesDlg&)>;
    static void setModalRunner(ModalRunner runner);

    void accept() override;

private:
    CPDFPropertiesFrame* propertiesFrame;
};

#pragma once

#include "pdf/binding/PdfInfoRecord.h"
#include "pdf/conversion/ConversionTarget.h"

#include <QDialog>
#include <QStringList>

#include <functional>
#include <list>
#include <memory>
#include <vector>

class ConversionRun;
class IStoreHost;
class QComboBox;
class QListWidget;
class QPushButton;
class QSettings;

// "将文件转换为 PDF 并添加到库": the files to convert with their document information, the
// collection that receives them, and OK that converts them in list order (sorted by name) and
// files the PDFs in the library. The run never blocks the window; closing the dialog while it
// runs stops the running converter. Accepted after a run (also a cancelled or empty one).
class CConvertToPDFDlg : public QDialog
{
    Q_OBJECT
public:
    // target must be valid (see CheckTarget). The dialog owns its records; profile (the printer
    // profile's settings) and host are borrowed; without a profile the program's settings are used.
    CConvertToPDFDlg(const ConversionTarget& target, std::vector<PdfInfoRecord> records, IStoreHost& host,
                     QSettings* profile = nullptr, QWidget* parent = nullptr);
    ~CConvertToPDFDlg() override;

    // For the callers: false, with the message shown, when no library window is active.
    static bool CheckTarget(const ConversionTarget& target, IStoreHost& host);

    // Runs the dialog through the host's user interaction; QDialog::Accepted or QDialog::Rejected.
    int DoModal();

    // The converter used by the runs of this dialog ("soffice" when empty) and its time limit.
    void setConverter(const QString& program, int timeoutMs);

    // The controls' roles.
    void OnProperties();
    void OnRemove();
    void ConvertFilesToPdf();
    void UpdateControls();

    QListWidget* fileList() const { return m_list; }
    QComboBox* collections() const { return m_collections; }
    QPushButton* removeButton() const { return m_remove; }
    QPushButton* okButton() const { return m_ok; }
    ConversionRun* run() const { return m_run.get(); }
    // The records in list order.
    std::vector<PdfInfoRecord> records() const;

    void accept() override;
    void reject() override;

private:
    void fillCollections();

    ConversionTarget m_target;
    IStoreHost& m_host;
    std::unique_ptr<QSettings> m_ownProfile;
    QSettings* m_profile;
    std::list<PdfInfoRecord> m_records;
    QListWidget* m_list = nullptr;
    QComboBox* m_collections = nullptr;
    QPushButton* m_properties = nullptr;
    QPushButton* m_remove = nullptr;
    QPushButton* m_ok = nullptr;
    QPushButton* m_cancel = nullptr;
    std::unique_ptr<ConversionRun> m_run;
    QString m_converter;
    int m_timeoutMs = 0;
};

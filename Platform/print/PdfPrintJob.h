#pragma once

#include <QObject>
#include <QString>
#include <QStringList>
#include <QTemporaryDir>

#include <memory>

class QProcess;
class QTimer;

// Prints a PDF as itself: the document, or the chosen pages cut out with qpdf, is handed to CUPS
// (lp) or, when printing to a file, written to that file. Nothing is rasterised, so text stays
// text and a print to a file is about the size of the source. The job never blocks the caller's
// thread: the programs run as child processes and finished() tells the end.
class PdfPrintJob : public QObject
{
    Q_OBJECT
public:
    static constexpr int kTimeoutMs = 120000;

    struct Target
    {
        // Empty: the default printer.
        QString printerName;
        // Not empty: a print to this file instead of a printer.
        QString outputFile;
        int copies = 1;
    };

    explicit PdfPrintJob(QObject* parent = nullptr);
    // A running job is killed.
    ~PdfPrintJob() override;

    // The programs; by default "qpdf" and "lp" as the system installs them.
    void setPrograms(const QString& qpdf, const QString& lp);

    // Prints pages first to last (counted from 1) of source, which has pageCount pages. False, with
    // nothing started and no finished(), when a job runs or the request is not one.
    bool Start(const QString& source, int first, int last, int pageCount, const Target& target);
    bool IsRunning() const { return m_running; }
    // Ends the running job; finished() follows with ok false and an empty error.
    void Cancel();

    // The argument vectors the job runs (the program is the first element), for the record.
    static QStringList CutArguments(const QString& source, int first, int last, const QString& out);
    static QStringList PrintArguments(const QString& file, const Target& target);

Q_SIGNALS:
    void progress(const QString& text);
    void finished(bool ok, const QString& error);

private:
    void run(const QString& program, const QStringList& arguments, void (PdfPrintJob::*next)());
    void afterCut();
    void deliver();
    void afterPrint();
    void end(bool ok, const QString& error = QString());

    QString m_qpdf;
    QString m_lp;
    QString m_source;
    QString m_document;
    Target m_target;
    std::unique_ptr<QTemporaryDir> m_work;
    QProcess* m_process = nullptr;
    QTimer* m_timer = nullptr;
    bool m_running = false;
};

#pragma once

#include "Platform/print/PrintProfile.h"

#include <QElapsedTimer>
#include <QObject>
#include <QProcess>
#include <QString>
#include <QTemporaryDir>
#include <QTimer>

#include <memory>

class QSettings;

// The PDF printer: prints one document at a time to PDF with LibreOffice without GUI
// (soffice --headless --convert-to pdf). The profile's values are read when a job starts, as the
// printer reads its profile; the result carries them so that the caller can file the PDF by them.
// Every service has its own LibreOffice user profile folder, so a LibreOffice the user runs is
// never disturbed and never disturbs a job. A job never blocks the caller's thread: finished()
// tells its end. A job still running at the time limit is killed with everything it started.
class PrintToPdfService : public QObject
{
    Q_OBJECT
public:
    static constexpr int kTimeoutMs = 40000;

    enum class Status
    {
        Converted,
        Failed,
        TimedOut,
        Cancelled
    };
    struct Result
    {
        Status status = Status::Failed;
        QString source;
        // The written PDF inside the service's own folder: it is removed when the next job starts
        // or the service goes, so the caller moves it away first. Empty unless converted.
        QString pdfPath;
        PrintProfileValues profile;
        qint64 elapsedMs = 0;
    };

    explicit PrintToPdfService(QObject* parent = nullptr);
    // A running job is killed.
    ~PrintToPdfService() override;

    // The converter program; by default "soffice" as the system installs it.
    void setProgram(const QString& program) { m_program = program; }
    QString program() const;
    void setTimeoutMs(int ms) { m_timeoutMs = ms; }

    // Starts printing source (an absolute path of a file) with the profile's values. False, with
    // nothing started and no finished(), when a job runs, the source is not such a file, the
    // converter is missing or the service's folder cannot be made.
    bool Print(const QString& source, QSettings& profile);
    bool IsRunning() const { return m_process != nullptr; }
    // Kills the running job; finished() follows with Cancelled.
    void Cancel();

    // Print and wait in an event loop of its own (tools and benchmarks).
    Result PrintAndWait(const QString& source, QSettings& profile);

Q_SIGNALS:
    void finished(const PrintToPdfService::Result& result);

private:
    void onFinished();
    void killJob();

    QString m_program;
    int m_timeoutMs = kTimeoutMs;
    std::unique_ptr<QTemporaryDir> m_folder;
    std::unique_ptr<QProcess> m_process;
    QTimer m_limit;
    QElapsedTimer m_clock;
    Result m_job;
    Status m_endedAs = Status::Failed;
    bool m_ending = false;
    qint64 m_pid = 0;
};

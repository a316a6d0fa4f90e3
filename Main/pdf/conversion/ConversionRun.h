#pragma once

#include "Platform/print/PrintToPdfService.h"
#include "pdf/binding/PdfInfoRecord.h"
#include "pdf/conversion/ConversionTarget.h"

#include <QObject>
#include <QTimer>

#include <memory>
#include <vector>

class IStoreHost;
class IStoreProgress;
class QSettings;

// One conversion run over a list of records, in list order, on the user-interface thread without
// ever blocking it: an image goes through the PDF component; anything else (or an image the
// component could not convert) is printed by the print-to-PDF service after the printer profile
// got its values, and the printed PDF is filed like an image's. A progress window shows the file
// being converted; its Cancel stops the running converter and ends the run.
class ConversionRun : public QObject
{
    Q_OBJECT
public:
    // host and profile are borrowed and must outlive the run.
    ConversionRun(std::vector<PdfInfoRecord> records, int collectionId, const ConversionTarget& target,
                  IStoreHost& host, QSettings& profile, QObject* parent = nullptr);
    ~ConversionRun() override;

    PrintToPdfService& service() { return m_service; }

    void Start();
    bool IsRunning() const { return m_running; }
    // Stops the run after killing the running converter; the files done so far stay.
    void Cancel();

    int convertedCount() const { return m_converted; }
    int failedCount() const { return m_failed; }

Q_SIGNALS:
    void finished();

private:
    void next();
    void printed(const PrintToPdfService::Result& result);
    // The failure's message; a full disk under folder (where size bytes were to go) is told as such.
    void itemFailed(const QString& folder = QString(), qint64 size = 0);
    void advance();
    void finish();
    bool cancelAsked();

    std::vector<PdfInfoRecord> m_records;
    int m_collectionId;
    ConversionTarget m_target;
    IStoreHost& m_host;
    QSettings& m_profile;
    PrintToPdfService m_service;
    std::unique_ptr<IStoreProgress> m_progress;
    QTimer m_watch;
    size_t m_index = 0;
    int m_converted = 0;
    int m_failed = 0;
    bool m_running = false;
    bool m_cancelled = false;
    bool m_cancelRequested = false;
};

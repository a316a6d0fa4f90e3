// Loaded into both programs the start bench starts (through QT_QPA_GENERIC_PLUGINS), so the first
// painting of their main window is seen in the same way in each: once the first paint event of a
// main window and the events queued with it are handled, it prints "shown" and ends the process.

#include <QCoreApplication>
#include <QEvent>
#include <QGenericPlugin>
#include <QMainWindow>
#include <QTimer>

#include <cstdio>
#include <cstdlib>

namespace {

class FirstPaintReport : public QObject
{
public:
    explicit FirstPaintReport(QObject* parent) : QObject(parent) { qApp->installEventFilter(this); }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (event->type() == QEvent::Paint && qobject_cast<QMainWindow*>(watched)) {
            qApp->removeEventFilter(this);
            QTimer::singleShot(0, [] {
                std::printf("shown\n");
                std::fflush(stdout);
                std::_Exit(0); // the time to tear down is not part of a start
            });
        }
        return false;
    }
};

} // namespace

class FirstPaintReportPlugin : public QGenericPlugin
{
    Q_OBJECT
    Q_PLUGIN_METADATA(IID QGenericPluginFactoryInterface_iid FILE "FirstPaintReport.json")

public:
    QObject* create(const QString& key, const QString&) override
    {
        return key.compare(QLatin1String("pellamfirstpaint"), Qt::CaseInsensitive) == 0
                   ? new FirstPaintReport(qApp)
                   : nullptr;
    }
};

#include "FirstPaintReport.moc"

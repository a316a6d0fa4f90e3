#pragma once

#include <QByteArray>
#include <QMap>
#include <QObject>
#include <QString>
#include <QVariant>

class QPainter;

// A stand-in PDF component: in-memory "files", a log of the calls it received, and a few
// methods that answer the wrong kind or fail, to test the binding's readings.
class FakePdfLibrary : public QObject
{
    Q_OBJECT
public:
    struct Document
    {
        QMap<int, QString> info; // key 0 is the version text
    };
    struct Call
    {
        QString method;
        QVariantList arguments;
    };
    struct World
    {
        QMap<QString, Document> files;
        QList<Call> calls;
        bool saveFails = false;
        int instances = 0;
        QPainter* lastPainter = nullptr;
    };
    static World& world();
    // Registers the fake under the component's ProgID and resets the world.
    static void install();
    static void uninstall();
    static QStringList callNames();

    FakePdfLibrary();
    ~FakePdfLibrary() override;

    Q_INVOKABLE int LoadFromFile(const QString& path, const QString& password);
    Q_INVOKABLE QString GetInformation(int key);
    Q_INVOKABLE int SetInformation(int key, const QString& value);
    Q_INVOKABLE int SaveToFile(const QString& path);
    Q_INVOKABLE int LastErrorCode();
    Q_INVOKABLE QString GetAnalysisInfo(int analysisId, int key);
    Q_INVOKABLE int SetOpenActionDestinationFull(int page, int zoom, int destType, double v1, double v2,
                                                 double v3, double v4);
    Q_INVOKABLE int FontCount();
    Q_INVOKABLE QByteArray DARenderPageToVariant(int handle, int pageRef, int flags, int dpi);
    Q_INVOKABLE int DARenderPageToDC(int handle, int pageRef, int dpi, int deviceContext);
    Q_INVOKABLE double DAGetPageWidth(int handle, int pageRef);
    Q_INVOKABLE int DAOpenFile(const QString& path, const QString& password);

    // Overloads by argument count; each describes what it received.
    Q_INVOKABLE QString Describe();
    Q_INVOKABLE QString Describe(int a);
    Q_INVOKABLE QString Describe(int a, const QString& b);
    Q_INVOKABLE QString Describe(int a, const QString& b, double c);
    Q_INVOKABLE int Sum13(int a1, int a2, int a3, int a4, int a5, int a6, int a7, int a8, int a9, int a10,
                          int a11, int a12, int a13);

    // Answers of the wrong kind or no answer at all.
    Q_INVOKABLE QString PageCount();
    Q_INVOKABLE bool Linearized();
    Q_INVOKABLE QVariant FontName();
    Q_INVOKABLE QString LibraryVersion();
    Q_INVOKABLE qlonglong ImageWidth();
    Q_INVOKABLE void NewDocument();

private:
    void log(const char* method, QVariantList arguments);

    QString loaded;
    QMap<int, QString> pending;
    int lastError = 0;
};

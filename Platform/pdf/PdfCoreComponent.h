#pragma once

#include <QByteArray>
#include <QObject>
#include <QString>

#include <memory>

struct PdfCoreState;

// The PDF component's document structure, on qpdf, with Qt Core only: what the assistant links.
// Its methods carry the names, argument kinds and result kinds of the component's method table,
// so that callers reach them by name (QMetaObject::invokeMethod). A call that fails answers 0,
// 0.0, an empty text or no bytes; LastErrorCode then tells why (PdfCodes.h, CODES.md).
// An instance is used only by the thread that made it.
class PdfCoreComponent : public QObject
{
    Q_OBJECT

public:
    explicit PdfCoreComponent(QObject* parent = nullptr);
    ~PdfCoreComponent() override;

    // Loading and the document information.
    Q_INVOKABLE int LoadFromFile(const QString& path, const QString& password);
    Q_INVOKABLE QString GetInformation(int key);
    Q_INVOKABLE int SetInformation(int key, const QString& value);
    Q_INVOKABLE int LastErrorCode();
    Q_INVOKABLE int PageCount();
    Q_INVOKABLE int Linearized();
    Q_INVOKABLE QString GetDocumentFileName();
    Q_INVOKABLE virtual QString LibraryVersion();

    // Keys of the information dictionary beyond the standard ones.
    Q_INVOKABLE QString GetCustomKeys(int which);
    Q_INVOKABLE QString GetCustomInformation(const QString& key);
    Q_INVOKABLE int SetCustomInformation(const QString& key, const QString& value);

    // The open action and its destination.
    Q_INVOKABLE int GetOpenActionDestination();
    Q_INVOKABLE int GetDestPage(int destination);
    Q_INVOKABLE int GetDestType(int destination);
    Q_INVOKABLE double GetDestValue(int destination, int valueKey);
    Q_INVOKABLE int SetOpenActionDestinationFull(int page, int zoom, int destType, double value1,
                                                 double value2, double value3, double value4);

    // The initial view.
    Q_INVOKABLE int GetPageLayout();
    Q_INVOKABLE int SetPageLayout(int layout);
    Q_INVOKABLE int GetPageMode();
    Q_INVOKABLE int SetPageMode(int mode);
    Q_INVOKABLE int GetViewerPreferences(int option);
    Q_INVOKABLE int SetViewerPreferences(int option, int value);

    // Fonts: FindFonts gathers them, SelectFont(GetFontID(i)) makes one current for the readers.
    Q_INVOKABLE int FindFonts();
    Q_INVOKABLE int FontCount();
    Q_INVOKABLE int GetFontID(int index);
    Q_INVOKABLE int SelectFont(int fontId);
    Q_INVOKABLE QString FontName();
    Q_INVOKABLE QString FontFamily();
    Q_INVOKABLE int FontType();

    // Security analysis of a file on disk, kept under the id it answers.
    Q_INVOKABLE int AnalyseFile(const QString& path, const QString& password);
    Q_INVOKABLE QString GetAnalysisInfo(int analysisId, int key);

    // Writes the loaded (or, in the full component, the new) document; see CODES.md for the
    // save policy.
    Q_INVOKABLE int SaveToFile(const QString& path);

protected:
    // The full component's creation: a new document replaces whatever was loaded, and its
    // information waits for the save.
    void beginNewDocument();
    bool hasNewDocument() const;
    // The bytes of the new document as drawn, without the information; empty on failure.
    virtual QByteArray renderNewDocument();
    // Failure bookkeeping shared with the full component.
    void setError(int code);
    void clearError();
    int failInt(int code);
    double failDouble(int code);
    QString failText(int code);

private:
    std::unique_ptr<PdfCoreState> m_state;
    int m_lastError = 0;
};

// Registers the core under PdfComponentRegistry::kPdfLibraryProgId (the assistant's component).
void RegisterCorePdfComponent();

#pragma once

#include <QByteArray>
#include <QMetaType>
#include <QObject>
#include <QString>
#include <QVariant>

#include <array>
#include <memory>

class QPainter;
class QThread;

// The marker of an argument slot that is not passed. The first slot that holds it (or holds
// nothing at all) ends the argument list: later slots are never passed.
struct PdfMissingArgument
{
    bool operator==(const PdfMissingArgument&) const = default;
};
Q_DECLARE_METATYPE(PdfMissingArgument)

// One instance of the PDF component, created by its ProgID and called late-bound, by method
// name, through Qt's meta-object system. Every user makes its own object; an object is used only
// on the thread that made it. A component that is not registered leaves the object inert: every
// call then answers 0, 0.0, an empty text or no bytes.
class CPdfLibraryDispatch
{
public:
    static constexpr int kArgumentSlots = 13;
    using Arguments = std::array<QVariant, kArgumentSlots>;

    CPdfLibraryDispatch();
    ~CPdfLibraryDispatch();
    CPdfLibraryDispatch(const CPdfLibraryDispatch&) = delete;
    CPdfLibraryDispatch& operator=(const CPdfLibraryDispatch&) = delete;

    // True only when the component instance was created.
    bool Created() const { return created; }
    // The answer of the last call; empty after construction and whenever the last call failed.
    const QVariant& Result() const { return result; }

    static const QVariant& vtMissing();
    // Slots filled from the given values in order, the rest with the missing marker.
    template <typename... Values> static Arguments MakeArguments(const Values&... values)
    {
        static_assert(sizeof...(Values) <= kArgumentSlots);
        Arguments filled;
        filled.fill(vtMissing());
        int i = 0;
        ((filled[i++] = QVariant::fromValue(values)), ...);
        return filled;
    }

    // Calls the component's method of that name with the leading present arguments; the answer
    // lands in Result(), which is cleared first so that a failed call never shows an earlier one.
    void InvokeByName(const QString& method, Arguments arguments);

    // The four readings of Result(), chosen by the caller, never by the answer: an answer of
    // another kind reads as 0, 0.0, an empty text or no bytes.
    int ResultToInt() const;
    double ResultToDouble() const;
    QString ResultToString() const;
    QByteArray VariantToBytes() const;

    // The component's methods, with their fixed values filled in.
    int AddCJKFont(int fontCode);
    int AddImageFromFile(const QString& path);
    int AnalyseFile(const QString& path, const QString& password);
    int DACloseFile(int handle);
    QString DAExtractPageText(int handle, int pageRef);
    int DAFindPage(int handle, int pageNumber);
    int DAGetPageCount(int handle);
    double DAGetPageHeight(int handle, int pageRef);
    double DAGetPageWidth(int handle, int pageRef);
    int DAOpenFile(const QString& path, const QString& password);
    int DAPageRotation(int handle, int pageRef);
    // The painter stands in for the device context.
    int DARenderPageToDC(int handle, int pageRef, int dpi, QPainter* dc);
    QByteArray DARenderPageToVariant(int handle, int pageRef, int dpi);
    int DASaveAsFile(int handle, const QString& path);
    int DrawImage(double left, double top, double width, double height);
    int DrawTextBox(double left, double top, double width, double height, const QString& text);
    int FindFonts();
    int FontCount();
    QString FontFamily();
    QString FontName();
    int FontType();
    QString GetAnalysisInfo(int analysisId, int key);
    QString GetCustomInformation(const QString& key);
    QString GetCustomKeys();
    int GetDestPage(int destination);
    int GetDestType(int destination);
    double GetDestValue(int destination, int valueKey);
    QString GetDocumentFileName();
    int GetFontID(int fontIndex);
    QString GetInformation(int key);
    int GetOpenActionDestination();
    int GetPageLayout();
    int GetPageMode();
    int GetViewerPreferences(int option);
    int ImageHeight();
    int ImageWidth();
    int LastErrorCode();
    QString LibraryVersion();
    int Linearized();
    int LoadFromFile(const QString& path, const QString& password);
    int NewDocument();
    int PageCount();
    int SaveToFile(const QString& path);
    int SelectFont(int fontId);
    int SetCustomInformation(const QString& key, const QString& value);
    int SetInformation(int key, const QString& value);
    int SetOpenActionDestinationFull(int page, int zoom, int destType, double value1, double value2,
                                     double value3, double value4);
    int SetOrigin();
    int SetPDFAMode();
    int SetPageDimensions(double width, double height);
    int SetPageLayout(int layout);
    int SetPageMode(int mode);
    int SetPageSize(const QString& paperName);
    int SetTextColor(double red, double green, double blue);
    int SetViewerPreferences(int option, int value);

private:
    template <typename... Values> void call(const char* method, const Values&... values);

    std::unique_ptr<QObject> dispatch;
    QVariant result;
    bool created = false;
    QThread* owner = nullptr;
};

/*
 * Wraps one late-bound instance of the PDF component. The constructor creates it through the
 * registry. InvokeByName finds a public method of that name and arity on its meta-object, fits the
 * arguments to the parameter types, calls it and keeps the answer in result. Each typed wrapper
 * below goes through call, which packs its values with MakeArguments, and then reads result with
 * the ResultTo reader that matches its return type. Calls from another thread, or on a component
 * that was not created, leave result empty, and reading wrappers refuse paths that name a held
 * database file.
 */
#include "pdf/binding/PdfLibraryDispatch.h"

#include "Platform/pdf/PdfComponentRegistry.h"
#include "Platform/pdf/PdfDeviceContext.h"
#include "pdf/binding/PdfBindingLogging.h"
#include "store/dbfiles/HeldDatabaseFiles.h"

#include <QDebug>
#include <QMetaMethod>
#include <QMetaObject>
#include <QThread>

#include <limits>

namespace {

// An invalid QVariant counts as missing too, so a default-built slot ends the argument list just
// as the marker does.
bool isMissing(const QVariant& argument)
{
    return !argument.isValid() || argument.metaType() == QMetaType::fromType<PdfMissingArgument>();
}

// Bool and Char are not in this list, so ResultToInt reads such answers as 0.
bool isInteger(QMetaType type)
{
    switch (type.id()) {
    case QMetaType::Int:
    case QMetaType::UInt:
    case QMetaType::Long:
    case QMetaType::ULong:
    case QMetaType::LongLong:
    case QMetaType::ULongLong:
    case QMetaType::Short:
    case QMetaType::UShort:
    case QMetaType::SChar:
    case QMetaType::UChar:
        return true;
    default:
        return false;
    }
}

bool isNumber(QMetaType type)
{
    return isInteger(type) || type.id() == QMetaType::Double || type.id() == QMetaType::Float;
}

// The argument as the method's parameter type wants it, or an invalid value when the method
// does not take an argument of that kind. Integers widen to any number, as the late-bound
// callers expect, and a double narrows only to float; texts must match exactly.
QVariant asParameter(const QVariant& argument, QMetaType parameter)
{
    const QMetaType given = argument.metaType();
    if (given == parameter)
        return argument;
    // Only an int argument widens: 3 meets a double parameter as 3.0. A double meeting an int
    // parameter gives an invalid value, so that overload is passed over. A conversion that
    // QVariant::convert refuses also gives an invalid value.
    const bool convertible = (given.id() == QMetaType::Int && isNumber(parameter)) ||
                             (given.id() == QMetaType::Double && parameter.id() == QMetaType::Float);
    QVariant converted = argument;
    if (convertible && converted.convert(parameter))
        return converted;
    return {};
}

// Signals, constructors and non-public methods are never called by name.
bool isCallable(const QMetaMethod& method)
{
    return method.access() == QMetaMethod::Public &&
           (method.methodType() == QMetaMethod::Method || method.methodType() == QMetaMethod::Slot);
}

} // namespace

// The creating thread is recorded so that InvokeByName can refuse calls from any other thread.
CPdfLibraryDispatch::CPdfLibraryDispatch() : owner(QThread::currentThread())
{
    dispatch = PdfComponentRegistry::Create(PdfComponentRegistry::kPdfLibraryProgId);
    // Create gives null when the component cannot be made; created then keeps every later call
    // from touching dispatch.
    created = dispatch != nullptr;
}

CPdfLibraryDispatch::~CPdfLibraryDispatch()
{
    dispatch.reset();
    result.clear();
}

// Built once, on first use, as a function-local static; MakeArguments copies it into every unused
// slot.
const QVariant& CPdfLibraryDispatch::vtMissing()
{
    static const QVariant missing = QVariant::fromValue(PdfMissingArgument{});
    return missing;
}

void CPdfLibraryDispatch::InvokeByName(const QString& method, Arguments arguments)
{
    // Cleared before the early returns, so a refused or unmatched call leaves Result() invalid,
    // which ReadPdfProperties tests through Result().isValid().
    result.clear();
    if (!created)
        return;
    if (QThread::currentThread() != owner) {
        qCWarning(lcPdfBinding, "PDF component called from a thread other than the one that created it: %s",
                  qPrintable(method));
        return;
    }

    // Only the leading present slots count. For call("DARenderPageToVariant", h, p, 0, dpi), count
    // is 4 and slots 4 to 12 hold the marker.
    int count = 0;
    while (count < kArgumentSlots && !isMissing(arguments[count]))
        ++count;

    // Looked up at every call: only the component's own methods, never QObject's (deleteLater).
    const QByteArray name = method.toUtf8();
    const QMetaObject* meta = dispatch->metaObject();
    // Walking down from the last index tries the most derived class's methods first, and the first
    // candidate that accepts the arguments is the only one called. Qt lists a method with default
    // arguments once per arity, so matching the count picks the right entry.
    for (int index = meta->methodCount() - 1; index >= QObject::staticMetaObject.methodCount(); --index) {
        const QMetaMethod candidate = meta->method(index);
        if (!isCallable(candidate) || candidate.name() != name || candidate.parameterCount() != count)
            continue;

        std::array<QVariant, kArgumentSlots> parameters;
        bool accepted = true;
        // A parameter that refuses its argument moves the search on to the next candidate with
        // that name.
        for (int i = 0; i < count && accepted; ++i) {
            parameters[i] = asParameter(arguments[i], candidate.parameterMetaType(i));
            accepted = parameters[i].isValid();
        }
        if (!accepted)
            continue;

        // QMetaMethod::invoke stops at ten arguments, so the call goes through metacall directly.
        const QMetaType returnType = candidate.returnMetaType();
        const bool returnsVariant = returnType == QMetaType::fromType<QVariant>();
        const bool returnsNothing = !returnType.isValid() || returnType.id() == QMetaType::Void;
        QVariant answer = returnsVariant || returnsNothing ? QVariant() : QVariant(returnType);
        void* argv[kArgumentSlots + 1] = {};
        argv[0] = returnsNothing ? nullptr : returnsVariant ? static_cast<void*>(&answer) : answer.data();
        for (int i = 0; i < count; ++i)
            argv[i + 1] = parameters[i].data();
        // An exception thrown by the component method ends the call with result empty. No other
        // overload is tried after a match, whether or not it throws.
        try {
            QMetaObject::metacall(dispatch.get(), QMetaObject::InvokeMetaMethod, candidate.methodIndex(),
                                  argv);
            result = answer;
        } catch (...) {
            result.clear();
        }
        return;
    }
}

// Unsigned answers are checked against INT_MAX alone and signed ones against both bounds. A
// ULongLong of 3000000000 reads as 0, a LongLong of -5 as -5 and a Double of 2.0 as 0.
int CPdfLibraryDispatch::ResultToInt() const
{
    // A value that does not fit is no answer, rather than some other number.
    const QMetaType type = result.metaType();
    if (!isInteger(type))
        return 0;
    if (type.id() == QMetaType::ULongLong || type.id() == QMetaType::ULong) {
        const qulonglong value = result.toULongLong();
        return value <= qulonglong(std::numeric_limits<int>::max()) ? int(value) : 0;
    }
    const qlonglong value = result.toLongLong();
    if (value < std::numeric_limits<int>::min() || value > std::numeric_limits<int>::max())
        return 0;
    return int(value);
}

double CPdfLibraryDispatch::ResultToDouble() const
{
    // Integer answers are read as doubles too, so an int 3 gives 3.0.
    return isNumber(result.metaType()) ? result.toDouble() : 0.0;
}

QString CPdfLibraryDispatch::ResultToString() const
{
    // Only a QString answer is read; a QByteArray or a number gives an empty text.
    return result.metaType() == QMetaType::fromType<QString>() ? result.toString() : QString();
}

QByteArray CPdfLibraryDispatch::VariantToBytes() const
{
    // Only a QByteArray answer is read; a text answer gives no bytes.
    return result.metaType() == QMetaType::fromType<QByteArray>() ? result.toByteArray() : QByteArray();
}

// The wrappers' method names are ASCII literals, so Latin-1 decoding keeps them unchanged. At most
// thirteen values pass the static_assert in MakeArguments.
template <typename... Values> void CPdfLibraryDispatch::call(const char* method, const Values&... values)
{
    InvokeByName(QString::fromLatin1(method), MakeArguments(values...));
}

int CPdfLibraryDispatch::AddCJKFont(int fontCode)
{
    call("AddCJKFont", fontCode);
    return ResultToInt();
}

// The component never reads a database this process holds (whatever its name): closing its
// descriptor would drop the process's locks on it. Such a file does not open, as a missing one.
int CPdfLibraryDispatch::AddImageFromFile(const QString& path)
{
    // AnalyseFile, DAOpenFile and LoadFromFile apply the same check to the path they pass.
    if (IsHeldDatabaseFile(path))
        return 0;
    // The trailing 1 is a fixed value of this wrapper, not something the caller chooses.
    call("AddImageFromFile", path, 1);
    return ResultToInt();
}

int CPdfLibraryDispatch::AnalyseFile(const QString& path, const QString& password)
{
    if (IsHeldDatabaseFile(path))
        return 0;
    call("AnalyseFile", path, password);
    return ResultToInt();
}

int CPdfLibraryDispatch::DACloseFile(int handle)
{
    call("DACloseFile", handle);
    return ResultToInt();
}

QString CPdfLibraryDispatch::DAExtractPageText(int handle, int pageRef)
{
    // The third argument is fixed at 7; callers give only the handle and the page reference.
    call("DAExtractPageText", handle, pageRef, 7);
    return ResultToString();
}

int CPdfLibraryDispatch::DAFindPage(int handle, int pageNumber)
{
    call("DAFindPage", handle, pageNumber);
    return ResultToInt();
}

int CPdfLibraryDispatch::DAGetPageCount(int handle)
{
    call("DAGetPageCount", handle);
    return ResultToInt();
}

double CPdfLibraryDispatch::DAGetPageHeight(int handle, int pageRef)
{
    call("DAGetPageHeight", handle, pageRef);
    return ResultToDouble();
}

double CPdfLibraryDispatch::DAGetPageWidth(int handle, int pageRef)
{
    call("DAGetPageWidth", handle, pageRef);
    return ResultToDouble();
}

int CPdfLibraryDispatch::DAOpenFile(const QString& path, const QString& password)
{
    if (IsHeldDatabaseFile(path))
        return 0;
    call("DAOpenFile", path, password);
    return ResultToInt();
}

int CPdfLibraryDispatch::DAPageRotation(int handle, int pageRef)
{
    call("DAPageRotation", handle, pageRef);
    return ResultToInt();
}

int CPdfLibraryDispatch::DARenderPageToDC(int handle, int pageRef, int dpi, QPainter* dc)
{
    // The painter is lent to the component for this one call under a 32-bit handle.
    const PdfDeviceContext deviceContext(dc);
    call("DARenderPageToDC", handle, pageRef, dpi, deviceContext.handle());
    return ResultToInt();
}

QByteArray CPdfLibraryDispatch::DARenderPageToVariant(int handle, int pageRef, int dpi)
{
    // A fixed 0 sits between the page reference and the resolution, so the component sees four
    // arguments.
    call("DARenderPageToVariant", handle, pageRef, 0, dpi);
    return VariantToBytes();
}

int CPdfLibraryDispatch::DASaveAsFile(int handle, const QString& path)
{
    call("DASaveAsFile", handle, path);
    return ResultToInt();
}

int CPdfLibraryDispatch::DrawImage(double left, double top, double width, double height)
{
    call("DrawImage", left, top, width, height);
    return ResultToInt();
}

int CPdfLibraryDispatch::DrawTextBox(double left, double top, double width, double height,
                                     const QString& text)
{
    // Six arguments reach the component: the four doubles, the text and a fixed 1.
    call("DrawTextBox", left, top, width, height, text, 1);
    return ResultToInt();
}

int CPdfLibraryDispatch::FindFonts()
{
    call("FindFonts");
    return ResultToInt();
}

int CPdfLibraryDispatch::FontCount()
{
    call("FontCount");
    return ResultToInt();
}

QString CPdfLibraryDispatch::FontFamily()
{
    call("FontFamily");
    return ResultToString();
}

QString CPdfLibraryDispatch::FontName()
{
    call("FontName");
    return ResultToString();
}

int CPdfLibraryDispatch::FontType()
{
    call("FontType");
    return ResultToInt();
}

QString CPdfLibraryDispatch::GetAnalysisInfo(int analysisId, int key)
{
    call("GetAnalysisInfo", analysisId, key);
    return ResultToString();
}

QString CPdfLibraryDispatch::GetCustomInformation(const QString& key)
{
    call("GetCustomInformation", key);
    return ResultToString();
}

QString CPdfLibraryDispatch::GetCustomKeys()
{
    call("GetCustomKeys", 1);
    return ResultToString();
}

int CPdfLibraryDispatch::GetDestPage(int destination)
{
    call("GetDestPage", destination);
    return ResultToInt();
}

int CPdfLibraryDispatch::GetDestType(int destination)
{
    call("GetDestType", destination);
    return ResultToInt();
}

double CPdfLibraryDispatch::GetDestValue(int destination, int valueKey)
{
    call("GetDestValue", destination, valueKey);
    return ResultToDouble();
}

QString CPdfLibraryDispatch::GetDocumentFileName()
{
    call("GetDocumentFileName");
    return ResultToString();
}

int CPdfLibraryDispatch::GetFontID(int fontIndex)
{
    call("GetFontID", fontIndex);
    return ResultToInt();
}

QString CPdfLibraryDispatch::GetInformation(int key)
{
    call("GetInformation", key);
    return ResultToString();
}

int CPdfLibraryDispatch::GetOpenActionDestination()
{
    call("GetOpenActionDestination");
    return ResultToInt();
}

int CPdfLibraryDispatch::GetPageLayout()
{
    call("GetPageLayout");
    return ResultToInt();
}

int CPdfLibraryDispatch::GetPageMode()
{
    call("GetPageMode");
    return ResultToInt();
}

int CPdfLibraryDispatch::GetViewerPreferences(int option)
{
    call("GetViewerPreferences", option);
    return ResultToInt();
}

int CPdfLibraryDispatch::ImageHeight()
{
    call("ImageHeight");
    return ResultToInt();
}

int CPdfLibraryDispatch::ImageWidth()
{
    call("ImageWidth");
    return ResultToInt();
}

int CPdfLibraryDispatch::LastErrorCode()
{
    call("LastErrorCode");
    return ResultToInt();
}

QString CPdfLibraryDispatch::LibraryVersion()
{
    call("LibraryVersion");
    return ResultToString();
}

int CPdfLibraryDispatch::Linearized()
{
    call("Linearized");
    return ResultToInt();
}

int CPdfLibraryDispatch::LoadFromFile(const QString& path, const QString& password)
{
    if (IsHeldDatabaseFile(path))
        return 0;
    call("LoadFromFile", path, password);
    return ResultToInt();
}

int CPdfLibraryDispatch::NewDocument()
{
    call("NewDocument");
    return ResultToInt();
}

int CPdfLibraryDispatch::PageCount()
{
    call("PageCount");
    return ResultToInt();
}

int CPdfLibraryDispatch::SaveToFile(const QString& path)
{
    call("SaveToFile", path);
    return ResultToInt();
}

int CPdfLibraryDispatch::SelectFont(int fontId)
{
    call("SelectFont", fontId);
    return ResultToInt();
}

int CPdfLibraryDispatch::SetCustomInformation(const QString& key, const QString& value)
{
    call("SetCustomInformation", key, value);
    return ResultToInt();
}

int CPdfLibraryDispatch::SetInformation(int key, const QString& value)
{
    call("SetInformation", key, value);
    return ResultToInt();
}

int CPdfLibraryDispatch::SetOpenActionDestinationFull(int page, int zoom, int destType, double value1,
                                                      double value2, double value3, double value4)
{
    // Seven values go in, well under the thirteen slots. page, zoom and destType are ints and
    // widen if the component's parameters are doubles.
    call("SetOpenActionDestinationFull", page, zoom, destType, value1, value2, value3, value4);
    return ResultToInt();
}

int CPdfLibraryDispatch::SetOrigin()
{
    // SetOrigin and SetPDFAMode take no arguments from the caller; they pass the fixed values 1
    // and 2 instead.
    call("SetOrigin", 1);
    return ResultToInt();
}

int CPdfLibraryDispatch::SetPDFAMode()
{
    call("SetPDFAMode", 2);
    return ResultToInt();
}

int CPdfLibraryDispatch::SetPageDimensions(double width, double height)
{
    call("SetPageDimensions", width, height);
    return ResultToInt();
}

int CPdfLibraryDispatch::SetPageLayout(int layout)
{
    call("SetPageLayout", layout);
    return ResultToInt();
}

int CPdfLibraryDispatch::SetPageMode(int mode)
{
    call("SetPageMode", mode);
    return ResultToInt();
}

int CPdfLibraryDispatch::SetPageSize(const QString& paperName)
{
    call("SetPageSize", paperName);
    return ResultToInt();
}

int CPdfLibraryDispatch::SetTextColor(double red, double green, double blue)
{
    call("SetTextColor", red, green, blue);
    return ResultToInt();
}

int CPdfLibraryDispatch::SetViewerPreferences(int option, int value)
{
    call("SetViewerPreferences", option, value);
    return ResultToInt();
}

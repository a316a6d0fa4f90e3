/*
 * Registers an in-process object under the PDF library's ProgID and logs every call made to it.
 * All instances share one World held in a function-local static. install() resets that World and
 * registers a factory, so objects created through the registry see the same files and append to
 * one call log. Each method logs its name and arguments before answering from the World or with a
 * fixed value. Tests read the log through world().calls or callNames().
 */
#include "FakePdfLibrary.h"

#include "Platform/pdf/PdfComponentRegistry.h"
#include "Platform/pdf/PdfDeviceContext.h"

#include <stdexcept>

FakePdfLibrary::World& FakePdfLibrary::world()
{
    // Survives across tests, so state carries over unless install() runs again.
    static World w;
    return w;
}

void FakePdfLibrary::install()
{
    world() = World();
    PdfComponentRegistry::Register(PdfComponentRegistry::kPdfLibraryProgId,
                                   [] { return std::make_unique<FakePdfLibrary>(); });
}

void FakePdfLibrary::uninstall()
{
    PdfComponentRegistry::Unregister(PdfComponentRegistry::kPdfLibraryProgId);
}

QStringList FakePdfLibrary::callNames()
{
    QStringList names;
    for (const Call& call : world().calls)
        names << call.method;
    return names;
}

FakePdfLibrary::FakePdfLibrary()
{
    ++world().instances;
}

FakePdfLibrary::~FakePdfLibrary()
{
    --world().instances;
}

void FakePdfLibrary::log(const char* method, QVariantList arguments)
{
    world().calls.append({QString::fromLatin1(method), std::move(arguments)});
}

int FakePdfLibrary::LoadFromFile(const QString& path, const QString& password)
{
    log("LoadFromFile", {path, password});
    // Cleared on every call, so a failed load leaves no edits from an earlier document.
    pending.clear();
    if (!world().files.contains(path)) {
        loaded.clear();
        // A path absent from world().files fails with code 2, which LastErrorCode later returns.
        lastError = 2;
        return 0;
    }
    loaded = path;
    // Edits go to this copy; the World's document changes only when SaveToFile writes it.
    pending = world().files.value(path).info;
    return 1;
}

QString FakePdfLibrary::GetInformation(int key)
{
    log("GetInformation", {key});
    return pending.value(key);
}

int FakePdfLibrary::SetInformation(int key, const QString& value)
{
    log("SetInformation", {key, value});
    if (loaded.isEmpty())
        return 0;
    pending[key] = value;
    return 1;
}

int FakePdfLibrary::SaveToFile(const QString& path)
{
    log("SaveToFile", {path});
    // Fails when no load succeeded or when saveFails is set. Otherwise it writes under the given
    // path and creates the entry if it is new, so saving elsewhere leaves the loaded file
    // unchanged.
    if (loaded.isEmpty() || world().saveFails)
        return 0;
    world().files[path].info = pending;
    return 1;
}

int FakePdfLibrary::LastErrorCode()
{
    log("LastErrorCode", {});
    return lastError;
}

QString FakePdfLibrary::GetAnalysisInfo(int analysisId, int key)
{
    log("GetAnalysisInfo", {analysisId, key});
    // Ignores analysisId and reads key from the World's document named "analysis".
    return world().files.value(QStringLiteral("analysis")).info.value(key);
}

int FakePdfLibrary::SetOpenActionDestinationFull(int page, int zoom, int destType, double v1, double v2,
                                                 double v3, double v4)
{
    log("SetOpenActionDestinationFull", {page, zoom, destType, v1, v2, v3, v4});
    return 1;
}

int FakePdfLibrary::FontCount()
{
    log("FontCount", {});
    return 3;
}

QByteArray FakePdfLibrary::DARenderPageToVariant(int handle, int pageRef, int flags, int dpi)
{
    log("DARenderPageToVariant", {handle, pageRef, flags, dpi});
    // The resolution doubles as the length, so a test can ask for any size.
    QByteArray bytes(dpi, '\0');
    // Each byte is i * 7 cut to its low eight bits; for example, dpi 3 gives 0, 7, 14.
    for (int i = 0; i < dpi; ++i)
        bytes[i] = char(i * 7);
    return bytes;
}

int FakePdfLibrary::DARenderPageToDC(int handle, int pageRef, int dpi, int deviceContext)
{
    log("DARenderPageToDC", {handle, pageRef, dpi, deviceContext});
    // Keeps what PdfDeviceContext::find returns for the number, for a test to compare with its own
    // painter.
    world().lastPainter = PdfDeviceContext::find(deviceContext);
    return 1;
}

double FakePdfLibrary::DAGetPageWidth(int handle, int pageRef)
{
    log("DAGetPageWidth", {handle, pageRef});
    // Only the handle that DAOpenFile returns for a known path gets a nonzero width.
    return handle == 7 ? 595.5 : 0.0;
}

int FakePdfLibrary::DAOpenFile(const QString& path, const QString& password)
{
    log("DAOpenFile", {path, password});
    return world().files.contains(path) ? 7 : 0;
}

QString FakePdfLibrary::Describe()
{
    log("Describe", {});
    return QStringLiteral("0:");
}

// The prefix is the argument count; for example, Describe(4, "x") gives "2:4,x", so the answer
// shows which overload ran.
QString FakePdfLibrary::Describe(int a)
{
    log("Describe", {a});
    return QStringLiteral("1:%1").arg(a);
}

QString FakePdfLibrary::Describe(int a, const QString& b)
{
    log("Describe", {a, b});
    return QStringLiteral("2:%1,%2").arg(a).arg(b);
}

QString FakePdfLibrary::Describe(int a, const QString& b, double c)
{
    log("Describe", {a, b, c});
    return QStringLiteral("3:%1,%2,%3").arg(a).arg(b).arg(c);
}

int FakePdfLibrary::Sum13(int a1, int a2, int a3, int a4, int a5, int a6, int a7, int a8, int a9, int a10,
                          int a11, int a12, int a13)
{
    log("Sum13", {a1, a2, a3, a4, a5, a6, a7, a8, a9, a10, a11, a12, a13});
    // Weighted, so that a swapped pair changes the answer.
    const int values[] = {a1, a2, a3, a4, a5, a6, a7, a8, a9, a10, a11, a12, a13};
    int sum = 0;
    // All ones give 1 + 2 + ... + 13 = 91; a1 = 1 with a2 = 0 gives 1, while the swapped pair
    // gives 2.
    for (int i = 0; i < 13; ++i)
        sum += (i + 1) * values[i];
    return sum;
}

QString FakePdfLibrary::PageCount()
{
    log("PageCount", {});
    return QStringLiteral("5");
}

bool FakePdfLibrary::Linearized()
{
    log("Linearized", {});
    return true;
}

QVariant FakePdfLibrary::FontName()
{
    log("FontName", {});
    return {};
}

QString FakePdfLibrary::LibraryVersion()
{
    log("LibraryVersion", {});
    throw std::runtime_error("component failure");
}

qlonglong FakePdfLibrary::ImageWidth()
{
    log("ImageWidth", {});
    // 2^40 = 1099511627776, which is beyond the range of a 32-bit int.
    return 1LL << 40;
}

void FakePdfLibrary::NewDocument()
{
    log("NewDocument", {});
}

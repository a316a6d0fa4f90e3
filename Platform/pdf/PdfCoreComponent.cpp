/*
 * Implements the core component over one qpdf document held in a PdfCoreState: LoadFromFile, or
 * beginNewDocument in the full component, fills it, the getters and setters read and edit its
 * information dictionary and catalog, and SaveToFile writes it out. Most methods check their
 * arguments first, then run the qpdf work inside guarded, so a library exception becomes the usual
 * failure result with m_lastError set. Destinations, fonts and analyses live in vectors and are
 * handed out as 1-based ids. Information changes are also noted in changedInfo, and the XMP packet
 * is updated from them only at the save.
 */
#include "Platform/pdf/PdfCoreComponent.h"

#include "Platform/pdf/PdfCodes.h"
#include "Platform/pdf/PdfComponentRegistry.h"
#include "Platform/pdf/PdfDestination.h"
#include "Platform/pdf/PdfFontScanner.h"
#include "Platform/pdf/PdfLogging.h"
#include "Platform/pdf/PdfQpdfSupport.h"
#include "Platform/pdf/PdfSecurityAnalysis.h"
#include "Platform/pdf/PdfXmpMetadata.h"

#include <QtDebug>

#include <qpdf/Buffer.hh>
#include <qpdf/QPDF.hh>

#include <array>
#include <map>
#include <optional>
#include <vector>

struct PdfCoreState
{
    // Null means no document, which most methods answer with NoDocument.
    std::unique_ptr<QPDF> pdf;
    QString path;
    // True after beginNewDocument: SaveToFile then draws the pages through renderNewDocument
    // instead of saving pdf itself.
    bool isNew = false;
    // The version asked for through SetInformation. It only ever rises, because it is replaced
    // only when laterVersion ranks the new one above it. It is applied at the save.
    std::string requestedVersion;
    std::map<int, QString> changedInfo; // for the XMP packet, written at the save
    std::vector<PdfDestination> destinations;
    // Id of the cached open-action destination in destinations; 0 when none has been read since
    // the last load or write.
    int openActionId = 0;
    std::vector<PdfFontInfo> fonts;
    // Index into fonts of the font the Font readers use; -1 for none.
    int selectedFont = -1;
    // dropDocument leaves this alone, so analysis ids stay valid across loads and new documents.
    std::vector<PdfSecurityAnalysis> analyses;

    void dropDocument()
    {
        pdf.reset();
        path.clear();
        isNew = false;
        requestedVersion.clear();
        changedInfo.clear();
        destinations.clear();
        openActionId = 0;
        fonts.clear();
        selectedFont = -1;
    }
};

namespace {

// Indexed by the information key. The null slot has no dictionary entry, and indexOfName and
// isStandardInfoKey skip it.
constexpr std::array<const char*, 9> kInfoNames = {nullptr,     "/Author",       "/Title",
                                                   "/Subject",  "/Keywords",     "/Creator",
                                                   "/Producer", "/CreationDate", "/ModDate"};

// Position is the layout code that GetPageLayout answers and SetPageLayout takes.
constexpr std::array<const char*, 6> kLayoutNames = {"/SinglePage",    "/OneColumn",      "/TwoPageLeft",
                                                     "/TwoColumnLeft", "/TwoColumnRight", "/TwoPageRight"};

// Position is the page-mode code used by GetPageMode, SetPageMode and SetViewerPreferences for the
// non-full-screen mode.
constexpr std::array<const char*, 6> kModeNames = {"/UseNone",    "/UseOutlines", "/UseThumbs",
                                                   "/FullScreen", "/UseOC",       "/UseAttachments"};

// Navigation-box order of the page mode outside full screen (CODES.md, key 7).
constexpr std::array<const char*, 5> kNavigationNames = {"/UseNone", "/UseOutlines", "/UseThumbs", "/UseOC",
                                                         "/UseAttachments"};

// Indexed by the boolean viewer-preference option code; the null slot is no key.
constexpr std::array<const char*, 7> kPreferenceNames = {nullptr,           "/HideToolbar", "/HideMenubar",
                                                         "/HideWindowUI",   "/FitWindow",   "/CenterWindow",
                                                         "/DisplayDocTitle"};

// The position of value in names, skipping null slots. It answers -1 when value is not a name or
// is not listed, which the getters clamp to 0. For example, /OneColumn in kLayoutNames gives 1.
template <size_t N> int indexOfName(QPDFObjectHandle value, const std::array<const char*, N>& names)
{
    if (!value.isName())
        return -1;
    for (size_t i = 0; i < N; ++i) {
        if (names[i] && value.getName() == names[i])
            return int(i);
    }
    return -1;
}

// Takes the name with its leading slash. It is true for the eight named information keys and
// /Trapped: the keys that GetCustomKeys(1) hides and SetCustomInformation refuses.
bool isStandardInfoKey(const std::string& name)
{
    for (const char* n : kInfoNames) {
        if (n && name == n)
            return true;
    }
    return name == "/Trapped";
}

// Runs body; a library exception becomes the failure value and its error code.
template <typename T, typename F> T guarded(int& error, T failValue, F&& body)
{
    // On success error is not touched, so a code left from an earlier failure stays in
    // m_lastError.
    try {
        return body();
    } catch (const std::exception& e) {
        // errorCodeOf turns the qpdf exception into a component code; a throw not derived from
        // std::exception becomes InternalError.
        error = PdfQpdf::errorCodeOf(e);
    } catch (...) {
        error = PdfCodes::InternalError;
    }
    return failValue;
}

// The catalog's XMP packet follows the information written; a packet that cannot be read (an
// unknown filter, not XML) is left as it was.
void updateMetadata(QPDF& pdf, const std::map<int, QString>& changes)
{
    QPDFObjectHandle metadata = pdf.getRoot().getKey("/Metadata");
    // Nothing is done when no information changed or the catalog has no metadata stream.
    if (changes.empty() || !metadata.isStream())
        return;
    try {
        const std::shared_ptr<Buffer> data = metadata.getStreamData(qpdf_dl_generalized);
        const QByteArray packet(reinterpret_cast<const char*>(data->getBuffer()), qsizetype(data->getSize()));
        const QByteArray written = PdfXmp::updated(packet, changes);
        // An empty result from PdfXmp::updated leaves the stream as it was.
        if (!written.isEmpty())
            metadata.replaceStreamData(written.toStdString(), QPDFObjectHandle::newNull(),
                                       QPDFObjectHandle::newNull());
    } catch (const std::exception& e) {
        qCDebug(lcPdf, "qpdf: %s", e.what());
    }
}

// Makes a new direct object with the same string, name or boolean value, belonging to no document,
// so it can be put into another QPDF. Any other kind, such as numbers, arrays or dictionaries,
// becomes null.
QPDFObjectHandle copyScalar(QPDFObjectHandle value)
{
    if (value.isString())
        return QPDFObjectHandle::newString(value.getStringValue());
    if (value.isName())
        return QPDFObjectHandle::newName(value.getName());
    if (value.isBool())
        return QPDFObjectHandle::newBool(value.getBoolValue());
    return QPDFObjectHandle::newNull();
}

} // namespace

PdfCoreComponent::PdfCoreComponent(QObject* parent)
    : QObject(parent), m_state(std::make_unique<PdfCoreState>())
{}

PdfCoreComponent::~PdfCoreComponent() = default;

void PdfCoreComponent::setError(int code)
{
    m_lastError = code;
}

void PdfCoreComponent::clearError()
{
    m_lastError = PdfCodes::NoError;
}

// Records code and answers the failure value, so a method can end with return failInt(code);
// failDouble and failText do the same for their kinds.
int PdfCoreComponent::failInt(int code)
{
    m_lastError = code;
    return 0;
}

double PdfCoreComponent::failDouble(int code)
{
    m_lastError = code;
    return 0.0;
}

QString PdfCoreComponent::failText(int code)
{
    m_lastError = code;
    return {};
}

// Drops any loaded document and starts an empty qpdf document. The setters edit only its
// information dictionary and catalog, while the pages come from renderNewDocument at the save. Its
// warnings are suppressed.
void PdfCoreComponent::beginNewDocument()
{
    m_state->dropDocument();
    m_state->pdf = std::make_unique<QPDF>();
    m_state->pdf->setSuppressWarnings(true);
    m_state->pdf->emptyPDF();
    m_state->isNew = true;
}

bool PdfCoreComponent::hasNewDocument() const
{
    return m_state->pdf && m_state->isNew;
}

// The core draws nothing. Empty bytes make SaveToFile of a new document fail, with InternalError
// unless a code is already set.
QByteArray PdfCoreComponent::renderNewDocument()
{
    return {};
}

int PdfCoreComponent::LoadFromFile(const QString& path, const QString& password)
{
    // The old document goes before the open, so a failed load leaves no document at all.
    m_state->dropDocument();
    int error = PdfCodes::NoError;
    std::unique_ptr<QPDF> pdf = PdfQpdf::open(path, password, error);
    if (!pdf)
        return failInt(error);
    m_state->pdf = std::move(pdf);
    m_state->path = path;
    // One of the few methods that clears the error on success; most others leave m_lastError as it
    // was.
    clearError();
    return 1;
}

QString PdfCoreComponent::GetInformation(int key)
{
    QPDF* pdf = m_state->pdf.get();
    if (!pdf)
        return failText(PdfCodes::NoDocument);
    if (key < 0 || key >= int(kInfoNames.size()))
        return failText(PdfCodes::InvalidArgument);
    return guarded(m_lastError, QString(), [&] {
        // The version key answers the file's effective version, or the requested one when
        // laterVersion ranks that above it.
        if (key == PdfCodes::InfoVersion) {
            std::string version = PdfQpdf::effectiveVersion(*pdf);
            if (PdfQpdf::laterVersion(m_state->requestedVersion, version))
                version = m_state->requestedVersion;
            return QString::fromStdString(version);
        }
        // false means a read never creates the dictionary; without one the answer is an empty
        // text.
        QPDFObjectHandle info = PdfQpdf::infoDictionary(*pdf, false);
        return info.isDictionary() ? PdfQpdf::text(info.getKey(kInfoNames[size_t(key)])) : QString();
    });
}

int PdfCoreComponent::SetInformation(int key, const QString& value)
{
    QPDF* pdf = m_state->pdf.get();
    if (!pdf)
        return failInt(PdfCodes::NoDocument);
    if (key < 0 || key >= int(kInfoNames.size()))
        return failInt(PdfCodes::InvalidArgument);
    // The version is not written into the document here. It is kept in requestedVersion and given
    // to saveAtomically at the save, and a lower request than the current one is accepted without
    // change.
    if (key == PdfCodes::InfoVersion) {
        std::string version;
        if (!PdfQpdf::parseVersion(value, version))
            return failInt(PdfCodes::InvalidArgument);
        if (PdfQpdf::laterVersion(version, m_state->requestedVersion))
            m_state->requestedVersion = version;
        return 1;
    }
    return guarded(m_lastError, 0, [&] {
        QPDFObjectHandle info = PdfQpdf::infoDictionary(*pdf, true);
        // An empty value removes the entry instead of storing an empty string.
        if (value.isEmpty())
            info.removeKey(kInfoNames[size_t(key)]);
        else
            info.replaceKey(kInfoNames[size_t(key)], PdfQpdf::textObject(value));
        // Every change, removals included, is noted for the XMP packet; a later set of the same
        // key overwrites the note.
        m_state->changedInfo[key] = value;
        return 1;
    });
}

int PdfCoreComponent::LastErrorCode()
{
    return m_lastError;
}

int PdfCoreComponent::PageCount()
{
    QPDF* pdf = m_state->pdf.get();
    if (!pdf)
        return failInt(PdfCodes::NoDocument);
    return guarded(m_lastError, 0, [&] { return int(pdf->getAllPages().size()); });
}

int PdfCoreComponent::Linearized()
{
    QPDF* pdf = m_state->pdf.get();
    if (!pdf)
        return failInt(PdfCodes::NoDocument);
    return guarded(m_lastError, 0, [&] { return pdf->isLinearized() ? 1 : 0; });
}

QString PdfCoreComponent::GetDocumentFileName()
{
    // A new document has no file yet, so it counts as no document here.
    if (!m_state->pdf || m_state->isNew)
        return failText(PdfCodes::NoDocument);
    return m_state->path;
}

QString PdfCoreComponent::LibraryVersion()
{
    return QStringLiteral(PELLAM_VERSION " (qpdf %1)").arg(QString::fromStdString(QPDF::QPDFVersion()));
}

// which 0 lists every key and 1 only the non-standard ones. Each key is shown without its slash,
// inside double quotes and comma-joined, for example "Author","Extra". Keys that contain a quote
// are left out.
QString PdfCoreComponent::GetCustomKeys(int which)
{
    QPDF* pdf = m_state->pdf.get();
    if (!pdf)
        return failText(PdfCodes::NoDocument);
    if (which != 0 && which != 1)
        return failText(PdfCodes::InvalidArgument);
    return guarded(m_lastError, QString(), [&] {
        QStringList keys;
        QPDFObjectHandle info = PdfQpdf::infoDictionary(*pdf, false);
        if (info.isDictionary()) {
            for (const std::string& name : info.getKeys()) {
                const QString key = QString::fromStdString(name.substr(1));
                if ((which == 1 && isStandardInfoKey(name)) || key.contains(u'"'))
                    continue;
                keys << u'"' + key + u'"';
            }
        }
        return keys.join(u',');
    });
}

// nameOf turns key into a PDF name. Standard keys are not refused here, so they can be read this
// way too.
QString PdfCoreComponent::GetCustomInformation(const QString& key)
{
    QPDF* pdf = m_state->pdf.get();
    if (!pdf)
        return failText(PdfCodes::NoDocument);
    if (key.isEmpty())
        return failText(PdfCodes::InvalidArgument);
    return guarded(m_lastError, QString(), [&] {
        QPDFObjectHandle info = PdfQpdf::infoDictionary(*pdf, false);
        return info.isDictionary() ? PdfQpdf::text(info.getKey(PdfQpdf::nameOf(key))) : QString();
    });
}

int PdfCoreComponent::SetCustomInformation(const QString& key, const QString& value)
{
    QPDF* pdf = m_state->pdf.get();
    if (!pdf)
        return failInt(PdfCodes::NoDocument);
    const std::string name = PdfQpdf::nameOf(key);
    // Standard keys are refused here and belong to SetInformation. Custom keys are not noted in
    // changedInfo, so they never reach the XMP packet.
    if (key.isEmpty() || isStandardInfoKey(name))
        return failInt(PdfCodes::InvalidArgument);
    return guarded(m_lastError, 0, [&] {
        // The dictionary is created only when there is a value to store. Removing a key that is
        // absent is InvalidArgument.
        QPDFObjectHandle info = PdfQpdf::infoDictionary(*pdf, !value.isEmpty());
        if (value.isEmpty()) {
            if (!info.isDictionary() || !info.hasKey(name))
                return failInt(PdfCodes::InvalidArgument);
            info.removeKey(name);
        } else {
            info.replaceKey(name, PdfQpdf::textObject(value));
        }
        return 1;
    });
}

int PdfCoreComponent::GetOpenActionDestination()
{
    QPDF* pdf = m_state->pdf.get();
    if (!pdf)
        return failInt(PdfCodes::NoDocument);
    // The open action is parsed once; later calls answer the same id until
    // SetOpenActionDestinationFull writes a new one.
    if (m_state->openActionId)
        return m_state->openActionId;
    return guarded(m_lastError, 0, [&] {
        std::optional<PdfDestination> d = PdfDestination::readOpenAction(*pdf);
        if (!d)
            return 0;
        // Each re-read appends, so earlier destination ids keep their values until the document is
        // dropped.
        m_state->destinations.push_back(*d);
        m_state->openActionId = int(m_state->destinations.size());
        return m_state->openActionId;
    });
}

int PdfCoreComponent::GetDestPage(int destination)
{
    // Destination ids are 1-based positions in destinations; the other Dest readers check them the
    // same way.
    if (destination < 1 || destination > int(m_state->destinations.size()))
        return failInt(PdfCodes::InvalidArgument);
    return m_state->destinations[size_t(destination - 1)].page;
}

int PdfCoreComponent::GetDestType(int destination)
{
    if (destination < 1 || destination > int(m_state->destinations.size()))
        return failInt(PdfCodes::InvalidArgument);
    return m_state->destinations[size_t(destination - 1)].type;
}

double PdfCoreComponent::GetDestValue(int destination, int valueKey)
{
    if (destination < 1 || destination > int(m_state->destinations.size()))
        return failDouble(PdfCodes::InvalidArgument);
    const PdfDestination& d = m_state->destinations[size_t(destination - 1)];
    // valueKey picks one coordinate or the zoom; any other key is InvalidArgument.
    switch (valueKey) {
    case PdfCodes::DestLeft:
        return d.left;
    case PdfCodes::DestTop:
        return d.top;
    case PdfCodes::DestRight:
        return d.right;
    case PdfCodes::DestBottom:
        return d.bottom;
    case PdfCodes::DestZoom:
        return d.zoomPercent;
    default:
        return failDouble(PdfCodes::InvalidArgument);
    }
}

int PdfCoreComponent::SetOpenActionDestinationFull(int page, int zoom, int destType, double value1,
                                                   double value2, double value3, double value4)
{
    QPDF* pdf = m_state->pdf.get();
    if (!pdf)
        return failInt(PdfCodes::NoDocument);
    PdfDestination d;
    d.page = page;
    d.type = destType;
    d.left = value1;
    d.top = value2;
    d.right = value3;
    d.bottom = value4;
    // value1 to value4 become left, top, right and bottom. The zoom is kept only for the XYZ type
    // and is 0 otherwise.
    d.zoomPercent = destType == PdfCodes::DestXYZ ? zoom : 0;
    // A negative zoom is refused even for types that drop it.
    if (zoom < 0)
        return failInt(PdfCodes::InvalidArgument);
    return guarded(m_lastError, 0, [&] {
        if (!d.writeOpenAction(*pdf))
            return failInt(PdfCodes::InvalidArgument);
        // Clears the cached id, so the next GetOpenActionDestination reads back what was just
        // written.
        m_state->openActionId = 0;
        return 1;
    });
}

int PdfCoreComponent::GetPageLayout()
{
    QPDF* pdf = m_state->pdf.get();
    if (!pdf)
        return failInt(PdfCodes::NoDocument);
    return guarded(m_lastError, 0, [&] {
        // A missing or unknown layout answers 0, the same as /SinglePage.
        return std::max(0, indexOfName(pdf->getRoot().getKey("/PageLayout"), kLayoutNames));
    });
}

int PdfCoreComponent::SetPageLayout(int layout)
{
    QPDF* pdf = m_state->pdf.get();
    if (!pdf)
        return failInt(PdfCodes::NoDocument);
    // layout is a position in kLayoutNames; the name replaces any earlier entry.
    if (layout < 0 || layout >= int(kLayoutNames.size()))
        return failInt(PdfCodes::InvalidArgument);
    return guarded(m_lastError, 0, [&] {
        pdf->getRoot().replaceKey("/PageLayout", QPDFObjectHandle::newName(kLayoutNames[size_t(layout)]));
        return 1;
    });
}

int PdfCoreComponent::GetPageMode()
{
    QPDF* pdf = m_state->pdf.get();
    if (!pdf)
        return failInt(PdfCodes::NoDocument);
    // A missing or unknown mode answers 0, the same as /UseNone.
    return guarded(m_lastError, 0,
                   [&] { return std::max(0, indexOfName(pdf->getRoot().getKey("/PageMode"), kModeNames)); });
}

int PdfCoreComponent::SetPageMode(int mode)
{
    QPDF* pdf = m_state->pdf.get();
    if (!pdf)
        return failInt(PdfCodes::NoDocument);
    if (mode < 0 || mode >= int(kModeNames.size()))
        return failInt(PdfCodes::InvalidArgument);
    return guarded(m_lastError, 0, [&] {
        pdf->getRoot().replaceKey("/PageMode", QPDFObjectHandle::newName(kModeNames[size_t(mode)]));
        return 1;
    });
}

int PdfCoreComponent::GetViewerPreferences(int option)
{
    QPDF* pdf = m_state->pdf.get();
    if (!pdf)
        return failInt(PdfCodes::NoDocument);
    if (option < PdfCodes::PrefHideToolbar || option > PdfCodes::PrefNonFullScreenPageMode)
        return failInt(PdfCodes::InvalidArgument);
    return guarded(m_lastError, 0, [&] {
        QPDFObjectHandle prefs = pdf->getRoot().getKey("/ViewerPreferences");
        // Without a preferences dictionary every option reads as 0.
        if (!prefs.isDictionary())
            return 0;
        if (option == PdfCodes::PrefNonFullScreenPageMode)
            return std::max(0, indexOfName(prefs.getKey("/NonFullScreenPageMode"), kNavigationNames));
        QPDFObjectHandle value = prefs.getKey(kPreferenceNames[size_t(option)]);
        // A boolean option is 1 only for a true boolean; a missing entry or any other kind of
        // value gives 0.
        return value.isBool() && value.getBoolValue() ? 1 : 0;
    });
}

int PdfCoreComponent::SetViewerPreferences(int option, int value)
{
    QPDF* pdf = m_state->pdf.get();
    if (!pdf)
        return failInt(PdfCodes::NoDocument);
    QPDFObjectHandle newValue;
    // Boolean options take exactly 0 or 1. The non-full-screen mode takes a kModeNames code other
    // than full screen or attachments.
    if (option >= PdfCodes::PrefHideToolbar && option <= PdfCodes::PrefDisplayDocTitle) {
        if (value != 0 && value != 1)
            return failInt(PdfCodes::InvalidArgument);
        newValue = QPDFObjectHandle::newBool(value == 1);
    } else if (option == PdfCodes::PrefNonFullScreenPageMode) {
        if (value < 0 || value >= int(kModeNames.size()) || value == PdfCodes::ModeFullScreen ||
            value == PdfCodes::ModeUseAttachments)
            return failInt(PdfCodes::InvalidArgument);
        newValue = QPDFObjectHandle::newName(kModeNames[size_t(value)]);
    } else {
        return failInt(PdfCodes::InvalidArgument);
    }
    return guarded(m_lastError, 0, [&] {
        QPDFObjectHandle root = pdf->getRoot();
        QPDFObjectHandle prefs = root.getKey("/ViewerPreferences");
        // A missing or non-dictionary entry is replaced by a new dictionary, and the handle is
        // fetched back from the root so the edit goes into the dictionary the root holds.
        if (!prefs.isDictionary()) {
            prefs = QPDFObjectHandle::newDictionary();
            root.replaceKey("/ViewerPreferences", prefs);
            prefs = root.getKey("/ViewerPreferences");
        }
        const char* name = option == PdfCodes::PrefNonFullScreenPageMode ? "/NonFullScreenPageMode"
                                                                         : kPreferenceNames[size_t(option)];
        prefs.replaceKey(name, newValue);
        return 1;
    });
}

int PdfCoreComponent::FindFonts()
{
    QPDF* pdf = m_state->pdf.get();
    // The old list and selection go first, so after a failure no font is selected and FontCount is
    // 0.
    m_state->fonts.clear();
    m_state->selectedFont = -1;
    if (!pdf)
        return failInt(PdfCodes::NoDocument);
    return guarded(m_lastError, 0, [&] {
        m_state->fonts = PdfFontScanner::scan(*pdf);
        return int(m_state->fonts.size());
    });
}

int PdfCoreComponent::FontCount()
{
    if (!m_state->pdf)
        return failInt(PdfCodes::NoDocument);
    // Counts the fonts of the last FindFonts; 0 until one has run.
    return int(m_state->fonts.size());
}

// A font's id is just its 1-based index; only the range is checked.
int PdfCoreComponent::GetFontID(int index)
{
    if (index < 1 || index > int(m_state->fonts.size()))
        return failInt(PdfCodes::InvalidArgument);
    return index;
}

int PdfCoreComponent::SelectFont(int fontId)
{
    // An invalid id also clears the selection, so the readers fail until a valid SelectFont.
    if (fontId < 1 || fontId > int(m_state->fonts.size())) {
        m_state->selectedFont = -1;
        return failInt(PdfCodes::InvalidArgument);
    }
    m_state->selectedFont = fontId - 1;
    return 1;
}

QString PdfCoreComponent::FontName()
{
    // Needs a SelectFont since the last FindFonts, which resets the selection.
    if (m_state->selectedFont < 0)
        return failText(PdfCodes::InvalidArgument);
    return m_state->fonts[size_t(m_state->selectedFont)].name;
}

QString PdfCoreComponent::FontFamily()
{
    if (m_state->selectedFont < 0)
        return failText(PdfCodes::InvalidArgument);
    return m_state->fonts[size_t(m_state->selectedFont)].family;
}

int PdfCoreComponent::FontType()
{
    if (m_state->selectedFont < 0)
        return failInt(PdfCodes::InvalidArgument);
    return m_state->fonts[size_t(m_state->selectedFont)].type;
}

// Works on the file at path and does not touch the loaded document. Each success appends one
// analysis and answers its id, the new count.
int PdfCoreComponent::AnalyseFile(const QString& path, const QString& password)
{
    int error = PdfCodes::NoError;
    std::optional<PdfSecurityAnalysis> a = PdfSecurityAnalysis::analyse(path, password, error);
    if (!a)
        return failInt(error);
    m_state->analyses.push_back(std::move(*a));
    clearError();
    return int(m_state->analyses.size());
}

QString PdfCoreComponent::GetAnalysisInfo(int analysisId, int key)
{
    if (analysisId < 1 || analysisId > int(m_state->analyses.size()))
        return failText(PdfCodes::InvalidArgument);
    const QString answer = m_state->analyses[size_t(analysisId - 1)].info(key);
    // A null answer means the key is unknown; an empty but non-null text is a valid answer.
    if (answer.isNull())
        return failText(PdfCodes::InvalidArgument);
    return answer;
}

int PdfCoreComponent::SaveToFile(const QString& path)
{
    QPDF* pdf = m_state->pdf.get();
    if (!pdf)
        return failInt(PdfCodes::NoDocument);
    if (path.isEmpty())
        return failInt(PdfCodes::InvalidArgument);
    // For a loaded document the XMP packet is updated from the noted changes, then saveAtomically
    // writes with the requested version, keeping linearization when the source was linearized.
    if (!m_state->isNew) {
        const int error = guarded(m_lastError, int(PdfCodes::InternalError), [&] {
            updateMetadata(*pdf, m_state->changedInfo);
            return PdfQpdf::saveAtomically(*pdf, path, m_state->requestedVersion, pdf->isLinearized());
        });
        if (error != PdfCodes::NoError)
            return failInt(error);
        clearError();
        return 1;
    }

    // For a new document the subclass's drawing supplies the pages. It is opened with qpdf so the
    // information and initial-view entries of the placeholder document can be copied onto it.
    const QByteArray drawn = renderNewDocument();
    if (drawn.isEmpty())
        return failInt(m_lastError ? m_lastError : int(PdfCodes::InternalError));
    int error = PdfCodes::NoError;
    std::unique_ptr<QPDF> out = PdfQpdf::openMemory(drawn.toStdString(), error);
    if (!out)
        return failInt(error);
    error = guarded(m_lastError, int(PdfCodes::InternalError), [&] {
        // The drawing carries only title, creator and producer: the information set on the new
        // document goes in now, with the root's initial-view entries.
        QPDFObjectHandle source = PdfQpdf::infoDictionary(*pdf, false);
        if (source.isDictionary()) {
            QPDFObjectHandle target = PdfQpdf::infoDictionary(*out, true);
            // Every key is copied through copyScalar, so only strings, names and booleans keep
            // their values.
            for (const std::string& key : source.getKeys())
                target.replaceKey(key, copyScalar(source.getKey(key)));
        }
        QPDFObjectHandle root = pdf->getRoot();
        // Layout and mode are copied only when they are names.
        for (const char* key : {"/PageLayout", "/PageMode"}) {
            if (root.getKey(key).isName())
                out->getRoot().replaceKey(key, copyScalar(root.getKey(key)));
        }
        // The preferences are copied one level deep into a new dictionary; their names and
        // booleans survive.
        QPDFObjectHandle prefs = root.getKey("/ViewerPreferences");
        if (prefs.isDictionary()) {
            QPDFObjectHandle copy = QPDFObjectHandle::newDictionary();
            for (const std::string& key : prefs.getKeys())
                copy.replaceKey(key, copyScalar(prefs.getKey(key)));
            out->getRoot().replaceKey("/ViewerPreferences", copy);
        }
        updateMetadata(*out, m_state->changedInfo);
        // false: a newly drawn document is never written linearized.
        return PdfQpdf::saveAtomically(*out, path, m_state->requestedVersion, false);
    });
    if (error != PdfCodes::NoError)
        return failInt(error);
    clearError();
    return 1;
}

void RegisterCorePdfComponent()
{
    // The factory makes a core-only component with no page methods.
    PdfComponentRegistry::Register(PdfComponentRegistry::kPdfLibraryProgId,
                                   [] { return std::make_unique<PdfCoreComponent>(); });
}

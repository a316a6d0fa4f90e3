#pragma once

// The codes of the PDF component's answers and arguments that callers compare with numbers.
// CODES.md beside this header explains each table and how the callers' index arithmetic maps.
namespace PdfCodes {

// LastErrorCode: the code of the most recent failure. A successful LoadFromFile, DAOpenFile,
// AnalyseFile, NewDocument, SaveToFile or DASaveAsFile sets it back to NoError.
enum ErrorCode : int
{
    NoError = 0,
    FileNotReadable = 1,     // missing, a folder, no read permission
    NotPdf = 2,              // no "%PDF-" header in the first 1024 bytes
    Damaged = 3,             // broken beyond repair
    PasswordRequired = 4,    // encrypted and the password given opens neither user nor owner access
    UnsupportedSecurity = 5, // an encryption the libraries cannot read
    NoDocument = 6,          // nothing loaded, opened or created
    InvalidArgument = 7,     // unknown key, handle, page, id or value out of range
    WriteFailed = 8,         // the target could not be written or renamed into place
    ImageUnreadable = 9,     // AddImageFromFile: not an image the component reads
    TooLarge = 10,           // a page or image too large to render or hold
    InternalError = 11,      // an unexpected failure inside a library
};

// GetInformation / SetInformation keys.
enum InfoKey : int
{
    InfoVersion = 0, // "1.4"; setting it never lowers the version of a loaded document
    InfoAuthor = 1,
    InfoTitle = 2,
    InfoSubject = 3,
    InfoKeywords = 4,
    InfoCreator = 5,
    InfoProducer = 6,
    InfoCreationDate = 7, // the PDF date text as stored, "D:20120315093000+08'00'"
    InfoModDate = 8,
};

// GetDestType / SetOpenActionDestinationFull destination types.
enum DestType : int
{
    DestXYZ = 1,   // left (1), top (2), zoom (5)
    DestFit = 2,   // the whole page
    DestFitH = 3,  // fit width; top (2)
    DestFitV = 4,  // fit height; left (1)
    DestFitB = 5,  // fit the visible contents
    DestFitBH = 6, // top (2)
    DestFitBV = 7, // left (1)
    DestFitR = 8,  // left (1), top (2), right (3), bottom (4)
};

// GetDestValue keys.
enum DestValueKey : int
{
    DestLeft = 1,
    DestTop = 2,
    DestRight = 3,
    DestBottom = 4,
    DestZoom = 5, // percent: 150 is 150 %; 0 when the destination keeps the viewer's zoom
};

// GetPageLayout / SetPageLayout, in the order of the layout box.
enum PageLayout : int
{
    LayoutSinglePage = 0, // also when the document names none
    LayoutOneColumn = 1,
    LayoutTwoPageLeft = 2,
    LayoutTwoColumnLeft = 3,
    LayoutTwoColumnRight = 4,
    LayoutTwoPageRight = 5,
};

// GetPageMode / SetPageMode.
enum PageMode : int
{
    ModeUseNone = 0, // also when the document names none
    ModeUseOutlines = 1,
    ModeUseThumbs = 2,
    ModeFullScreen = 3,
    ModeUseOC = 4,
    ModeUseAttachments = 5,
};

// GetViewerPreferences / SetViewerPreferences keys; 1 to 6 answer 0 or 1.
enum ViewerPreference : int
{
    PrefHideToolbar = 1,
    PrefHideMenubar = 2,
    PrefHideWindowUI = 3,
    PrefFitWindow = 4,
    PrefCenterWindow = 5,
    PrefDisplayDocTitle = 6, // 0 shows the file name, 1 the document title
    // The page mode outside full screen. It reads as the navigation-box index (0 none,
    // 1 outlines, 2 thumbnails, 3 optional content, 4 attachments) and is written as a
    // PageMode code (0, 1, 2, 4 or 5), so that both directions of the dialog's arithmetic hold.
    PrefNonFullScreenPageMode = 7,
};

// FontType answers.
enum FontType : int
{
    FontUnknown = 1,
    FontStandard = 2,         // one of the 14 standard fonts, not embedded
    FontTrueType = 3,         // TrueType, not embedded
    FontEmbeddedTrueType = 4, // TrueType embedded whole
    FontPackaged = 5,         // embedded compact font program (CFF or OpenType)
    FontType1 = 6,            // Type 1 other than the standard fonts, or embedded whole
    FontSubsetted = 7,        // any embedded subset ("ABCDEF+Name")
    FontType3 = 8,
};

// GetAnalysisInfo keys. Keys from 20 answer the decimal index of an analysis text (the table
// in CODES.md); keys below 20 answer plain texts.
enum AnalysisKey : int
{
    AnalysisFileName = 0,
    AnalysisVersion = 1,
    AnalysisKeyLength = 2,   // bits, "0" when not encrypted
    AnalysisPermissions = 3, // the /P value in decimal
    AnalysisRevision = 4,    // the /R value
    AnalysisSecurityMethod = 20,
    AnalysisOpenPassword = 21,
    AnalysisEncryption = 22,
    AnalysisPrinting = 23,
    AnalysisChanging = 24,
    AnalysisCopying = 25,    // content copying and page extraction
    AnalysisCommenting = 26, // comments and filling in forms
    AnalysisSigning = 27,
    AnalysisAccessibility = 28,
    AnalysisAssembly = 29,
};

// Answers of the analysis keys from 20, indexes of the analysis texts.
enum AnalysisAnswer : int
{
    AnswerNone = 0,
    AnswerStandardSecurity = 1,
    AnswerNo = 2,
    AnswerYes = 3,
    AnswerFullyAllowed = 4,
    AnswerNotAllowed = 5,
    AnswerAllowed = 6,
    AnswerRc4_40 = 7,
    AnswerRc4_128 = 8,
    AnswerUnknown = 9,
    AnswerLowResolution = 10,
    AnswerBlank = 11,
    AnswerAes128 = 12,
};

// AddCJKFont codes.
enum CjkFont : int
{
    CjkSimplifiedSans = 1, // Noto Sans CJK SC
    CjkTraditionalSans = 2,
    CjkJapaneseSans = 3,
    CjkKoreanSans = 4,
    CjkSimplifiedMono = 5, // Noto Sans Mono CJK SC
    CjkSimplifiedSerif = 6,
};

// SetOrigin: where drawing coordinates start.
enum Origin : int
{
    OriginBottomLeft = 0, // PDF's own: top is measured upwards from the bottom edge
    OriginTopLeft = 1,    // top is measured downwards from the top edge
};

// SetPDFAMode.
enum PdfAMode : int
{
    PdfAOff = 0,
    PdfA1b = 1,
    PdfA2b = 2, // written as PDF/A-1b, the archive level QPdfWriter writes
};

// DrawTextBox alignment (its last argument).
enum TextAlign : int
{
    AlignLeft = 1, // 0 is read as left too
    AlignCentre = 2,
    AlignRight = 3,
};

} // namespace PdfCodes

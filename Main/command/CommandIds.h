#pragma once

// The program's command ids. They are the numbers the ribbon, the menus, the accelerators and
// the handlers of every area share; the router keys its actions by them.
namespace Cmd {

enum : int
{
    // Application and main-button menus
    LibraryMenu = 1479,
    NewLibrary = 1480,
    OpenLibrary = 1481,
    ImportLibraryFromZip = 1482,
    ExportLibraryToZip = 1483,

    // Library view
    AddFiles = 1500,
    AddFolder = 1501,
    NewCollection = 1502,
    NewSmartCollection = 1503,
    ViewIcons = 1504,
    ShowNavigationPane = 1505,
    ShowTagsPane = 1506,
    ViewThumbnails = 1507,
    ShowPreviewPane = 1508,
    LibraryIgnored = 1509,
    ManageTags = 1510,
    WatchedFolders = 1512,
    ImportZip = 1547,
    ImportFolder = 1548,
    ExportZip = 1549,
    ExportFolder = 1550,
    NewSubCollection = 1551,
    LibrarySettings = 1601,
    OpenSelected = 32904,
    FileProperties = 32970,
    PrintSelected = 32971,
    SendByMail = 32972,
    ViewList = 32981,
    ExportMenu = 33010,
    ImportMenu = 33011,
    AddToWorkspace = 33042,
    RemoveFromWorkspace = 33043,
    // The collection tree's "删除" and "重命名" (in place).
    DeleteCollection = 32977,
    RenameCollection = 32978,
    // The collection tree's "编辑" of a smart collection. The tree's own menu number is the import
    // menu's in the router, so it travels under a number of its own.
    EditSmartCollection = 33044,
    // The collection tree's "重命名" of a smart collection, through the rename dialog.
    RenameSmartCollection = 33037,

    // The file list's row menu and keys
    ShowInFolder = 32969,
    DeleteFiles = 32979,
    ConvertToPdf = 33022,
    CloseSelectedFile = 33026,
    ExportSelectedToZip = 33006,
    ExportSelectedToFolder = 33007,
    CopyFiles = 33013,
    RenameFile = 33012,
    AddToCollection = 33031,
    RemoveFromCollection = 33032,
    AddToTag = 33033,
    RemoveFromTag = 33034,
    PdfPreview = 33040,
    OpenInPdfViewer = 35023,
    // One command per file-list column (show or hide it), then putting all of them back
    ToggleColumnFirst = 32951,
    ToggleColumnLast = 32966,
    ResetColumns = 35026,

    // Help
    HelpFirst = 1515,
    HelpUserGuide = 1515,
    HelpForum = 1516,
    HelpAbout = 1517,
    HelpCheckUpdates = 1519,
    HelpSupport = 1520,
    HelpReportProblem = 1522,
    HelpLast = 1523,

    // Frame
    Options = 1536,
    SearchFocus = 1537,
    SearchBox = 1538,
    SearchMenu = 1539,
    SearchAny = 1540,
    SearchTitle = 1541,
    SearchAuthor = 1542,
    SearchSubject = 1543,
    SearchTags = 1544,
    Customize = 32770,
    LookBlue = 32831,
    LookBlack = 32832,
    LookSilver = 32833,
    LookAqua = 32834,
    LookFirst = LookBlue,
    // The look a first start shows
    LookDefault = LookSilver,
    ShowMainWindow = 32930,
    ManageModifiedFiles = 33024,
    StatusPane = 35005,
    ContentSearch = 35028,

    // PDF view
    PdfProperties = 35007,
    PdfPrint = 35008,
    PdfPreviousPage = 35009,
    PdfNextPage = 35010,
    PdfZoomIn = 35014,
    PdfZoomOut = 35015,
    PdfSaveAs = 35016,
    PdfLastPage = 35017,
    PdfFirstPage = 35018,
    PdfPageCount = 35019,
    PdfPageBox = 35020,
    PdfZoomBox = 35021,
    PdfExport = 35022,
    PdfOpenExternal = 35024,

    // Standard edit and window commands
    EditCopy = 57634,
    EditCut = 57635,
    EditPaste = 57637,
    EditUndo = 57643,
    FileClose = 57602,
    AppExit = 57665,
    NextPane = 57680,
    PreviousPane = 57681,
};

} // namespace Cmd

/*
 * Holds the ribbon and its menus as constant tables: three categories of panels of elements, a
 * separate workspace panel, the application button's menu and its bottom items, the quick-access
 * command ids, the tray menu, command prompts and accelerators. Each table is a function-local
 * static that is built on the first call and returned by const reference, so every caller shares
 * one copy for the life of the program. Captions are stored as untranslated source strings marked
 * with QT_TRANSLATE_NOOP, and text() translates them in the same "RibbonLayout" context when they
 * are shown.
 */
#include "frame/RibbonLayout.h"

#include "command/CommandIds.h"

#include <QCoreApplication>

namespace RibbonLayout {

// A null or empty source gives an empty QString without a call to translate(). The separators' ""
// captions and the nullptr caption of the main menu's separator therefore both read as empty. Any
// other source is looked up in the "RibbonLayout" context, which is the context every table here
// marks its texts with.
QString text(const char* source)
{
    return source && *source ? QCoreApplication::translate("RibbonLayout", source) : QString();
}

namespace {
using K = Kind;
}

// The categories must stay in the order that the LibraryCategory, PdfCategory and HelpCategory
// constants index (0, 1, 2), so moving a category means changing those constants. Each panel is
// written as name, icon, justified flag and elements. Each element is written as kind, command id,
// caption, small image and large image, with -1 for no image.
const std::vector<Category>& Categories()
{
    // In the search panel the order of the elements carries meaning. The SearchBox is followed by
    // its MenuButton, and each MenuItem after it belongs to that menu button; id 0 with an empty
    // caption marks a separator, and there are two here. In the same way the PageBox is followed
    // by the page-count button. The menu button and the zoom box have empty captions, which text()
    // turns into empty strings. Image numbers can repeat across categories: 8, 9 and 12 are used
    // in both the home and the PDF categories.
    static const std::vector<Category> categories = {
        {QT_TRANSLATE_NOOP("RibbonLayout", "主页"),
         {
             {QT_TRANSLATE_NOOP("RibbonLayout", "Library"),
              0,
              false,
              {{K::Button, Cmd::NewLibrary, QT_TRANSLATE_NOOP("RibbonLayout", "New Library\n"), 0, 0},
               {K::Button, Cmd::OpenLibrary, QT_TRANSLATE_NOOP("RibbonLayout", "Open Library\n"), 1, 1},
               {K::Button, Cmd::ImportLibraryFromZip, QT_TRANSLATE_NOOP("RibbonLayout", "Import Library\n"),
                2, 2},
               {K::Button, Cmd::ExportLibraryToZip, QT_TRANSLATE_NOOP("RibbonLayout", "Export Library\n"), 3,
                3}}},
             {QT_TRANSLATE_NOOP("RibbonLayout", "导入"),
              0,
              false,
              {{K::Button, Cmd::AddFiles, QT_TRANSLATE_NOOP("RibbonLayout", "选择 文件\n"), 4, 4},
               {K::Button, Cmd::ImportFolder, QT_TRANSLATE_NOOP("RibbonLayout", "选择 文件夹\n"), 5, 5}}},
             {QT_TRANSLATE_NOOP("RibbonLayout", "分类"),
              1,
              false,
              {{K::Button, Cmd::NewCollection, QT_TRANSLATE_NOOP("RibbonLayout", "创建 新分类\n"), 7, 7},
               {K::Button, Cmd::NewSubCollection, QT_TRANSLATE_NOOP("RibbonLayout", "创建 子分类\n"), 8, 8},
               {K::Button, Cmd::NewSmartCollection, QT_TRANSLATE_NOOP("RibbonLayout", "创建 智能分类\n"), 9,
                9}}},
             {QT_TRANSLATE_NOOP("RibbonLayout", "导出"),
              2,
              false,
              {{K::Button, Cmd::ExportZip, QT_TRANSLATE_NOOP("RibbonLayout", "导出为 ZIP\n"), 10, 10},
               {K::Button, Cmd::ExportFolder, QT_TRANSLATE_NOOP("RibbonLayout", "导出至 文件夹\n"), 11, 11},
               {K::Button, Cmd::SendByMail, QT_TRANSLATE_NOOP("RibbonLayout", "发送邮件\n"), 12, 12}}},
             {QT_TRANSLATE_NOOP("RibbonLayout", "管理"),
              3,
              false,
              {{K::Button, Cmd::ManageTags, QT_TRANSLATE_NOOP("RibbonLayout", "标签 管理\n"), 13, 13},
               {K::Button, Cmd::WatchedFolders, QT_TRANSLATE_NOOP("RibbonLayout", "文档 监听\n"), 14, 14},
               {K::Button, Cmd::LibrarySettings, QT_TRANSLATE_NOOP("RibbonLayout", "文件库 设置\n"), 15,
                15}}},
             {QT_TRANSLATE_NOOP("RibbonLayout", "显示/隐藏"),
              4,
              true,
              {{K::CheckBox, Cmd::ShowNavigationPane, QT_TRANSLATE_NOOP("RibbonLayout", "导航\n"), -1, -1},
               {K::CheckBox, Cmd::ShowTagsPane, QT_TRANSLATE_NOOP("RibbonLayout", "标签\n"), -1, -1},
               {K::CheckBox, Cmd::ShowPreviewPane, QT_TRANSLATE_NOOP("RibbonLayout", "预览\n"), -1, -1},
               {K::RadioButton, Cmd::ViewList, QT_TRANSLATE_NOOP("RibbonLayout", "列表\n"), -1, -1},
               {K::RadioButton, Cmd::ViewIcons, QT_TRANSLATE_NOOP("RibbonLayout", "图标\n"), -1, -1},
               {K::RadioButton, Cmd::ViewThumbnails, QT_TRANSLATE_NOOP("RibbonLayout", "缩略图\n"), -1, -1}}},
             {QT_TRANSLATE_NOOP("RibbonLayout", "搜索"),
              5,
              true,
              {{K::Button, Cmd::ContentSearch, QT_TRANSLATE_NOOP("RibbonLayout", "高级搜索\n"), 22, -1},
               {K::SearchBox, Cmd::SearchBox, QT_TRANSLATE_NOOP("RibbonLayout", "查找..."), -1, -1},
               {K::MenuButton, Cmd::SearchMenu, "", -1, -1},
               {K::MenuItem, Cmd::SearchAny, QT_TRANSLATE_NOOP("RibbonLayout", "所有"), 17, -1},
               {K::MenuItem, 0, "", -1, -1},
               {K::MenuItem, Cmd::SearchTitle, QT_TRANSLATE_NOOP("RibbonLayout", "标题"), 18, -1},
               {K::MenuItem, Cmd::SearchAuthor, QT_TRANSLATE_NOOP("RibbonLayout", "作者"), 19, -1},
               {K::MenuItem, Cmd::SearchSubject, QT_TRANSLATE_NOOP("RibbonLayout", "主题"), 20, -1},
               {K::MenuItem, 0, "", -1, -1},
               {K::MenuItem, Cmd::SearchTags, QT_TRANSLATE_NOOP("RibbonLayout", "标签"), 21, -1}}},
         }},
        {QT_TRANSLATE_NOOP("RibbonLayout", "PDF 预览"),
         {
             {QT_TRANSLATE_NOOP("RibbonLayout", "文件"),
              0,
              false,
              {{K::Button, Cmd::PdfPrint, QT_TRANSLATE_NOOP("RibbonLayout", "打印 文件\n"), 8, 8},
               {K::Button, Cmd::PdfSaveAs, QT_TRANSLATE_NOOP("RibbonLayout", "另存为\n"), 9, 9},
               {K::Button, Cmd::PdfExport, QT_TRANSLATE_NOOP("RibbonLayout", "导出\n"), 12, 12},
               {K::Button, Cmd::PdfProperties, QT_TRANSLATE_NOOP("RibbonLayout", "属性\n"), 1, 1}}},
             {QT_TRANSLATE_NOOP("RibbonLayout", "缩放"),
              1,
              true,
              {{K::Button, Cmd::PdfZoomOut, QT_TRANSLATE_NOOP("RibbonLayout", "缩小"), 7, 7},
               {K::ZoomBox, Cmd::PdfZoomBox, "", -1, -1},
               {K::Button, Cmd::PdfZoomIn, QT_TRANSLATE_NOOP("RibbonLayout", "放大"), 6, 6}}},
             {QT_TRANSLATE_NOOP("RibbonLayout", "页面"),
              2,
              true,
              {{K::Button, Cmd::PdfPreviousPage, QT_TRANSLATE_NOOP("RibbonLayout", "前一页\n"), 4, 4},
               {K::PageBox, Cmd::PdfPageBox, QT_TRANSLATE_NOOP("RibbonLayout", "指定页面"), -1, -1},
               {K::Button, Cmd::PdfPageCount, QT_TRANSLATE_NOOP("RibbonLayout", "/20   \n"), -1, -1},
               {K::Button, Cmd::PdfNextPage, QT_TRANSLATE_NOOP("RibbonLayout", "后一页\n"), 5, 5}}},
             {QT_TRANSLATE_NOOP("RibbonLayout", "PDF 阅读器"),
              3,
              false,
              {{K::Button, Cmd::PdfOpenExternal, QT_TRANSLATE_NOOP("RibbonLayout", "用默认PDF阅读器打开\n"),
                11, 11}}},
         }},
        {QT_TRANSLATE_NOOP("RibbonLayout", "帮助"),
         {{QT_TRANSLATE_NOOP("RibbonLayout", "产品"),
           1,
           false,
           {{K::Button, Cmd::HelpAbout, QT_TRANSLATE_NOOP("RibbonLayout", "关于\n"), 2, 2}}}}},
    };
    return categories;
}

// Kept apart from Categories(), so the fixed tables and the category indices stay the same whether
// or not this panel is in use. It uses the same field order as the panels there: name, icon 7, not
// justified, and two buttons with their small and large images.
const Panel& WorkspacePanel()
{
    static const Panel panel = {
        QT_TRANSLATE_NOOP("RibbonLayout", "工作区"),
        7,
        false,
        {{K::Button, Cmd::AddToWorkspace, QT_TRANSLATE_NOOP("RibbonLayout", "加到工作区\n"), 22, 17},
         {K::Button, Cmd::RemoveFromWorkspace, QT_TRANSLATE_NOOP("RibbonLayout", "移出工作区\n"), 23, 18}}};
    return panel;
}

// Each item with entries opens a submenu. Its first entry is a Label (id 0, image -1, empty
// description) that heads the commands below it, and each command entry has an image and a
// description string. The item with id 0, a null caption and image -1 is marked as a separator;
// text() gives an empty caption for its null pointer. PrintSelected has an id but no entries, so
// it is a plain command. ImportLibraryFromZip, ImportFolder, ExportLibraryToZip and ExportZip are
// also on the ribbon, so the same command ids are reached from both places.
const std::vector<MainMenuItem>& MainMenu()
{
    using E = MenuEntry;
    static const std::vector<MainMenuItem> items = {
        {Cmd::LibraryMenu,
         QT_TRANSLATE_NOOP("RibbonLayout", "&Library"),
         0,
         {{E::Label, 0, QT_TRANSLATE_NOOP("RibbonLayout", "New & Open library..."), -1, ""},
          {E::Command, Cmd::NewLibrary, QT_TRANSLATE_NOOP("RibbonLayout", "New Library"), 3,
           QT_TRANSLATE_NOOP("RibbonLayout", "create a new library.")},
          {E::Command, Cmd::OpenLibrary, QT_TRANSLATE_NOOP("RibbonLayout", "Open Library"), 4,
           QT_TRANSLATE_NOOP("RibbonLayout", "open a existing library.")}}},
        {Cmd::ImportMenu,
         QT_TRANSLATE_NOOP("RibbonLayout", "导入"),
         1,
         {{E::Label, 0, QT_TRANSLATE_NOOP("RibbonLayout", "选择导入"), -1, ""},
          {E::Command, Cmd::ImportLibraryFromZip, QT_TRANSLATE_NOOP("RibbonLayout", "Library from Zip"), 5,
           QT_TRANSLATE_NOOP("RibbonLayout", "Import library from Zip.")},
          {E::Command, Cmd::ImportZip, QT_TRANSLATE_NOOP("RibbonLayout", "ZIP 压缩文档"), 11,
           QT_TRANSLATE_NOOP("RibbonLayout", "从压缩（zipped）文件夹导入文件")},
          {E::Command, Cmd::ImportFolder, QT_TRANSLATE_NOOP("RibbonLayout", "文件夹"), 10,
           QT_TRANSLATE_NOOP("RibbonLayout", "导入文件夹")}}},
        {Cmd::ExportMenu,
         QT_TRANSLATE_NOOP("RibbonLayout", "导出"),
         2,
         {{E::Label, 0, QT_TRANSLATE_NOOP("RibbonLayout", "导出至..."), -1, ""},
          {E::Command, Cmd::ExportLibraryToZip, QT_TRANSLATE_NOOP("RibbonLayout", "Library to Zip"), 9,
           QT_TRANSLATE_NOOP("RibbonLayout", "Export library to Zip.")},
          {E::Command, Cmd::ExportZip, QT_TRANSLATE_NOOP("RibbonLayout", "ZIP 压缩文档"), 13,
           QT_TRANSLATE_NOOP("RibbonLayout", "导出为ZIP 压缩文档")},
          {E::Command, Cmd::ExportFolder, QT_TRANSLATE_NOOP("RibbonLayout", "文件夹"), 12,
           QT_TRANSLATE_NOOP("RibbonLayout", "导出至文件夹")}}},
        {0, nullptr, -1, {}}, // separator
        {Cmd::PrintSelected, QT_TRANSLATE_NOOP("RibbonLayout", "打印"), 6, {}},
    };
    return items;
}

// Two plain commands, each with an image and no submenu entries, kept in their own table apart
// from MainMenu().
const std::vector<MainMenuItem>& MainMenuBottom()
{
    static const std::vector<MainMenuItem> items = {
        {Cmd::Options, QT_TRANSLATE_NOOP("RibbonLayout", "偏好设置"), 7, {}},
        {Cmd::AppExit, QT_TRANSLATE_NOOP("RibbonLayout", "退出程序"), 8, {}},
    };
    return items;
}

// Only command ids are stored here, with no captions or images. AddFolder and LibraryIgnored are
// on no ribbon panel. The others also appear in Categories(), for example the three pane check
// boxes.
const std::vector<int>& QuickAccessCommands()
{
    static const std::vector<int> ids = {
        Cmd::NewLibrary,      Cmd::OpenLibrary,    Cmd::ImportLibraryFromZip, Cmd::ExportLibraryToZip,
        Cmd::AddFiles,        Cmd::AddFolder,      Cmd::ShowNavigationPane,   Cmd::ShowTagsPane,
        Cmd::ShowPreviewPane, Cmd::LibraryIgnored, Cmd::LibrarySettings,
    };
    return ids;
}

// Entries with id 0 and an empty caption are separators. The two here split the window and
// modified-files entries from the options entry, and the options entry from exit.
const std::vector<TrayEntry>& TrayMenu()
{
    static const std::vector<TrayEntry> entries = {
        {Cmd::ShowMainWindow, QT_TRANSLATE_NOOP("RibbonLayout", "打开沛澜智慧文档管理")},
        {Cmd::ManageModifiedFiles, QT_TRANSLATE_NOOP("RibbonLayout", "管理修改过的文件")},
        {0, ""},
        {Cmd::Options, QT_TRANSLATE_NOOP("RibbonLayout", "选项")},
        {0, ""},
        {Cmd::AppExit, QT_TRANSLATE_NOOP("RibbonLayout", "退出")},
    };
    return entries;
}

// Only the PDF preview commands have prompts. Each string is translated as one unit, so a
// translation must keep its line break for the status text and the tooltip to split apart.
const std::vector<CommandPrompt>& CommandPrompts()
{
    static const std::vector<CommandPrompt> prompts = {
        {Cmd::PdfPrint, QT_TRANSLATE_NOOP("RibbonLayout", "打印已打开的文件\n打印")},
        {Cmd::PdfSaveAs, QT_TRANSLATE_NOOP("RibbonLayout", "将已打开另存为外部文件夹下\n另存为")},
        {Cmd::PdfExport, QT_TRANSLATE_NOOP("RibbonLayout", "将已打开的文件导出到外部文件夹\n导出文件")},
        {Cmd::PdfProperties, QT_TRANSLATE_NOOP("RibbonLayout", "显示和编辑高级文档属性\n显示属性")},
        {Cmd::PdfOpenExternal,
         QT_TRANSLATE_NOOP("RibbonLayout", "使用默认PDF阅读器打开文件\n默认阅读器打开")},
        {Cmd::PdfPreviousPage, QT_TRANSLATE_NOOP("RibbonLayout", "显示前一页\n前一页")},
        {Cmd::PdfNextPage, QT_TRANSLATE_NOOP("RibbonLayout", "显示后一页\n后一页")},
        {Cmd::PdfZoomIn, QT_TRANSLATE_NOOP("RibbonLayout", "放大视图\n放大")},
        {Cmd::PdfZoomOut, QT_TRANSLATE_NOOP("RibbonLayout", "缩小视图\n缩小")},
    };
    return prompts;
}

// The key strings are not marked for translation. Several keys can share one command: Ctrl+C and
// Ctrl+Ins both copy, Ctrl+X and Shift+Del both cut, Ctrl+V and Shift+Ins both paste, and Ctrl+K
// and Ctrl+L both import a folder. Ctrl+Z goes to ImportZip, and undo is on Alt+Backspace.
const std::vector<Accelerator>& Accelerators()
{
    static const std::vector<Accelerator> keys = {
        {"Ctrl+I", Cmd::AddFiles},
        {"Ctrl+N", Cmd::NewCollection},
        {"Ctrl+S", Cmd::NewSmartCollection},
        {"Ctrl+U", Cmd::NewSubCollection},
        {"Ctrl+C", Cmd::EditCopy},
        {"Ctrl+Ins", Cmd::EditCopy},
        {"Ctrl+X", Cmd::EditCut},
        {"Shift+Del", Cmd::EditCut},
        {"Ctrl+V", Cmd::EditPaste},
        {"Shift+Ins", Cmd::EditPaste},
        {"Alt+Backspace", Cmd::EditUndo},
        {"Ctrl+D", Cmd::ExportFolder},
        {"Ctrl+R", Cmd::ExportZip},
        {"Ctrl+W", Cmd::WatchedFolders},
        {"Ctrl+K", Cmd::ImportFolder},
        {"Ctrl+L", Cmd::ImportFolder},
        {"Ctrl+Z", Cmd::ImportZip},
        {"Ctrl+E", Cmd::FileProperties},
        {"Ctrl+T", Cmd::ManageTags},
        {"Ctrl+O", Cmd::OpenSelected},
        {"Ctrl+P", Cmd::PrintSelected},
        {"Ctrl+M", Cmd::SendByMail},
        {"Ctrl+F", Cmd::SearchFocus},
        {"F6", Cmd::NextPane},
        {"Shift+F6", Cmd::PreviousPane},
        {"F1", Cmd::HelpUserGuide},
        {"Ctrl+Shift+T", Cmd::HelpForum},
        {"Ctrl+Shift+U", Cmd::HelpAbout},
        {"Ctrl+Shift+K", Cmd::HelpCheckUpdates},
        {"Ctrl+Shift+S", Cmd::HelpSupport},
        {"Ctrl+Shift+B", Cmd::HelpReportProblem},
    };
    return keys;
}

} // namespace RibbonLayout

#include "frame/RibbonLayout.h"

#include "command/CommandIds.h"

namespace RibbonLayout {

namespace {
using K = Kind;
}

const std::vector<Category>& Categories()
{
    static const std::vector<Category> categories = {
        {"主页",
         {
             {"Library",
              0,
              false,
              {{K::Button, Cmd::NewLibrary, "New Library\n", 0, 0},
               {K::Button, Cmd::OpenLibrary, "Open Library\n", 1, 1},
               {K::Button, Cmd::ImportLibraryFromZip, "Import Library\n", 2, 2},
               {K::Button, Cmd::ExportLibraryToZip, "Export Library\n", 3, 3}}},
             {"导入",
              0,
              false,
              {{K::Button, Cmd::AddFiles, "选择 文件\n", 4, 4},
               {K::Button, Cmd::ImportFolder, "选择 文件夹\n", 5, 5}}},
             {"分类",
              1,
              false,
              {{K::Button, Cmd::NewCollection, "创建 新分类\n", 7, 7},
               {K::Button, Cmd::NewSubCollection, "创建 子分类\n", 8, 8},
               {K::Button, Cmd::NewSmartCollection, "创建 智能分类\n", 9, 9}}},
             {"导出",
              2,
              false,
              {{K::Button, Cmd::ExportZip, "导出为 ZIP\n", 10, 10},
               {K::Button, Cmd::ExportFolder, "导出至 文件夹\n", 11, 11},
               {K::Button, Cmd::SendByMail, "发送邮件\n", 12, 12}}},
             {"管理",
              3,
              false,
              {{K::Button, Cmd::ManageTags, "标签 管理\n", 13, 13},
               {K::Button, Cmd::WatchedFolders, "文档 监听\n", 14, 14},
               {K::Button, Cmd::LibrarySettings, "文件库 设置\n", 15, 15}}},
             {"显示/隐藏",
              4,
              true,
              {{K::CheckBox, Cmd::ShowNavigationPane, "导航\n", -1, -1},
               {K::CheckBox, Cmd::ShowTagsPane, "标签\n", -1, -1},
               {K::CheckBox, Cmd::ShowPreviewPane, "预览\n", -1, -1},
               {K::RadioButton, Cmd::ViewList, "列表\n", -1, -1},
               {K::RadioButton, Cmd::ViewIcons, "图标\n", -1, -1},
               {K::RadioButton, Cmd::ViewThumbnails, "缩略图\n", -1, -1}}},
             {"搜索",
              5,
              true,
              {{K::Button, Cmd::ContentSearch, "高级搜索\n", 22, -1},
               {K::SearchBox, Cmd::SearchBox, "查找...", -1, -1},
               {K::MenuButton, Cmd::SearchMenu, "", -1, -1},
               {K::MenuItem, Cmd::SearchAny, "所有", 17, -1},
               {K::MenuItem, 0, "", -1, -1},
               {K::MenuItem, Cmd::SearchTitle, "标题", 18, -1},
               {K::MenuItem, Cmd::SearchAuthor, "作者", 19, -1},
               {K::MenuItem, Cmd::SearchSubject, "主题", 20, -1},
               {K::MenuItem, 0, "", -1, -1},
               {K::MenuItem, Cmd::SearchTags, "标签", 21, -1}}},
         }},
        {"PDF 预览",
         {
             {"文件",
              0,
              false,
              {{K::Button, Cmd::PdfPrint, "打印 文件\n", 8, 8},
               {K::Button, Cmd::PdfSaveAs, "另存为\n", 9, 9},
               {K::Button, Cmd::PdfExport, "导出\n", 12, 12},
               {K::Button, Cmd::PdfProperties, "属性\n", 1, 1}}},
             {"缩放",
              1,
              true,
              {{K::Button, Cmd::PdfZoomOut, "缩小", 7, 7},
               {K::ZoomBox, Cmd::PdfZoomBox, "", -1, -1},
               {K::Button, Cmd::PdfZoomIn, "放大", 6, 6}}},
             {"页面",
              2,
              true,
              {{K::Button, Cmd::PdfPreviousPage, "前一页\n", 4, 4},
               {K::PageBox, Cmd::PdfPageBox, "指定页面", -1, -1},
               {K::Button, Cmd::PdfPageCount, "/20   \n", -1, -1},
               {K::Button, Cmd::PdfNextPage, "后一页\n", 5, 5}}},
             {"PDF 阅读器", 3, false, {{K::Button, Cmd::PdfOpenExternal, "用默认PDF阅读器打开\n", 11, 11}}},
         }},
        {"帮助", {{"产品", 1, false, {{K::Button, Cmd::HelpAbout, "关于\n", 2, 2}}}}},
    };
    return categories;
}

const Panel& WorkspacePanel()
{
    static const Panel panel = {"工作区",
                                7,
                                false,
                                {{K::Button, Cmd::AddToWorkspace, "加到工作区\n", 22, 17},
                                 {K::Button, Cmd::RemoveFromWorkspace, "移出工作区\n", 23, 18}}};
    return panel;
}

const std::vector<MainMenuItem>& MainMenu()
{
    using E = MenuEntry;
    static const std::vector<MainMenuItem> items = {
        {Cmd::LibraryMenu,
         "&Library",
         0,
         {{E::Label, 0, "New & Open library...", -1, ""},
          {E::Command, Cmd::NewLibrary, "New Library", 3, "create a new library."},
          {E::Command, Cmd::OpenLibrary, "Open Library", 4, "open a existing library."}}},
        {Cmd::ImportMenu,
         "导入",
         1,
         {{E::Label, 0, "选择导入", -1, ""},
          {E::Command, Cmd::ImportLibraryFromZip, "Library from Zip", 5, "Import library from Zip."},
          {E::Command, Cmd::ImportZip, "ZIP 压缩文档", 11, "从压缩（zipped）文件夹导入文件"},
          {E::Command, Cmd::ImportFolder, "文件夹", 10, "导入文件夹"}}},
        {Cmd::ExportMenu,
         "导出",
         2,
         {{E::Label, 0, "导出至...", -1, ""},
          {E::Command, Cmd::ExportLibraryToZip, "Library to Zip", 9, "Export library to Zip."},
          {E::Command, Cmd::ExportZip, "ZIP 压缩文档", 13, "导出为ZIP 压缩文档"},
          {E::Command, Cmd::ExportFolder, "文件夹", 12, "导出至文件夹"}}},
        {0, nullptr, -1, {}}, // separator
        {Cmd::PrintSelected, "打印", 6, {}},
    };
    return items;
}

const std::vector<MainMenuItem>& MainMenuBottom()
{
    static const std::vector<MainMenuItem> items = {
        {Cmd::Options, "偏好设置", 7, {}},
        {Cmd::AppExit, "退出程序", 8, {}},
    };
    return items;
}

const std::vector<int>& QuickAccessCommands()
{
    static const std::vector<int> ids = {
        Cmd::NewLibrary,      Cmd::OpenLibrary,    Cmd::ImportLibraryFromZip, Cmd::ExportLibraryToZip,
        Cmd::AddFiles,        Cmd::AddFolder,      Cmd::ShowNavigationPane,   Cmd::ShowTagsPane,
        Cmd::ShowPreviewPane, Cmd::LibraryIgnored, Cmd::LibrarySettings,
    };
    return ids;
}

const std::vector<TrayEntry>& TrayMenu()
{
    static const std::vector<TrayEntry> entries = {
        {Cmd::ShowMainWindow, "打开沛澜智慧文档管理"},
        {Cmd::ManageModifiedFiles, "管理修改过的文件"},
        {0, ""},
        {Cmd::Options, "选项"},
        {0, ""},
        {Cmd::AppExit, "退出"},
    };
    return entries;
}

const std::vector<CommandPrompt>& CommandPrompts()
{
    static const std::vector<CommandPrompt> prompts = {
        {Cmd::PdfPrint, "打印已打开的文件\n打印"},
        {Cmd::PdfSaveAs, "将已打开另存为外部文件夹下\n另存为"},
        {Cmd::PdfExport, "将已打开的文件导出到外部文件夹\n导出文件"},
        {Cmd::PdfProperties, "显示和编辑高级文档属性\n显示属性"},
        {Cmd::PdfOpenExternal, "使用默认PDF阅读器打开文件\n默认阅读器打开"},
        {Cmd::PdfPreviousPage, "显示前一页\n前一页"},
        {Cmd::PdfNextPage, "显示后一页\n后一页"},
        {Cmd::PdfZoomIn, "放大视图\n放大"},
        {Cmd::PdfZoomOut, "缩小视图\n缩小"},
    };
    return prompts;
}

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

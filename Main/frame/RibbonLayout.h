#pragma once

#include <QString>
#include <QtGlobal>

#include <vector>

// The ribbon's content as data: the main frame builds the ribbon from these tables and the tests
// compare the built ribbon with them.
namespace RibbonLayout {

// A text of these tables as shown: they are marked for translation in the context "RibbonLayout".
QString text(const char* source);

enum class Kind
{
    Button, // a large button, or a small one in a justified panel
    CheckBox,
    RadioButton,
    SearchBox,  // the search box (its text is the caption), followed by its menu button
    MenuButton, // a button that only opens the menu of the element's menu items
    ZoomBox,    // the editable zoom box
    PageBox,    // the page box (its label is the caption), followed by the page-count button
    MenuItem,   // an item of the menu button before it; id 0 is a separator
};

struct Element
{
    Kind kind;
    int id;
    const char* caption;
    int smallImage; // -1: none
    int largeImage; // -1: none
};

struct Panel
{
    const char* name;
    int icon;
    bool justified;
    std::vector<Element> elements;
};

struct Category
{
    const char* name;
    std::vector<Panel> panels;
};

// "主页", "PDF 预览" and "帮助", in this order.
const std::vector<Category>& Categories();
enum
{
    LibraryCategory = 0,
    PdfCategory = 1,
    HelpCategory = 2
};

// The panel "工作区", present only while a repository-mode library is open.
const Panel& WorkspacePanel();

// The application button's menu.
struct MenuEntry
{
    enum Type
    {
        Command,
        Label,
        Separator,
        Submenu,
        RecentFiles,
        Bottom
    };
    Type type;
    int id;
    const char* caption;
    int image;
    const char* description;
};
struct MainMenuItem
{
    int id; // 0 for a plain command without submenu
    const char* caption;
    int image;
    std::vector<MenuEntry> entries; // the submenu's entries, empty for a plain command
};
const std::vector<MainMenuItem>& MainMenu();
const std::vector<MainMenuItem>& MainMenuBottom();
inline constexpr const char* kApplicationButtonText = QT_TRANSLATE_NOOP("RibbonLayout", "沛澜智慧文档管理");
inline constexpr const char* kApplicationButtonDescription =
    QT_TRANSLATE_NOOP("RibbonLayout", "单击此处导入、导出、打印和查看您可以对文档执行的所有其他操作");
inline constexpr const char* kRecentFilesLabel = QT_TRANSLATE_NOOP("RibbonLayout", "最近文档");

// The quick-access toolbar's commands, all shown.
const std::vector<int>& QuickAccessCommands();

// The tray icon's menu: command and caption, 0 for a separator.
struct TrayEntry
{
    int id;
    const char* caption;
};
const std::vector<TrayEntry>& TrayMenu();

// The prompts of commands: the status text and the tooltip, separated by a line break.
struct CommandPrompt
{
    int id;
    const char* prompt;
};
const std::vector<CommandPrompt>& CommandPrompts();

// The accelerators: key sequences in portable text and their command.
struct Accelerator
{
    const char* keys;
    int id;
};
const std::vector<Accelerator>& Accelerators();

} // namespace RibbonLayout

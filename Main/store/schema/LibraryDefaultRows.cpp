/*
 * Holds the fixed rows a library is seeded with as constexpr arrays and hands each out as a span
 * over its static storage, so callers may keep the spans for the life of the program. Each file
 * type carries a group number that is an id in the type-group table, and the order of the type and
 * tag arrays is the order of their ids in a new library. Static assertions pin the counts, so an
 * added or removed entry breaks the build instead of shifting the ids the header promises.
 */
#include "store/schema/LibraryDefaultRows.h"

namespace {

// Position gives the id: doc is 1, xls 2, and djvu, last, is 65; the third field names a group in
// kTypeGroups, so xls with 4 falls under group id 4. Appending keeps earlier ids; inserting shifts
// every later one.
constexpr DefaultFileType kFileTypes[] = {
    {"doc", "Microsoft Word 1997-2003 Document", 2},
    {"xls", "Microsoft Excel 1997-2003 Worksheet", 4},
    {"ppt", "Microsoft PowerPoint 1997-2003 Presentation", 3},
    {"pdf", "PDF Document", 2},
    {"rtf", "Rich Text Format", 2},
    {"docm", "Microsoft Word Macro-Enabled Document", 2},
    {"xps", "XPS Document", 2},
    {"jpg", "JPG Image", 5},
    {"gif", "GIF Image", 5},
    {"tif", "TIF Image", 5},
    {"bmp", "BMP Image", 5},
    {"png", "PNG Image", 5},
    {"ico", "Icon File", 5},
    {"html", "HTML Document", 2},
    {"js", "JavaScript File", 7},
    {"css", "CSS File", 7},
    {"txt", "Plain Text File", 2},
    {"zip", "Zipped File", 7},
    {"rar", "WinRAR Compressed Archive", 7},
    {"iso", "Disc Image File", 7},
    {"csv", "Comma Separated Values File", 4},
    {"xml", "XML File", 7},
    {"docx", "Microsoft Word Open XML Document", 2},
    {"dot", "Microsoft Word Template", 2},
    {"dotx", "Word 2007 Document Template", 2},
    {"egt", "Universal Document File", 2},
    {"odt", "OpenDocument Text Document", 2},
    {"ott", "OpenDocument Text Document Template", 2},
    {"wpd", "WordPerfect Document", 2},
    {"wps", "Microsoft Works Word Processor Document", 2},
    {"wpt", "WordPerfect Template", 2},
    {"wri", "Windows Write Document", 2},
    {"xhtml", "Extensible Hypertext Markup Language File", 2},
    {"ps", "PostScript File", 2},
    {"odp", "OpenDocument Presentation", 3},
    {"otp", "OpenDocument Presentation Template", 3},
    {"pps", "PowerPoint Slide Show", 3},
    {"sti", "StarOffice Presentation Template", 3},
    {"sxi", "StarOffice Impress Presentation", 3},
    {"ods", "OpenDocument Spreadsheet", 4},
    {"ots", "OpenDocument Spreadsheet Template", 4},
    {"stc", "StarOffice Calc Spreadsheet Template", 4},
    {"sxc", "StarOffice Calc Spreadsheet", 4},
    {"xlk", "Excel Backup File", 4},
    {"xlsx", "Microsoft Excel Open XML Document", 4},
    {"exe", "Executable File", 7},
    {"msi", "Windows Installer File", 7},
    {"psd", "Photoshop Document", 5},
    {"tiff", "TIFF Image", 5},
    {"sxw", "StarOffice Writer Text Document", 2},
    {"htm", "Hypertext Markup Language File", 2},
    {"jpeg", "JPEG Image File", 5},
    {"3gp", "3GPP Multimedia File", 6},
    {"asf", "Advanced Systems Format File", 6},
    {"aif", "Audio Interchange File Format", 6},
    {"asx", "Microsoft ASF Redirector File", 6},
    {"avi", "Audio Video Interleave File", 6},
    {"mp4", "MPEG-4 Video File", 6},
    {"mpg", "MPEG Video File", 6},
    {"mpeg", "MPEG Video File", 6},
    {"rm", "Real Media File", 6},
    {"swf", "Macromedia Flash Movie", 6},
    {"wmv", "Windows Media Video File", 6},
    {"chm", "HTML Help", 7},
    {"djvu", "DjVu File", 7},
};

// Group 1 is the one no file type names; the types use 2 to 7.
constexpr DefaultTypeGroup kTypeGroups[] = {
    {1, "All"},    {2, "Documents"}, {3, "Presentations"}, {4, "Spreadsheats"},
    {5, "Images"}, {6, "Videos"},    {7, "Other"},
};

// Tag ids 1 to 26 follow this order, digits first, so 2008 is id 1 and 假期 is 26.
constexpr const char* kTagNames[] = {
    "2008", "2009", "2010", "艺术", "海滩", "职业", "计算机", "设计", "娱乐", "练习", "家庭", "金融", "时尚",
    "教育", "朋友", "喜好", "健康", "生活", "音乐", "个人",   "采购", "旅行", "收据", "写作", "商业", "假期",
};

// Only groups 3 and 4 appear; these extend a library made before version 7, and the header fixes
// their order.
constexpr DefaultFileType kVersion7Types[] = {
    {"xlsm", "Microsoft Excel 2007 Macro-Enabled Spreadsheet", 4},
    {"xltx", "Microsoft Excel 2007 Spreadsheet Template", 4},
    {"xltm", "Microsoft Excel 2007 Macro-Enabled Spreadsheet Template", 4},
    {"xlam", "Microsoft Excel 2007 Add-In", 4},
    {"prn", "Printable File", 4},
    {"pptx", "PowerPoint Open XML Document", 3},
    {"pptm", "PowerPoint 2007 Macro-Enabled Presentation", 3},
    {"potx", "PowerPoint Open XML Presentation Template", 3},
    {"potm", "PowerPoint 2007 Macro-Enabled Presentation Template", 3},
    {"ppam", "PowerPoint 2007 Add-In", 3},
    {"ppsx", "PowerPoint Open XML Slide Show", 3},
    {"ppsm", "PowerPoint 2007 Macro-Enabled Slide Show", 3},
    {"pot", "PowerPoint Template", 3},
    {"ppa", "PowerPoint Add-in", 3},
};

// No assertion pins this count; the header promises order only.
constexpr const char* kCollectionNames[] = {"通用", "工作", "财务", "个人"};

// Sixty-five matches the ids 1 to 65 the header declares; a changed count must change it too.
static_assert(std::size(kFileTypes) == 65);
static_assert(std::size(kTagNames) == 26);
static_assert(std::size(kVersion7Types) == 14);

} // namespace

// The array converts to a span of its full length over the constexpr storage.
std::span<const DefaultFileType> DefaultFileTypes()
{
    return kFileTypes;
}

std::span<const DefaultTypeGroup> DefaultTypeGroups()
{
    return kTypeGroups;
}

std::span<const char* const> DefaultTagNames()
{
    return kTagNames;
}

std::span<const DefaultFileType> Version7FileTypes()
{
    return kVersion7Types;
}

std::span<const char* const> DefaultCollectionNames()
{
    return kCollectionNames;
}

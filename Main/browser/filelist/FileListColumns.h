#pragma once

#include "command/CommandIds.h"

#include <QCoreApplication>
#include <QString>

// The 16 columns of the file list. Their numbers are also the sort keys of the file list query
// and the offsets of the column commands.
namespace FileListColumns {

inline constexpr int kCount = 16;
enum Column
{
    Name = 0,
    Title,
    Author,
    Subject,
    Tags,
    Collections,
    Type,
    Size,
    Category,
    Path,
    Created,
    Modified,
    Added,
    Accessed,
    Attributes,
    Comments,
};

struct Definition
{
    const char* caption;
    // 0 hides the column at first; -1 would stand for the default width.
    int initialWidth;
    int defaultWidth;
};

inline constexpr Definition kColumns[kCount] = {
    {QT_TRANSLATE_NOOP("CDocumentFileList", "文件名称"), 200, 200},
    {QT_TRANSLATE_NOOP("CDocumentFileList", "标题"), 100, 100},
    {QT_TRANSLATE_NOOP("CDocumentFileList", "作者"), 100, 100},
    {QT_TRANSLATE_NOOP("CDocumentFileList", "主题"), 100, 100},
    {QT_TRANSLATE_NOOP("CDocumentFileList", "标签"), 100, 100},
    {QT_TRANSLATE_NOOP("CDocumentFileList", "分类"), 200, 200},
    {QT_TRANSLATE_NOOP("CDocumentFileList", "类型"), 50, 50},
    {QT_TRANSLATE_NOOP("CDocumentFileList", "大小"), 50, 50},
    {QT_TRANSLATE_NOOP("CDocumentFileList", "类别"), 0, 100},
    {QT_TRANSLATE_NOOP("CDocumentFileList", "路径"), 200, 200},
    {QT_TRANSLATE_NOOP("CDocumentFileList", "创建时间"), 100, 100},
    {QT_TRANSLATE_NOOP("CDocumentFileList", "修改时间"), 100, 100},
    {QT_TRANSLATE_NOOP("CDocumentFileList", "增加时间"), 0, 100},
    {QT_TRANSLATE_NOOP("CDocumentFileList", "上次打开时间"), 0, 100},
    {QT_TRANSLATE_NOOP("CDocumentFileList", "属性"), 0, 50},
    {QT_TRANSLATE_NOOP("CDocumentFileList", "备注"), 200, 200},
};

inline QString Caption(int column)
{
    return column >= 0 && column < kCount
               ? QCoreApplication::translate("CDocumentFileList", kColumns[column].caption)
               : QString();
}

// Column commands: toggling column n is kToggleFirst + n; "重置" restores every column.
inline constexpr int kToggleFirst = Cmd::ToggleColumnFirst;
inline constexpr int kToggleLast = Cmd::ToggleColumnLast;
inline constexpr int kResetColumns = Cmd::ResetColumns;
static_assert(kToggleLast - kToggleFirst + 1 == kCount);

} // namespace FileListColumns

#pragma once

#include <QVariant>

class ILibraryWindow;
class CWorkspace;

// Where the library view meets its repository workspace: the list marks checked-out rows, rows
// whose copy was checked out, restored or removed are read again, and copies open in the
// program's viewer.
void WireWorkspace(ILibraryWindow& view, CWorkspace& workspace);
// Opening a row's file in a repository-mode library: checked out, asking whether to open it now.
void OpenThroughWorkspace(ILibraryWindow& view, CWorkspace& workspace, int row);
// "关闭文件" / "移出工作区": each selected row's copy is released (a changed one only after the
// user's answer), then the view is refreshed.
void CloseWorkspaceFiles(ILibraryWindow& view, CWorkspace& workspace);
// A row's picture with the checked-out mark in its lower left corner.
QVariant WithCheckedOutMark(const QVariant& picture, int size);

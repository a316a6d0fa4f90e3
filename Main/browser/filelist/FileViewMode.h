#pragma once

// How the file list shows its rows; the numbers are those the library view stores.
namespace FileListView {
enum Mode
{
    Details = 0,
    Icons = 1,
    Thumbnails = 2
};
} // namespace FileListView

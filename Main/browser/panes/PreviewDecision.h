#pragma once

#include <QByteArray>
#include <QString>

class QIODevice;

// What the preview pane does with a file, decided from its name and what the file system says
// of it, without reading it.
enum class PreviewKind
{
    Keep,    // the pane keeps what it shows
    Missing, // no such file: the pane says so
    Pdf,     // the first page, rendered
    Text,    // the start of the text, laid out on a page and rendered
    Image,   // a picture made from the file
    Other,   // the thumbnail cache's picture, else the file type's icon
};

// Images larger than this are not decoded for a preview (their icon is shown instead), as file
// managers stop making thumbnails above a size.
constexpr qint64 kPreviewImageBytesLimit = 50LL * 1024 * 1024;
// A page shows a few thousand characters; only this much of a text file is read.
constexpr qint64 kPreviewTextBytes = 16 * 1024;

// renderOption: the "PDFRenderWithVantorPDF" option is 1.
PreviewKind DecidePreview(const QString& path, bool renderOption);
// The extensions whose files preview as text, compared without case.
bool IsTextLikePath(const QString& path);

enum class PreviewTextEncoding
{
    Ascii,
    Utf8,
    Utf8Bom,
    Utf16LE,
    Utf16BE,
    Gb18030, // the Chinese ANSI code page (CP936) and its superset
    Binary,  // not text: nothing to show
};

struct PreviewText
{
    QString text;
    PreviewTextEncoding encoding = PreviewTextEncoding::Binary;
    // The page needs the CJK fonts: anything but plain ASCII.
    bool cjk = false;
};

// Decodes the first bytes of a text file. complete is false when the bytes stop before the end
// of the file, so that a character cut at the end is dropped rather than spoiling the guess.
PreviewText DecodePreviewText(const QByteArray& head, bool complete);
// Reads at most kPreviewTextBytes from the device and decodes them; false when nothing could be
// read from it.
bool ReadTextForPreview(QIODevice& device, PreviewText& text);
bool ReadTextForPreview(const QString& path, PreviewText& text);

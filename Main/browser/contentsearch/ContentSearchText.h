#pragma once

#include <QString>

#include <atomic>

class ContentTextCache;
class CPdfLibraryDispatch;

// Page texts as the content search compares them.
namespace ContentSearchText {

// The longest text searched for; what the user types beyond it is left out.
inline constexpr int kMaxSearchLength = 255;

// Compatibility forms (the ideographs some PDF writers emit, full-width letters, ligatures) in
// their usual form, so that a page matches what the user types: Unicode NFKC.
QString Comparable(const QString& text);

// The typed text as it is looked for: its first 255 characters (never half a surrogate pair),
// made comparable.
QString SearchKey(const QString& typed);

enum class Answer
{
    NotFound,
    Found,
    // The stop flag was raised before every page that needed reading was read.
    Stopped,
};

// Whether any page of the file holds key (a SearchKey) as an exact, case-sensitive substring.
// Pages are read through pdf, first to last, until one holds it; a file the component cannot open
// (any other kind of file, a PDF with an open password) never does. With a cache, the comparable
// page texts read are kept under the file's path, size and modification time and reused while
// those stay the same.
Answer SearchFileText(CPdfLibraryDispatch& pdf, const QString& path, const QString& key,
                      ContentTextCache* cache = nullptr, const std::atomic<bool>* stop = nullptr);

} // namespace ContentSearchText

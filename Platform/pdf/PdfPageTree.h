#pragma once

// One rule for both halves of the component (qpdf's and MuPDF's page lists) on which page trees
// are read: checked before either library builds its list of pages, so that a file one half
// refuses is refused by the other with the same code.
namespace PdfPageTree {

// More pages than this are refused (TooLarge), whether the root's /Count claims them or the tree
// lists them.
constexpr int kMaxPages = 1'000'000;
// A page object listed again is read once more by MuPDF but copied by qpdf for every repeat; a
// few are found in the wild, a tree repeating one page by the hundred thousand is refused
// (TooLarge) rather than copied.
constexpr int kMaxRepeatedPages = 10'000;

} // namespace PdfPageTree

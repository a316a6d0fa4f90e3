#pragma once

#include "store/query/LargeAllocator.h"

#include <QString>
#include <QStringView>

#include <vector>

// The order of names, tags, collections, authors and types as a Chinese reader expects it:
// digits and Latin letters first (their case aside), then Han characters by their pinyin (when
// the system's collation knows it, else by code point). Libraries are UTF-16 databases, so a
// plain "order by" compares UTF-16LE bytes, which puts 朋友 before 个人 and 2008.
namespace NameOrder {

// Negative, zero or positive as a sorts before, with or after b; zero only for equal texts.
int compare(QStringView a, QStringView b);
// The same over UTF-8 texts and over UTF-16le bytes at any alignment, as SQLite hands them over.
int compareUtf8(const char* a, qsizetype aSize, const char* b, qsizetype bSize);
int compareUtf16le(const void* a, qsizetype aBytes, const void* b, qsizetype bBytes);
inline bool less(QStringView a, QStringView b)
{
    return compare(a, b) < 0;
}

// Many rows put in the order of their names: the order of compare(), rows of equal names by id.
// A million names take a fraction of what a sort through compare() takes: rows are sorted by
// their next four units' weights at a time, and compare() is asked only where those are equal.
class NameSort
{
public:
    void reserve(size_t rows, size_t units);
    void append(int id, QStringView name);
    size_t size() const { return m_rows.size(); }
    // The ids, the first name first.
    std::vector<int> sortedIds() const;
    // Puts the rows themselves in that order, for a NameMerge of parts sorted side by side.
    void sort();

private:
    friend class NameMerge;
    struct Row
    {
        quint64 key; // the sort's own
        int id;
        quint32 start;
        quint32 size;
    };
    std::vector<char16_t, LargeAllocator<char16_t>> m_units;
    std::vector<Row, LargeAllocator<Row>> m_rows;
};

// Parts read and sorted each on a thread of its own, merged into the one order of their rows. The
// merge is cut into pieces of about equal size that may be merged side by side: every row of a
// piece comes after every row of the pieces before it.
class NameMerge
{
public:
    // parts: each sorted; they are read, not kept, and must outlive the merge.
    NameMerge(const std::vector<NameSort>& parts, size_t pieces);
    size_t size() const { return m_size; }
    size_t pieces() const { return m_bounds.size() - 1; }
    // Writes one piece's ids at their places in ids, which has room for size() of them.
    void mergePiece(size_t piece, int* ids) const;

private:
    const std::vector<NameSort>& m_parts;
    // The first row of each part in each piece, and after the last piece each part's size.
    std::vector<std::vector<size_t>> m_bounds;
    size_t m_size = 0;
};

// The collation every connection of the programs has, named in queries only (never in the
// schema), so that other readers of a library still read it.
inline constexpr char kCollation[] = "PELLAM_NAMES";
// term followed by " collate PELLAM_NAMES".
QString collated(const QString& term);

} // namespace NameOrder

#pragma once

#include <QString>
#include <QStringView>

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

// The collation every connection of the programs has, named in queries only (never in the
// schema), so that other readers of a library still read it.
inline constexpr char kCollation[] = "PELLAM_NAMES";
// term followed by " collate PELLAM_NAMES".
QString collated(const QString& term);

} // namespace NameOrder

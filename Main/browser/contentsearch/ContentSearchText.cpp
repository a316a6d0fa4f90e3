/*
 * Makes typed text and page text comparable, and answers whether a file's pages hold the search
 * key. SearchFileText first searches the texts the cache holds for the file's current version. It
 * then opens the file through the PDF component and reads only the pages after those. What it read
 * is stored back under the same key, so a later search resumes where this one left off.
 */
#include "browser/contentsearch/ContentSearchText.h"

#include "browser/contentsearch/ContentTextCache.h"

#include "pdf/binding/PdfLibraryDispatch.h"

namespace ContentSearchText {

QString Comparable(const QString& text)
{
    return text.normalized(QString::NormalizationForm_KC);
}

QString SearchKey(const QString& typed)
{
    // The key is cut to kMaxSearchLength characters, and a high surrogate left last by the cut is
    // dropped. Example: 300 characters with a high surrogate at index 254 keep 254.
    qsizetype length = qMin(typed.size(), qsizetype(kMaxSearchLength));
    if (length < typed.size() && length > 0 && typed.at(length - 1).isHighSurrogate())
        --length;
    return Comparable(typed.left(length));
}

Answer SearchFileText(CPdfLibraryDispatch& pdf, const QString& path, const QString& key,
                      ContentTextCache* cache, const std::atomic<bool>* stop)
{
    if (key.isEmpty())
        return Answer::NotFound;
    ContentTextCache::Key version;
    // Nothing is looked up or stored without a cache, or when stat finds no regular file at the
    // path.
    const bool keep = cache && ContentTextCache::KeyOf(path, version);
    ContentTextCache::Pages pages;
    if (keep && cache->Find(version, pages)) {
        for (const QString& text : std::as_const(pages.texts)) {
            if (text.contains(key))
                return Answer::Found;
        }
        // If no kept page holds the key and every page is kept, the answer needs no open, even for
        // a file kept as unopenable with pageCount 0.
        if (pages.complete())
            return Answer::NotFound;
    } else {
        pages = {};
    }

    const int handle = pdf.DAOpenFile(path, QString());
    // An unopenable file is kept with pageCount 0, which counts as complete, so it is not opened
    // again until its size or time changes.
    if (handle == 0) {
        if (keep)
            cache->Store(version, {});
        return Answer::NotFound;
    }
    // Example: 3 kept texts of a 10-page file make the loop read pages 4 to 10.
    pages.pageCount = pdf.DAGetPageCount(handle);
    Answer answer = Answer::NotFound;
    // Pages already kept were searched above; reading goes on after them.
    for (int page = int(pages.texts.size()) + 1; page <= pages.pageCount; ++page) {
        if (stop && stop->load(std::memory_order_relaxed)) {
            answer = Answer::Stopped;
            break;
        }
        pages.texts << Comparable(pdf.DAExtractPageText(handle, pdf.DAFindPage(handle, page)));
        if (pages.texts.constLast().contains(key)) {
            answer = Answer::Found;
            break;
        }
    }
    pdf.DACloseFile(handle);
    // Pages read before a Found or a Stopped are kept too, and the next search continues after
    // them.
    if (keep)
        cache->Store(version, pages);
    return answer;
}

} // namespace ContentSearchText

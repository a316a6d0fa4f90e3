#pragma once

#include "store/tables/IDData.h"

#include <QList>

#include <array>
#include <memory>

class CLibraryDatabase;
class CTFiles;
struct LibraryContext;

// The working set of the file-information dialogs: the rows and tag sets of up to 100 library
// files, loaded lazily up to an index and written back in one go.
class GetInfoBatch
{
public:
    static constexpr int kCapacity = 100;

    // ids is the caller's list of file ids in display order; it must outlive the batch.
    GetInfoBatch(LibraryContext* context, const QList<int>* ids);
    ~GetInfoBatch();
    GetInfoBatch(const GetInfoBatch&) = delete;
    GetInfoBatch& operator=(const GetInfoBatch&) = delete;

    // Loads the slots after the last loaded one up to and including lastIndex. An index beyond
    // the id list or the capacity raises std::out_of_range before anything is loaded.
    void Load(int lastIndex);
    // Writes every loaded record and its tag set back, each file in one transaction. True when
    // at least one loaded file had a tag in its set.
    bool SaveAll();

    int current() const { return m_current; }
    int capacity() const { return kCapacity; }
    CTFiles& record(int index);
    CIDData& tags(int index);

private:
    void checkIndex(int index) const;

    LibraryContext* m_context;
    CLibraryDatabase* m_database;
    const QList<int>* m_ids;
    int m_current = -1;
    std::array<std::unique_ptr<CTFiles>, kCapacity> m_records;
    std::array<CIDData, kCapacity> m_tags;
};

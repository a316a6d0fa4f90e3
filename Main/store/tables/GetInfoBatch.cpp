/*
 * Holds up to kCapacity file records and tag sets for the information dialogs, indexed like the
 * caller's id list. Load fills slots in order, from just after m_current up to the requested
 * index, so m_current marks the last loaded slot. SaveAll writes back only slots 0..m_current.
 */
#include "store/tables/GetInfoBatch.h"

#include "store/tables/LibraryContext.h"
#include "store/schema/LibraryDatabase.h"
#include "store/schema/LibrarySchema.h"
#include "store/sql/SqlTransaction.h"
#include "store/tables/TFiles.h"
#include "store/tables/TTags.h"

#include <stdexcept>

GetInfoBatch::GetInfoBatch(LibraryContext* context, const QList<int>* ids)
    : m_context(context), m_database(context ? context->database : nullptr), m_ids(ids)
{
    // The fill flags start cleared: the dialogs read and write nothing in the files through them.
    for (auto& record : m_records)
        record = std::make_unique<CTFiles>(m_context);
}

GetInfoBatch::~GetInfoBatch() = default;

void GetInfoBatch::checkIndex(int index) const
{
    // Both the fixed capacity and the caller's list bound an index: with 30 ids, index 30 raises
    // even though the capacity is 100.
    if (index < 0 || index >= kCapacity || !m_ids || index >= m_ids->size())
        throw std::out_of_range("file information batch index");
}

CTFiles& GetInfoBatch::record(int index)
{
    checkIndex(index);
    return *m_records[index];
}

CIDData& GetInfoBatch::tags(int index)
{
    checkIndex(index);
    return m_tags[index];
}

void GetInfoBatch::Load(int lastIndex)
{
    // Already loaded up to lastIndex, so nothing is read again and an equal or smaller index
    // raises nothing.
    if (lastIndex <= m_current)
        return;
    checkIndex(lastIndex);
    CTTags tagTable(m_database);
    for (int i = m_current + 1; i <= lastIndex; ++i) {
        const int id = m_ids->at(i);
        m_records[i]->SelectByID(id);
        tagTable.LoadFileTags(m_tags[i], id);
    }
    m_current = lastIndex;
}

bool GetInfoBatch::SaveAll()
{
    bool linked = false;
    for (int i = 0; i <= m_current; ++i) {
        const int id = m_ids->at(i);
        // The old links go only together with the new ones and the row.
        SqlTransaction transaction(m_database->db());
        RemoveAllTagsOfFile(*m_database, id);
        for (int tagId : std::as_const(m_tags[i].ids)) {
            AddTagToFile(*m_database, id, tagId);
            linked = true;
        }
        // The tag links are rewritten either way; the row is updated only when it was read.
        if (m_records[i]->rowLoaded())
            m_records[i]->Update();
        transaction.commit();
    }
    return linked;
}

#pragma once

#include "store/tables/DBTable.h"

#include <QList>
#include <QString>

class CIDData;

// The Tags table and the tags of files and watched folders.
class CTTags : public CDBTable
{
public:
    explicit CTTags(CLibraryDatabase* database);

    bool LoadRow() override;

    bool SelectAll();
    bool SelectOfFile(int fileId);
    bool SelectOfWatchedFolder(int watchedFolderId);
    // The id of the tag with exactly this name, created when missing; 0 on failure.
    int FindOrAdd(const QString& name);
    bool DeleteByName(const QString& name);
    // Renames the loaded tag to Name.
    bool Rename();
    // Empty the record and fill it with (idTag, Name); true when at least one tag was found.
    bool LoadFileTags(CIDData& record, int fileId);
    bool LoadWatchedFolderTags(CIDData& record, int watchedFolderId);
    // The file's tag names joined with "; " into text and their number; with none, text stays and 0.
    int GetFileTagsText(int fileId, QString& text);
    // The tags linked to at least one of the files, appended as (idTag, Name) ordered by name.
    bool GetTagsOfFiles(const QList<int>& fileIds, CIDData& record);
    // Every tag, appended as (idTag, Name) ordered by name.
    bool GetAllTags(CIDData& record);

    int id = 0;
    QString Name;

private:
    bool loadInto(CIDData& record, bool selected);
};

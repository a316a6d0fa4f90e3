#pragma once

#include "store/tables/IDData.h"

#include <QString>

// What an import gives every file it adds. Copies are independent: the intake works on its own
// copy, accepted types included.
struct AddFileOptions
{
    // When greater than 0, each added file goes into collection (collectionValue - collectionOffset);
    // the import dialogs store idCollection + 1 with offset 1.
    int collectionValue = -1;
    int collectionOffset = 0;
    // FExtensions ids and names; when not empty only files of these types are imported.
    CIDData acceptedTypes;

    // Non-zero: the matching text below is given and overrides what the file says.
    int UseTitle = 0;
    int UseAuthor = 0;
    int UseSubject = 0;
    int UseCategory = 0;
    int UseComments = 0;
    int UseTags = 0;

    QString Title;
    QString Author;
    QString Subject;
    QString Category;
    QString Comments;
    // Tag names separated by ";".
    QString Tags;
};

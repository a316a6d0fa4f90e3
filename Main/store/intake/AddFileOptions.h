#pragma once

#include "store/tables/DocumentTexts.h"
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

    // The texts that override what the files say.
    DocumentTexts texts;
};

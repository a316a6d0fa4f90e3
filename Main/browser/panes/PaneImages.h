#pragma once

#include <QIcon>
#include <QString>

// The collection pane's image list: one picture per index, as the pane's items name them (2 a
// new sub-collection, 3 "所有", 4 a smart collection, 5 to 10 the file-type groups, 11 to 13 the
// special lists, 14 to 18 the collections by name).
namespace PaneImages {

// The same icon for the same index every time; a null icon for an index without a picture.
QIcon Image(int index);
// "财务" 14, "通用" 15, "个人" 16, "工作" 17, any other name 18.
int CollectionImage(const QString& name);
// The picture of the outlook bar's page "默认库".
QIcon LibraryPage();

} // namespace PaneImages

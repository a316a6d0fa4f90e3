/*
 * Fills the collection picker with the items CollectionPickerItems builds from the library's
 * source. Item images are referred to by number into a fixed list of the program's own icons.
 * Child and smart collection sources set on the combo replace the library's defaults.
 */
#include "frame/CollectionsComboBox.h"

#include "frame/ProgramIcons.h"

#include "ui/CollectionChoices.h"

namespace {

// The 19 images of the picker, by number.
QList<QIcon> pickerImages()
{
    // An icon's position in this list is the image number that the picker items refer to.
    static const char* names[] = {"library",    "collection", "collection", "view-list",  "smart-collection",
                                  "properties", "view-list",  "view-icons", "view-icons", "next",
                                  "file-add",   "properties", "save-as",    "file-add",   "collection",
                                  "collection", "collection", "collection", "collection"};
    QList<QIcon> icons;
    for (const char* name : names)
        icons.append(ProgramIcons::own(name));
    return icons;
}

} // namespace

CCollectionsComboBox::CCollectionsComboBox(QWidget* parent) : CIconComboBox(parent) {}

void CCollectionsComboBox::FillCollectionsCombo(int selectData, int parts)
{
    // A filled value of 1 skips everything; any other value reaches CollectionPickerItems only as
    // a yes/no flag.
    if (m_filled == 1)
        return;
    setImageList(pickerImages());
    setSelectData(selectData);
    CollectionPickerSource source = CollectionPickerSource::OfLibrary(m_context);
    // The library's own sources are replaced only when a replacement has been set.
    if (m_children)
        source.children = m_children;
    if (m_smart)
        source.smartCollections = m_smart;
    for (const CollectionPickerItem& item : CollectionPickerItems(source, parts, m_filled != 0)) {
        const int index = AddItem(item.text, item.image, item.indent, item.data);
        if (item.italic)
            setItemItalic(index);
    }
    // When no item became current, for instance because selectData matched no item, the first item
    // is chosen.
    if (currentIndex() < 0 && count() > 0)
        setCurrentIndex(0);
}

/*
 * Fills an icon combo box with the library picker's entries, each part chosen by a bit of parts: a
 * root with fixed file-type groups, the collection tree, the special and smart collections, and a
 * prompt. Each entry gets an image index into pickerImages, an indent level and a data value.
 * Collections come from the injected functions when they are set. Otherwise they come from the
 * context's database, and a null database is passed when there is no context.
 */
#include "CollectionsComboBox.h"

#include "ProgramIcons.h"

#include "store/tables/CollectionList.h"
#include "store/tables/LibraryContext.h"

namespace {

// The 19 images of the picker, by number.
QList<QIcon> pickerImages()
{
    // The position in this list is the image number AddItem is given, so the order must stay as it
    // is.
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

QList<CCollectionsComboBox::Entry> CCollectionsComboBox::children(int parent) const
{
    if (m_children)
        return m_children(parent);
    return ListChildCollections(m_context ? m_context->database : nullptr, parent);
}

QList<CCollectionsComboBox::Entry> CCollectionsComboBox::smartCollections() const
{
    if (m_smart)
        return m_smart();
    return ListSmartCollections(m_context ? m_context->database : nullptr);
}

void CCollectionsComboBox::FillCollectionsCombo(int selectData, int parts)
{
    // When m_filled is 1 the box is left as it is. When it is 0 the type groups follow the root.
    // Any other value adds the root alone.
    if (m_filled == 1)
        return;
    setImageList(pickerImages());
    setSelectData(selectData);

    if (parts & RootAndGroups) {
        AddItem(tr("默认库"), 0, 0, 0);
        if (m_filled == 0) {
            struct Group
            {
                const char* text;
                int image;
                int data;
            };
            static const Group groups[] = {
                {"所有", 3, 0x30001},     {"文档", 5, 0x30002}, {"电子表格", 6, 0x30004},
                {"演示文稿", 7, 0x30003}, {"图片", 8, 0x30005}, {"视频", 9, 0x30006},
                {"其它", 10, 0x30007},
            };
            for (const Group& g : groups)
                AddItem(tr(g.text), g.image, 1, g.data);
        }
    }
    if (parts & CollectionTree)
        addTree(-1, 0);
    if (parts & (SpecialAndSmart | SpecialAndSmartToo)) {
        AddItem(tr("分类"), 1, 0, 0);
        AddItem(tr("属性不完整"), 11, 1, 0x40001);
        AddItem(tr("上一次修改"), 12, 1, 0x40002);
        AddItem(tr("最后添加"), 13, 1, 0x40003);
        // A smart collection's data is its id plus 0x10000, e.g. id 5 gives 0x10005.
        for (const Entry& smart : smartCollections())
            AddItem(smart.second, 4, 1, smart.first + 0x10000);
    }
    if (parts & Prompt) {
        // The prompt has no image (-1) and data -1.
        const int index = AddItem(tr("请选择分类名称"), -1, 0, -1);
        setItemItalic(index);
    }
    // Selects the first entry when nothing is selected yet, so a fresh fill shows an entry.
    if (currentIndex() < 0 && count() > 0)
        setCurrentIndex(0);
}

void CCollectionsComboBox::addTree(int parent, int depth)
{
    // A collection that names itself (or a loop of parents) would never end the walk.
    if (depth > 64)
        return;
    for (const Entry& child : children(parent)) {
        // The indent is 2*depth+1, so top-level collections get 1 and their children 3. The data
        // is the id plus 1, so id 0 gives 1.
        AddItem(child.second, 14, 2 * depth + 1, child.first + 1);
        // A child listed under itself is shown but not walked into again.
        if (child.first != parent)
            addTree(child.first, depth + 1);
    }
}

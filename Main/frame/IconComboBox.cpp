/*
 * Implements a combo box whose items keep an image number, an indent level and bold/italic flags
 * in their own item-data roles, and a delegate that reads those roles back when it paints. The
 * setters write a role and repaint; the getters read it back with defaults of -1 for the image and
 * 0 for the indent and flags. The delegate looks image numbers up in the combo's list only at
 * paint time, so a list set after items were added still applies to them.
 */
#include "frame/IconComboBox.h"

#include <QApplication>
#include <QPainter>
#include <QStyledItemDelegate>

namespace {

// Draws an item as the combo's owner-draw did: icon at 1 + 10 × indent, text 20 pixels after it.
class IconItemDelegate : public QStyledItemDelegate
{
public:
    // The delegate's parent is the combo, so it goes with the combo and m_combo stays valid for
    // the delegate's whole life.
    IconItemDelegate(CIconComboBox* combo) : QStyledItemDelegate(combo), m_combo(combo) {}

    void paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const override
    {
        if (!index.isValid())
            return;
        const bool selected = option.state & QStyle::State_Selected;
        painter->save();
        painter->fillRect(option.rect, selected ? option.palette.highlight() : option.palette.base());
        const int indent = index.data(CIconComboBox::IndentRole).toInt();
        // An item that was never given an image has no ImageRole value and counts as -1. Image 0
        // is a real number, so validity is checked rather than relying on toInt.
        const int image = index.data(CIconComboBox::ImageRole).isValid()
                              ? index.data(CIconComboBox::ImageRole).toInt()
                              : -1;
        // Example: at indent 2 the icon starts 21 pixels from the item's left edge and the text at
        // 41.
        const int left = option.rect.left() + 1 + 10 * indent;
        // A number outside the list draws no icon, but the text still keeps its 20-pixel gap, so
        // indented items line up.
        if (image >= 0 && image < m_combo->imageList().size()) {
            const QRect iconRect(left, option.rect.top() + (option.rect.height() - 16) / 2, 16, 16);
            m_combo->imageList().at(image).paint(painter, iconRect);
        }
        const int flags = index.data(CIconComboBox::FlagsRole).toInt();
        QFont font = option.font;
        font.setBold(flags & CIconComboBox::Bold);
        font.setItalic(flags & CIconComboBox::Italic);
        painter->setFont(font);
        painter->setPen(selected ? option.palette.highlightedText().color() : option.palette.text().color());
        QRect textRect = option.rect;
        textRect.setLeft(left + 20);
        painter->drawText(textRect, Qt::AlignVCenter | Qt::TextSingleLine,
                          index.data(Qt::DisplayRole).toString());
        painter->restore();
    }

    QSize sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const override
    {
        QSize size = QStyledItemDelegate::sizeHint(option, index);
        const int indent = index.data(CIconComboBox::IndentRole).toInt();
        // Adds 21 pixels for the icon and gap plus 10 per level (41 more at indent 2). The height
        // is at least 18, so a 16-pixel icon fits.
        size.setWidth(size.width() + 21 + 10 * indent);
        size.setHeight(qMax(size.height(), 18));
        return size;
    }

private:
    CIconComboBox* m_combo;
};

} // namespace

CIconComboBox::CIconComboBox(QWidget* parent) : QComboBox(parent)
{
    setItemDelegate(new IconItemDelegate(this));
    setInsertPolicy(QComboBox::InsertAtBottom);
}

void CIconComboBox::setImageList(const QList<QIcon>& images)
{
    m_images = images;
    update();
}

int CIconComboBox::AddItem(const QString& text, int image, int indent, int itemData)
{
    // addItem always appends, so count() - 1 is the new item's index.
    addItem(text);
    const int index = count() - 1;
    if (image != -1)
        setItemImage(index, image);
    setItemIndent(index, indent);
    // Data 0 skips the select check, so it never selects. After setSelectData(5), an AddItem with
    // data 5 makes that item current; if several items have 5, the last one added wins.
    if (itemData != 0) {
        setItemData(index, itemData, Qt::UserRole);
        if (itemData == m_selectData)
            setCurrentIndex(index);
    } else {
        setItemData(index, 0, Qt::UserRole);
    }
    return index;
}

void CIconComboBox::setItemImage(int index, int image)
{
    // The number is stored even when the list does not cover it, so a longer list set later can
    // show it. The item's standard icon is set only for a number that is already in the list.
    setItemData(index, image, ImageRole);
    if (image >= 0 && image < m_images.size())
        setItemIcon(index, m_images.at(image));
    update();
}

void CIconComboBox::setItemIndent(int index, int indent)
{
    setItemData(index, indent, IndentRole);
    update();
}

void CIconComboBox::setItemItalic(int index, bool italic)
{
    const int flags = itemFlags(index);
    // Other flags are kept: Bold (0x1) plus italic gives 0x101, and clearing italic gives 0x1
    // again.
    setItemData(index, italic ? (flags | Italic) : (flags & ~Italic), FlagsRole);
    update();
}

int CIconComboBox::itemImage(int index) const
{
    const QVariant value = itemData(index, ImageRole);
    // An unset image reads as -1, as in the delegate.
    return value.isValid() ? value.toInt() : -1;
}

int CIconComboBox::itemIndent(int index) const
{
    return itemData(index, IndentRole).toInt();
}

int CIconComboBox::itemFlags(int index) const
{
    return itemData(index, FlagsRole).toInt();
}

int CIconComboBox::itemDataAt(int index) const
{
    // Items added with data 0 read back 0.
    return itemData(index, Qt::UserRole).toInt();
}

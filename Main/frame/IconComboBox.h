#pragma once

#include <QComboBox>
#include <QIcon>
#include <QList>

// A combo box whose items carry an icon, an indentation (10 pixels a level) and bold or italic
// text. Items are only appended and never sorted, so an item's index names it for good.
class CIconComboBox : public QComboBox
{
    Q_OBJECT

public:
    enum Flag
    {
        Bold = 0x1,
        Italic = 0x100
    };

    explicit CIconComboBox(QWidget* parent = nullptr);

    // The icons that image numbers stand for; without a list, no image is drawn.
    void setImageList(const QList<QIcon>& images);
    const QList<QIcon>& imageList() const { return m_images; }

    // Appends an item; image -1 draws none; an item data of 0 leaves the item's data 0, any other
    // value is stored and selects the item when it equals the data to select.
    int AddItem(const QString& text, int image, int indent, int itemData);
    void setItemImage(int index, int image);
    void setItemIndent(int index, int indent);
    void setItemItalic(int index, bool italic = true);

    int itemImage(int index) const;
    int itemIndent(int index) const;
    int itemFlags(int index) const;
    int itemDataAt(int index) const;

    // The data an AddItem selects when it meets it.
    void setSelectData(int data) { m_selectData = data; }

    enum Role
    {
        ImageRole = Qt::UserRole + 10,
        IndentRole,
        FlagsRole
    };

private:
    QList<QIcon> m_images;
    int m_selectData = 0;
};

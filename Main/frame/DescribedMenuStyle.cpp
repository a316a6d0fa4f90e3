/*
 * A proxy style that draws a menu item whose text holds a tab followed by non-empty text as two
 * lines: the caption through the base style, and the text after the tab below it in a smaller,
 * faded font. sizeFromContents makes such items tall and wide enough for both lines, using the
 * same extra height that drawControl takes off the caption area. Every other element and item is
 * passed to the base style unchanged.
 */
#include "frame/DescribedMenuStyle.h"

#include <QPainter>
#include <QStyleOptionMenuItem>

namespace {

bool described(const QStyleOption* option, QString* caption, QString* description)
{
    const auto* item = qstyleoption_cast<const QStyleOptionMenuItem*>(option);
    // Only normal items qualify, so separators and other item types are drawn as the base style
    // draws them.
    if (!item || item->menuItemType != QStyleOptionMenuItem::Normal)
        return false;
    const int tab = item->text.indexOf(QLatin1Char('\t'));
    if (tab < 0)
        return false;
    *caption = item->text.left(tab);
    *description = item->text.mid(tab + 1);
    // An item like "Open" followed by a bare tab has an empty description and is drawn normally.
    return !description->isEmpty();
}

QFont smaller(QFont font)
{
    // A font sized in pixels reports a point size of -1 and is left unchanged; otherwise, for
    // example, 10 pt becomes 8.5 pt.
    if (font.pointSizeF() > 0)
        font.setPointSizeF(font.pointSizeF() * 0.85);
    return font;
}

} // namespace

void DescribedMenuStyle::drawControl(ControlElement element, const QStyleOption* option, QPainter* painter,
                                     const QWidget* widget) const
{
    QString caption, description;
    if (element != CE_MenuItem || !described(option, &caption, &description)) {
        QProxyStyle::drawControl(element, option, painter, widget);
        return;
    }
    const auto* item = qstyleoption_cast<const QStyleOptionMenuItem*>(option);
    const QFontMetrics small(smaller(item->font));
    // The whole item's background (and its selection) first, then the caption and its icon in the
    // upper line, the description below it.
    QStyleOptionMenuItem back(*item);
    // This pass has no text or icon, so it paints only the background and the selection over the
    // whole item.
    back.text.clear();
    back.icon = QIcon();
    QProxyStyle::drawControl(element, &back, painter, widget);
    QStyleOptionMenuItem top(*item);
    top.text = caption;
    // For example, with a 40 px item and a 14 px small line, the caption and icon get the upper 24
    // px.
    top.rect.setHeight(item->rect.height() - small.height() - 2);
    QProxyStyle::drawControl(element, &top, painter, widget);

    // The description starts past the icon column plus a 12 px margin and overlaps the caption
    // area by 2 px.
    const int left = item->rect.left() + item->maxIconWidth + 12;
    QRect lower(left, top.rect.bottom() - 2, item->rect.right() - left, small.height() + 2);
    painter->save();
    painter->setFont(smaller(item->font));
    const bool selected = item->state & State_Selected;
    QColor colour = item->palette.color(selected ? QPalette::HighlightedText : QPalette::Text);
    // HighlightedText keeps the description readable on a selected item; the 0.65 alpha fades it
    // against the caption.
    colour.setAlphaF(0.65);
    painter->setPen(colour);
    painter->drawText(lower, Qt::AlignLeft | Qt::AlignTop | Qt::TextSingleLine, description);
    painter->restore();
}

QSize DescribedMenuStyle::sizeFromContents(ContentsType type, const QStyleOption* option, const QSize& size,
                                           const QWidget* widget) const
{
    QString caption, description;
    if (type != CT_MenuItem || !described(option, &caption, &description))
        return QProxyStyle::sizeFromContents(type, option, size, widget);
    const auto* item = qstyleoption_cast<const QStyleOptionMenuItem*>(option);
    QStyleOptionMenuItem top(*item);
    top.text = caption;
    // Only the caption is measured, so the description is not counted as part of the item's text.
    QSize base = QProxyStyle::sizeFromContents(type, &top, size, widget);
    const QFontMetrics small(smaller(item->font));
    // The added small line plus 2 px is exactly what drawControl takes off the caption area, so
    // the caption keeps the base height.
    base.setHeight(base.height() + small.height() + 2);
    // The item is at least as wide as the icon column, the description and 40 px of margin.
    base.setWidth(qMax(base.width(), item->maxIconWidth + small.horizontalAdvance(description) + 40));
    return base;
}

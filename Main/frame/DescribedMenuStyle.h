#pragma once

#include <QProxyStyle>

// Menu items whose text is "caption\tdescription" show the description in a second, smaller and
// dimmer line under the caption (the application button's menus).
class DescribedMenuStyle : public QProxyStyle
{
    Q_OBJECT

public:
    using QProxyStyle::QProxyStyle;

    void drawControl(ControlElement element, const QStyleOption* option, QPainter* painter,
                     const QWidget* widget = nullptr) const override;
    QSize sizeFromContents(ContentsType type, const QStyleOption* option, const QSize& size,
                           const QWidget* widget = nullptr) const override;
};

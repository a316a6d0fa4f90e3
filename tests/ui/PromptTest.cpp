#include "ui/QtUserInteraction.h"

#include <QFontMetrics>
#include <QMessageBox>

#include <gtest/gtest.h>

namespace {

TEST(PromptCaption, AShortBoxIsWidenedToItsCaption)
{
    struct Case
    {
        const char* caption;
        const char* text;
    };
    const Case cases[] = {
        {"从分类中删除文件", "是"}, {"沛澜智慧文档管理 - 无法打开这个文件库的设置", "好"}, {"", "a"}};
    for (const Case& c : cases) {
        QMessageBox box(QMessageBox::Question, QString::fromUtf8(c.caption), QString::fromUtf8(c.text),
                        QMessageBox::Yes | QMessageBox::No);
        FitCaption(box);
        box.show();
        QFont bold = box.font();
        bold.setBold(true);
        EXPECT_GE(box.width(), QFontMetrics(bold).horizontalAdvance(box.windowTitle()) + 100) << c.caption;
        box.hide();
    }
}

} // namespace

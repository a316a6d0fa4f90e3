// Runs without an application object of its own: fontconfig reads its languages once per process,
// and the start of the program tells it them before anything else asks.
#include "app/FontConfiguration.h"

#include <QFont>
#include <QGlyphRun>
#include <QGuiApplication>
#include <QRawFont>
#include <QTextLayout>

#include <fontconfig/fontconfig.h>

#include <cstdlib>
#include <string>

#include <gtest/gtest.h>

namespace {

TEST(FontConfigurationTest, ChineseComesFirstUnlessTheUserOrTheLocaleChose)
{
    const struct
    {
        const char* fcLang;
        const char* locale;
        const char* languages;
    } cases[] = {
        {nullptr, "en_US.UTF-8", "zh-cn:en_US.UTF-8"},
        {nullptr, "C.UTF-8", "zh-cn:C.UTF-8"},
        {"", "de_DE.UTF-8", "zh-cn:de_DE.UTF-8"},
        {nullptr, nullptr, "zh-cn"},
        {nullptr, "", "zh-cn"},
        {"ja", "en_US.UTF-8", ""},
        {nullptr, "zh_CN.UTF-8", ""},
        {nullptr, "zh_TW.UTF-8", ""},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(FontConfiguration::preferredLanguages(c.fcLang, c.locale), c.languages)
            << (c.fcLang ? c.fcLang : "(unset)") << " " << (c.locale ? c.locale : "(unset)");
    }
}

// Under a Latin locale the Han characters of the window came out in the Japanese face of the
// font collection, whose forms differ from the Simplified Chinese ones.
TEST(FontConfigurationTest, HanTextOfALatinLocaleIsDrawnInTheSimplifiedChineseFace)
{
    ::setenv("LC_ALL", "C.UTF-8", 1);
    ::unsetenv("FC_LANG");
    FontConfiguration::startLoading();
    FontConfiguration::waitLoaded();
    EXPECT_EQ(std::getenv("FC_LANG"), nullptr) << "the programs started later get the environment as it was";
    FcStrSet* languages = FcGetDefaultLangs();
    FcStrList* list = FcStrListCreate(languages);
    const FcChar8* first = FcStrListNext(list);
    ASSERT_NE(first, nullptr);
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(first)), "zh-cn");
    FcStrListDone(list);
    FcStrSetDestroy(languages);

    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    int argc = 1;
    char name[] = "FontConfigurationTest";
    char* argv[] = {name, nullptr};
    QGuiApplication app(argc, argv);
    QTextLayout layout(QStringLiteral("沛澜智慧文档管理"), QGuiApplication::font());
    layout.beginLayout();
    layout.createLine();
    layout.endLayout();
    const QList<QGlyphRun> runs = layout.glyphRuns();
    ASSERT_FALSE(runs.isEmpty());
    for (const QGlyphRun& run : runs)
        EXPECT_EQ(run.rawFont().familyName().toStdString(), "Noto Sans CJK SC");
}

} // namespace

#pragma once

#include <QCoreApplication>
#include <QString>

#include <array>

// The PDF window's zoom steps, in the order of the ribbon's zoom box: the box is filled from this
// table and the view reads the box's selected index against it, so the two cannot drift apart.
namespace ZoomSteps {

// What a step asks for that is no percentage: the page fitted to the window.
constexpr int kFit = 10000;
constexpr int kFitWidth = 10001;
constexpr int kFitHeight = 10002;

struct Step
{
    const char* text; // the box's item text
    int zoom;         // a percentage, or one of the fits
    int boxData;      // the box's item data (a fit's is the largest percentage)
};

inline constexpr std::array<Step, 12> kSteps = {{
    {QT_TRANSLATE_NOOP("ZoomSteps", "10%"), 10, 10},
    {QT_TRANSLATE_NOOP("ZoomSteps", "25%"), 25, 25},
    {QT_TRANSLATE_NOOP("ZoomSteps", "50%"), 50, 50},
    {QT_TRANSLATE_NOOP("ZoomSteps", "75%"), 75, 75},
    {QT_TRANSLATE_NOOP("ZoomSteps", "100%"), 100, 100},
    {QT_TRANSLATE_NOOP("ZoomSteps", "125%"), 125, 125},
    {QT_TRANSLATE_NOOP("ZoomSteps", "150%"), 150, 150},
    {QT_TRANSLATE_NOOP("ZoomSteps", "200%"), 200, 200},
    {QT_TRANSLATE_NOOP("ZoomSteps", "400%"), 400, 400},
    {QT_TRANSLATE_NOOP("ZoomSteps", "适合页面"), kFit, 400},
    {QT_TRANSLATE_NOOP("ZoomSteps", "适合宽度"), kFitWidth, 400},
    {QT_TRANSLATE_NOOP("ZoomSteps", "适合高度"), kFitHeight, 400},
}};

// A step's item text as shown.
inline QString text(const Step& step)
{
    return QCoreApplication::translate("ZoomSteps", step.text);
}

// The step the box shows at first, and the view's zoom without a box: "75%".
constexpr int kSelected = 3;

} // namespace ZoomSteps

#pragma once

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
    {"10%", 10, 10},
    {"25%", 25, 25},
    {"50%", 50, 50},
    {"75%", 75, 75},
    {"100%", 100, 100},
    {"125%", 125, 125},
    {"150%", 150, 150},
    {"200%", 200, 200},
    {"400%", 400, 400},
    {"适合页面", kFit, 400},
    {"适合宽度", kFitWidth, 400},
    {"适合高度", kFitHeight, 400},
}};

// The step the box shows at first, and the view's zoom without a box: "75%".
constexpr int kSelected = 3;

} // namespace ZoomSteps

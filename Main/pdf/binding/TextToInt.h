#pragma once

#include <QStringView>

// The leading decimal number of a text: white space, an optional sign, then digits up to the
// first other character; 0 when there are no digits. A number beyond the int range is clamped.
int TextToInt(QStringView text);

#pragma once

#include <QString>

// A copy of the text with every single quote doubled, safe between single quotes in SQL.
QString EscapeQuotes(const QString& text);

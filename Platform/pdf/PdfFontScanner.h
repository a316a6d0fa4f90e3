#pragma once

#include <QString>

#include <qpdf/QPDF.hh>

#include <vector>

struct PdfFontInfo
{
    QString name;   // base font without its subset tag
    QString family; // the descriptor's FontFamily, or empty
    int type = 0;   // PdfCodes::FontType
};

// The distinct fonts a document uses: page resources, form XObjects, Type 3 glyph resources and
// annotation appearances, each font object once.
class PdfFontScanner
{
public:
    static std::vector<PdfFontInfo> scan(QPDF& pdf);
    static PdfFontInfo describe(QPDFObjectHandle font, const std::string& resourceKey);
};

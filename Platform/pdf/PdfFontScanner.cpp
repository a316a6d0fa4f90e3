/*
 * Collects one PdfFontInfo for each distinct font object a document reaches. scan walks each
 * page's resources and the appearance streams of its annotations with a single Walker. The
 * Walker's visited sets are shared across pages, so a resource dictionary, form or font met again
 * is skipped. It descends from resources into form XObjects and into the resources of Type 3
 * fonts, and a depth bound limits deep nesting. describe classifies each font from its subtype,
 * its base name and the embedded font files in its descriptor.
 */
#include "Platform/pdf/PdfFontScanner.h"

#include "Platform/pdf/PdfCodes.h"
#include "Platform/pdf/PdfQpdfSupport.h"

#include <qpdf/QPDFObjGen.hh>
#include <qpdf/QPDFPageObjectHelper.hh>

#include <set>

namespace {

// Matches the exact base name, so an alias or a name with a suffix does not count as standard.
bool isStandard14(const std::string& name)
{
    static const std::set<std::string> names = {
        "Times-Roman", "Times-Bold",     "Times-Italic",      "Times-BoldItalic",
        "Helvetica",   "Helvetica-Bold", "Helvetica-Oblique", "Helvetica-BoldOblique",
        "Courier",     "Courier-Bold",   "Courier-Oblique",   "Courier-BoldOblique",
        "Symbol",      "ZapfDingbats"};
    return names.count(name) > 0;
}

bool hasSubsetTag(const std::string& name)
{
    // A subset tag is six capital letters and a plus sign, as in ABCDEF+Helvetica. At least one
    // character must follow the plus, hence the minimum size of 8.
    if (name.size() < 8 || name[6] != '+')
        return false;
    for (int i = 0; i < 6; ++i) {
        if (name[size_t(i)] < 'A' || name[size_t(i)] > 'Z')
            return false;
    }
    return true;
}

class Walker
{
public:
    explicit Walker(std::vector<PdfFontInfo>& out) : m_out(out) {}

    void resources(QPDFObjectHandle res, int depth)
    {
        // Nesting is capped at 32 levels, and firstVisit stops a dictionary reached again through
        // another page or through a form that uses itself.
        if (!res.isDictionary() || depth > 32 || !firstVisit(res))
            return;
        QPDFObjectHandle fonts = res.getKey("/Font");
        if (fonts.isDictionary()) {
            for (const std::string& key : fonts.getKeys())
                font(fonts.getKey(key), key, depth);
        }
        QPDFObjectHandle xobjects = res.getKey("/XObject");
        if (xobjects.isDictionary()) {
            for (const std::string& key : xobjects.getKeys())
                form(xobjects.getKey(key), depth);
        }
    }

    // An /AP entry is either a stream or a dictionary of states whose values may again be
    // dictionaries; only a few levels of dictionaries are followed.
    void appearance(QPDFObjectHandle ap, int depth)
    {
        if (ap.isStream()) {
            form(ap, depth);
        } else if (ap.isDictionary() && depth < 4) {
            for (const std::string& key : ap.getKeys())
                appearance(ap.getKey(key), depth + 1);
        }
    }

private:
    // A direct object has no identity to record and is walked each time; an indirect one is walked
    // once per scan.
    bool firstVisit(QPDFObjectHandle obj)
    {
        if (!obj.isIndirect())
            return true;
        return m_visited.insert(obj.getObjGen()).second;
    }

    void form(QPDFObjectHandle xobject, int depth)
    {
        if (!xobject.isStream())
            return;
        QPDFObjectHandle dict = xobject.getDict();
        // Only form XObjects are followed, each of them once; other XObjects such as images are
        // ignored.
        if (!dict.getKey("/Subtype").isNameAndEquals("/Form") || !firstVisit(xobject))
            return;
        resources(dict.getKey("/Resources"), depth + 1);
    }

    void font(QPDFObjectHandle f, const std::string& key, int depth)
    {
        if (!f.isDictionary())
            return;
        // Fonts are counted once per object, but a direct font dictionary is reported each time it
        // appears.
        if (f.isIndirect() && !m_fonts.insert(f.getObjGen()).second)
            return;
        m_out.push_back(PdfFontScanner::describe(f, key));
        // The glyph procedures of a Type 3 font may use fonts of their own.
        if (f.getKey("/Subtype").isNameAndEquals("/Type3"))
            resources(f.getKey("/Resources"), depth + 1);
    }

    // Owned by the caller; fonts are appended in the order they are first met.
    std::vector<PdfFontInfo>& m_out;
    std::set<QPDFObjGen> m_visited;
    std::set<QPDFObjGen> m_fonts;
};

} // namespace

PdfFontInfo PdfFontScanner::describe(QPDFObjectHandle font, const std::string& resourceKey)
{
    PdfFontInfo info;
    QPDFObjectHandle subtype = font.getKey("/Subtype");
    const std::string sub = subtype.isName() ? subtype.getName() : std::string();
    QPDFObjectHandle base = font.getKey("/BaseFont");
    // substr(1) drops the leading slash of the name.
    std::string name = base.isName() ? base.getName().substr(1) : std::string();
    QPDFObjectHandle descriptor = font.getKey("/FontDescriptor");
    std::string cidSubtype;
    // For a composite font, the descriptor and the TrueType check come from its first descendant
    // font.
    if (sub == "/Type0") {
        QPDFObjectHandle descendants = font.getKey("/DescendantFonts");
        if (descendants.isArray() && descendants.getArrayNItems() > 0) {
            QPDFObjectHandle cid = descendants.getArrayItem(0);
            if (cid.isDictionary()) {
                descriptor = cid.getKey("/FontDescriptor");
                if (cid.getKey("/Subtype").isName())
                    cidSubtype = cid.getKey("/Subtype").getName();
            }
        }
    }
    if (name.empty()) {
        QPDFObjectHandle n = font.getKey("/Name");
        // Without /BaseFont, the font's /Name is used, or else the resource key without its slash,
        // so /F1 gives F1.
        name = n.isName() ? n.getName().substr(1) : resourceKey.substr(resourceKey.empty() ? 0 : 1);
    }
    const bool subset = hasSubsetTag(name);
    // The tag and plus sign are dropped: ABCDEF+Helvetica becomes Helvetica.
    info.name = QString::fromStdString(subset ? name.substr(7) : name);

    bool fontFile = false, fontFile2 = false, fontFile3 = false;
    if (descriptor.isDictionary()) {
        fontFile = descriptor.getKey("/FontFile").isStream();
        fontFile2 = descriptor.getKey("/FontFile2").isStream();
        fontFile3 = descriptor.getKey("/FontFile3").isStream();
        info.family = PdfQpdf::text(descriptor.getKey("/FontFamily"));
    }
    const bool embedded = fontFile || fontFile2 || fontFile3;
    const bool trueType = sub == "/TrueType" || cidSubtype == "/CIDFontType2";

    // The order of checks matters. A Type 3 font is reported as such whatever it carries, and an
    // embedded subset wins over its file kind, so ABCDEF+Arial with a FontFile2 is FontSubsetted.
    // A Type 1 font without a font file counts as standard only if it is one of the 14 names.
    if (sub == "/Type3")
        info.type = PdfCodes::FontType3;
    else if (embedded && subset)
        info.type = PdfCodes::FontSubsetted;
    else if (fontFile3)
        info.type = PdfCodes::FontPackaged;
    else if (fontFile2)
        info.type = PdfCodes::FontEmbeddedTrueType;
    else if (fontFile)
        info.type = PdfCodes::FontType1;
    else if (trueType)
        info.type = PdfCodes::FontTrueType;
    else if (sub == "/Type1" || sub == "/MMType1")
        info.type = isStandard14(name) ? PdfCodes::FontStandard : PdfCodes::FontType1;
    else
        info.type = PdfCodes::FontUnknown;
    return info;
}

std::vector<PdfFontInfo> PdfFontScanner::scan(QPDF& pdf)
{
    std::vector<PdfFontInfo> out;
    Walker walker(out);
    for (QPDFObjectHandle page : pdf.getAllPages()) {
        QPDFPageObjectHelper helper(page);
        // The second argument asks for the attribute without copying it when it is shared, so the
        // walker reads the document's own resource dictionary.
        walker.resources(helper.getAttribute("/Resources", false), 0);
        QPDFObjectHandle annots = page.getKey("/Annots");
        if (!annots.isArray())
            continue;
        for (QPDFObjectHandle annot : annots.aitems()) {
            if (annot.isDictionary() && annot.getKey("/AP").isDictionary())
                walker.appearance(annot.getKey("/AP"), 0);
        }
    }
    return out;
}

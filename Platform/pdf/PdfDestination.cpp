/*
 * Reads and writes the document's open action as a PdfDestination. readOpenAction starts at the
 * catalog's /OpenAction and follows GoTo action dictionaries and named destinations (through
 * resolveNamed) until it reaches an explicit destination array. fromArray then turns that array
 * into a page counted from 1, a type code looked up in kTypes, and its coordinates.
 * writeOpenAction goes the other way: it maps the type code back to its name through the same
 * table and replaces /OpenAction with a new array. A coordinate of 0 means the value is left to
 * the viewer.
 */
#include "Platform/pdf/PdfDestination.h"

#include "Platform/pdf/PdfCodes.h"

#include <qpdf/QPDFNameTreeObjectHelper.hh>
#include <qpdf/QPDFObjGen.hh>

#include <array>
#include <string>

namespace {

struct TypeName
{
    int type;
    const char* name;
};

// Both directions use this one table, so reading and writing agree. fromArray leaves the type as
// it was for a name not listed here.
constexpr std::array<TypeName, 8> kTypes = {{
    {PdfCodes::DestXYZ, "/XYZ"},
    {PdfCodes::DestFit, "/Fit"},
    {PdfCodes::DestFitH, "/FitH"},
    {PdfCodes::DestFitV, "/FitV"},
    {PdfCodes::DestFitB, "/FitB"},
    {PdfCodes::DestFitBH, "/FitBH"},
    {PdfCodes::DestFitBV, "/FitBV"},
    {PdfCodes::DestFitR, "/FitR"},
}};

// Returns 0 when the array is too short or the item is not a number, so a short array like [page
// /XYZ 10] reads top and zoom as 0.
double number(QPDFObjectHandle array, int index)
{
    if (index >= array.getArrayNItems())
        return 0;
    QPDFObjectHandle item = array.getArrayItem(index);
    return item.isNumber() ? item.getNumericValue() : 0;
}

QPDFObjectHandle numberOrNull(double value)
{
    // The reverse of number(): 0 is written as null, and any other value becomes a real with at
    // most two decimal places.
    return value == 0 ? QPDFObjectHandle::newNull() : QPDFObjectHandle::newReal(value, 2, true);
}

// A name or string destination, looked up in the Dests dictionary and the Dests name tree.
QPDFObjectHandle resolveNamed(QPDF& pdf, QPDFObjectHandle name)
{
    QPDFObjectHandle root = pdf.getRoot();
    // A name key is looked up only in the catalog's /Dests dictionary; the name tree holds string
    // keys.
    if (name.isName()) {
        QPDFObjectHandle dests = root.getKey("/Dests");
        return dests.isDictionary() ? dests.getKey(name.getName()) : QPDFObjectHandle::newNull();
    }
    QPDFObjectHandle names = root.getKey("/Names");
    if (!names.isDictionary() || !names.getKey("/Dests").isDictionary())
        return QPDFObjectHandle::newNull();
    // Built without auto-repair, so a malformed tree is read as it stands and not rewritten in the
    // document.
    QPDFNameTreeObjectHelper tree(names.getKey("/Dests"), pdf, false);
    QPDFObjectHandle found;
    if (tree.findObject(name.getUTF8Value(), found))
        return found;
    // Older files keep names in the Dests dictionary as strings too.
    QPDFObjectHandle dests = root.getKey("/Dests");
    if (dests.isDictionary())
        return dests.getKey(std::string("/").append(name.getStringValue()));
    return QPDFObjectHandle::newNull();
}

std::optional<PdfDestination> fromArray(QPDF& pdf, QPDFObjectHandle array)
{
    if (!array.isArray() || array.getArrayNItems() < 2)
        return std::nullopt;
    PdfDestination d;
    QPDFObjectHandle target = array.getArrayItem(0);
    if (target.isInteger()) {
        // An integer target is taken as a page index counted from 0 and is stored counted from 1,
        // so 0 becomes page 1.
        d.page = int(target.getIntValue()) + 1;
    } else if (target.isDictionary()) {
        const std::vector<QPDFObjectHandle>& pages = pdf.getAllPages();
        // A page dictionary is matched by object identity against the page list. If none matches,
        // page stays 0, and the range check below refuses it.
        for (size_t i = 0; i < pages.size(); ++i) {
            if (pages[i].getObjGen() == target.getObjGen()) {
                d.page = int(i) + 1;
                break;
            }
        }
    }
    if (d.page < 1 || d.page > int(pdf.getAllPages().size()))
        return std::nullopt;
    QPDFObjectHandle kind = array.getArrayItem(1);
    if (!kind.isName())
        return std::nullopt;
    for (const TypeName& t : kTypes) {
        if (kind.getName() == t.name)
            d.type = t.type;
    }
    switch (d.type) {
    case PdfCodes::DestXYZ:
        d.left = number(array, 2);
        d.top = number(array, 3);
        // The array holds zoom as a factor, which is stored as a percentage: 1.5 becomes 150, and
        // a null or missing zoom stays 0.
        d.zoomPercent = number(array, 4) * 100;
        break;
    case PdfCodes::DestFitH:
    case PdfCodes::DestFitBH:
        d.top = number(array, 2);
        break;
    case PdfCodes::DestFitV:
    case PdfCodes::DestFitBV:
        d.left = number(array, 2);
        break;
    // FitR lists its coordinates in the order left, bottom, right, top.
    case PdfCodes::DestFitR:
        d.left = number(array, 2);
        d.bottom = number(array, 3);
        d.right = number(array, 4);
        d.top = number(array, 5);
        break;
    case PdfCodes::DestFit:
    case PdfCodes::DestFitB:
        break;
    default:
        return std::nullopt;
    }
    return d;
}

} // namespace

std::optional<PdfDestination> PdfDestination::readOpenAction(QPDF& pdf)
{
    QPDFObjectHandle value = pdf.getRoot().getKey("/OpenAction");
    // Each step follows one indirection (action, name, dictionary with D); a handful suffice,
    // and the bound stops loops.
    for (int step = 0; step < 8; ++step) {
        if (value.isArray())
            return fromArray(pdf, value);
        if (value.isDictionary()) {
            QPDFObjectHandle s = value.getKey("/S");
            // An action of any other type has no destination here. A dictionary without /S is read
            // like a GoTo action, through its /D.
            if (s.isName() && s.getName() != "/GoTo")
                return std::nullopt;
            value = value.getKey("/D");
        } else if (value.isName() || value.isString()) {
            // The name maps to whatever the catalog holds for it, which may be an array or a
            // dictionary with /D, so the loop takes another step.
            value = resolveNamed(pdf, value);
        } else {
            return std::nullopt;
        }
    }
    // Eight steps without reaching an array, such as names that point at each other, give no
    // destination.
    return std::nullopt;
}

bool PdfDestination::writeOpenAction(QPDF& pdf) const
{
    const std::vector<QPDFObjectHandle>& pages = pdf.getAllPages();
    // A negative zoom is refused; a zoom of 0 is allowed and is written as null.
    if (page < 1 || page > int(pages.size()) || zoomPercent < 0)
        return false;
    const char* name = nullptr;
    for (const TypeName& t : kTypes) {
        if (t.type == type)
            name = t.name;
    }
    if (!name)
        return false;
    QPDFObjectHandle array = QPDFObjectHandle::newArray();
    // The page object itself goes into the array, so page 1 uses pages[0].
    array.appendItem(pages[size_t(page - 1)]);
    array.appendItem(QPDFObjectHandle::newName(name));
    switch (type) {
    case PdfCodes::DestXYZ:
        array.appendItem(numberOrNull(left));
        array.appendItem(numberOrNull(top));
        array.appendItem(numberOrNull(zoomPercent / 100));
        break;
    case PdfCodes::DestFitH:
    case PdfCodes::DestFitBH:
        array.appendItem(numberOrNull(top));
        break;
    case PdfCodes::DestFitV:
    case PdfCodes::DestFitBV:
        array.appendItem(numberOrNull(left));
        break;
    case PdfCodes::DestFitR:
        // FitR writes all four coordinates as reals even when they are 0, unlike the other types,
        // which write 0 as null.
        for (double v : {left, bottom, right, top})
            array.appendItem(QPDFObjectHandle::newReal(v, 2, true));
        break;
    default:
        break;
    }
    // Any earlier open action, of whatever kind, is replaced outright.
    pdf.getRoot().replaceKey("/OpenAction", array);
    return true;
}

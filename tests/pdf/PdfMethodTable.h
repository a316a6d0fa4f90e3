/*
 * Lists, for tests, each component method the binding calls by name, with its parameter and answer
 * kinds as QMetaType ids and whether the core component provides it too. HasPdfMethod checks one
 * entry against a QObject's meta-object. PdfCoreComponentTable runs that check for every entry
 * marked inCore.
 */
#pragma once

#include <QMetaMethod>
#include <QMetaType>
#include <QObject>

#include <initializer_list>

// The component's method table as the binding calls it: name, parameter kinds, answer kind,
// and whether the structure-only core has it too.
struct PdfMethodSignature
{
    // Compared byte for byte with QMetaMethod::name, so case matters.
    const char* name;
    // Kinds in call order; an empty list means the method takes no arguments.
    std::initializer_list<int> parameters;
    int answer;
    // Set only where the core component must offer the method; the other entries are not checked
    // against it.
    bool inCore;
};

// Short aliases keep each table row on one line; they are plain type ids compared with
// QMetaMethod's types.
inline constexpr int I = QMetaType::Int;
inline constexpr int D = QMetaType::Double;
inline constexpr int S = QMetaType::QString;
inline constexpr int B = QMetaType::QByteArray;

inline const PdfMethodSignature kPdfMethodTable[] = {
    {"AddCJKFont", {I}, I, false},
    {"AddImageFromFile", {S, I}, I, false},
    {"AnalyseFile", {S, S}, I, true},
    {"DACloseFile", {I}, I, false},
    {"DAExtractPageText", {I, I, I}, S, false},
    {"DAFindPage", {I, I}, I, false},
    {"DAGetPageCount", {I}, I, false},
    {"DAGetPageHeight", {I, I}, D, false},
    {"DAGetPageWidth", {I, I}, D, false},
    {"DAOpenFile", {S, S}, I, false},
    {"DAPageRotation", {I, I}, I, false},
    {"DARenderPageToDC", {I, I, I, I}, I, false},
    {"DARenderPageToVariant", {I, I, I, I}, B, false},
    {"DASaveAsFile", {I, S}, I, false},
    {"DrawImage", {D, D, D, D}, I, false},
    {"DrawTextBox", {D, D, D, D, S, I}, I, false},
    {"FindFonts", {}, I, true},
    {"FontCount", {}, I, true},
    {"FontFamily", {}, S, true},
    {"FontName", {}, S, true},
    {"FontType", {}, I, true},
    {"GetAnalysisInfo", {I, I}, S, true},
    {"GetCustomInformation", {S}, S, true},
    {"GetCustomKeys", {I}, S, true},
    {"GetDestPage", {I}, I, true},
    {"GetDestType", {I}, I, true},
    {"GetDestValue", {I, I}, D, true},
    {"GetDocumentFileName", {}, S, true},
    {"GetFontID", {I}, I, true},
    {"GetInformation", {I}, S, true},
    {"GetOpenActionDestination", {}, I, true},
    {"GetPageLayout", {}, I, true},
    {"GetPageMode", {}, I, true},
    {"GetViewerPreferences", {I}, I, true},
    {"ImageHeight", {}, I, false},
    {"ImageWidth", {}, I, false},
    {"LastErrorCode", {}, I, true},
    {"LibraryVersion", {}, S, true},
    {"Linearized", {}, I, true},
    {"LoadFromFile", {S, S}, I, true},
    {"NewDocument", {}, I, false},
    {"PageCount", {}, I, true},
    {"SaveToFile", {S}, I, true},
    {"SelectFont", {I}, I, true},
    {"SetCustomInformation", {S, S}, I, true},
    {"SetInformation", {I, S}, I, true},
    {"SetOpenActionDestinationFull", {I, I, I, D, D, D, D}, I, true},
    {"SetOrigin", {I}, I, false},
    {"SetPDFAMode", {I}, I, false},
    {"SetPageDimensions", {D, D}, I, false},
    {"SetPageLayout", {I}, I, true},
    {"SetPageMode", {I}, I, true},
    {"SetPageSize", {S}, I, false},
    {"SetTextColor", {D, D, D}, I, false},
    {"SetViewerPreferences", {I, I}, I, true},
};

// True when the object has an invokable method of exactly that signature.
inline bool HasPdfMethod(const QObject& component, const PdfMethodSignature& signature)
{
    const QMetaObject* meta = component.metaObject();
    // Starts past QObject's own methods, so inherited members such as deleteLater never count as a
    // match.
    for (int i = QObject::staticMetaObject.methodCount(); i < meta->methodCount(); ++i) {
        const QMetaMethod method = meta->method(i);
        // Cheap checks first: a different name, parameter count or answer type skips the method
        // before its parameters are walked.
        if (method.name() != signature.name || method.parameterCount() != int(signature.parameters.size()) ||
            method.returnType() != signature.answer)
            continue;
        int index = 0;
        bool same = true;
        // Every parameter type must equal the table's kind at the same position; no widening is
        // allowed, so an Int where the table says Double fails.
        for (int type : signature.parameters)
            same = same && method.parameterType(index++) == type;
        if (same)
            return true;
    }
    // No method passed every check, including when the object declares none of its own.
    return false;
}

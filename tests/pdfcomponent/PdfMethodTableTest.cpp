/*
 * Checks the Qt meta-object method tables of the two PDF components and their creation through
 * PdfComponentRegistry. kMethods lists each method by its normalized signature and return type
 * name. The full PdfComponent must have every entry, while PdfCoreComponent must have exactly the
 * entries marked inCore and none of the others. The registry test registers the core component and
 * then the full one under one ProgID and calls methods by name through invokeMethod.
 */
#include "Platform/pdf/PdfComponent.h"
#include "Platform/pdf/PdfComponentRegistry.h"

#include <QMetaMethod>

#include <gtest/gtest.h>

namespace {

// inCore marks the methods that PdfCoreComponent must also expose. All other entries must be
// absent from it.
struct MethodCase
{
    const char* signature;
    const char* result;
    bool inCore;
};

// Every method callers reach by name, with the kinds they pass and read.
const MethodCase kMethods[] = {
    {"AddCJKFont(int)", "int", false},
    {"AddImageFromFile(QString,int)", "int", false},
    {"AnalyseFile(QString,QString)", "int", true},
    {"DACloseFile(int)", "int", false},
    {"DAExtractPageText(int,int,int)", "QString", false},
    {"DAFindPage(int,int)", "int", false},
    {"DAGetPageCount(int)", "int", false},
    {"DAGetPageHeight(int,int)", "double", false},
    {"DAGetPageWidth(int,int)", "double", false},
    {"DAOpenFile(QString,QString)", "int", false},
    {"DAPageRotation(int,int)", "int", false},
    {"DARenderPageToDC(int,int,int,int)", "int", false},
    {"DARenderPageToVariant(int,int,int,int)", "QByteArray", false},
    {"DASaveAsFile(int,QString)", "int", false},
    {"DrawImage(double,double,double,double)", "int", false},
    {"DrawTextBox(double,double,double,double,QString,int)", "int", false},
    {"FindFonts()", "int", true},
    {"FontCount()", "int", true},
    {"FontFamily()", "QString", true},
    {"FontName()", "QString", true},
    {"FontType()", "int", true},
    {"GetAnalysisInfo(int,int)", "QString", true},
    {"GetCustomInformation(QString)", "QString", true},
    {"GetCustomKeys(int)", "QString", true},
    {"GetDestPage(int)", "int", true},
    {"GetDestType(int)", "int", true},
    {"GetDestValue(int,int)", "double", true},
    {"GetDocumentFileName()", "QString", true},
    {"GetFontID(int)", "int", true},
    {"GetInformation(int)", "QString", true},
    {"GetOpenActionDestination()", "int", true},
    {"GetPageLayout()", "int", true},
    {"GetPageMode()", "int", true},
    {"GetViewerPreferences(int)", "int", true},
    {"ImageHeight()", "int", false},
    {"ImageWidth()", "int", false},
    {"LastErrorCode()", "int", true},
    {"LibraryVersion()", "QString", true},
    {"Linearized()", "int", true},
    {"LoadFromFile(QString,QString)", "int", true},
    {"NewDocument()", "int", false},
    {"PageCount()", "int", true},
    {"SaveToFile(QString)", "int", true},
    {"SelectFont(int)", "int", true},
    {"SetCustomInformation(QString,QString)", "int", true},
    {"SetInformation(int,QString)", "int", true},
    {"SetOpenActionDestinationFull(int,int,int,double,double,double,double)", "int", true},
    {"SetOrigin(int)", "int", false},
    {"SetPDFAMode(int)", "int", false},
    {"SetPageDimensions(double,double)", "int", false},
    {"SetPageLayout(int)", "int", true},
    {"SetPageMode(int)", "int", true},
    {"SetPageSize(QString)", "int", false},
    {"SetTextColor(double,double,double)", "int", false},
    {"SetViewerPreferences(int,int)", "int", true},
};

void expectMethods(const QMetaObject* meta, bool fullComponent)
{
    for (const MethodCase& m : kMethods) {
        // indexOfMethod matches the normalized signature, so the entries spell parameters as
        // QString rather than const QString&.
        const int index = meta->indexOfMethod(m.signature);
        // For the core component, any method not marked inCore must be missing entirely.
        if (!fullComponent && !m.inCore) {
            EXPECT_EQ(index, -1) << m.signature;
            continue;
        }
        // A missing method ends the helper here, so later entries go unchecked for that component.
        ASSERT_GE(index, 0) << m.signature;
        // typeName gives the return type, which must match the expected name exactly, e.g.
        // QByteArray for DARenderPageToVariant.
        EXPECT_STREQ(meta->method(index).typeName(), m.result) << m.signature;
    }
}

} // namespace

TEST(PdfMethodTable, FullComponentHasEveryMethodWithItsKinds)
{
    expectMethods(&PdfComponent::staticMetaObject, true);
}

TEST(PdfMethodTable, CoreHasTheStructureMethodsOnly)
{
    expectMethods(&PdfCoreComponent::staticMetaObject, false);
}

TEST(PdfMethodTable, RegisteredComponentsAreCreatedByProgIdAndCalledByName)
{
    const QString progId = PdfComponentRegistry::kPdfLibraryProgId;
    // Unregistering first means an earlier registration cannot make Create succeed before this
    // test registers anything.
    PdfComponentRegistry::Unregister(progId);
    EXPECT_EQ(PdfComponentRegistry::Create(progId), nullptr);

    for (bool full : {false, true}) {
        // The second round registers under the same ProgID, and the qobject_cast check below
        // expects Create to follow the latest registration.
        full ? RegisterFullPdfComponent() : RegisterCorePdfComponent();
        std::unique_ptr<QObject> component = PdfComponentRegistry::Create(progId);
        ASSERT_NE(component, nullptr);
        // Only the full registration creates an object that casts to PdfComponent.
        EXPECT_EQ(qobject_cast<PdfComponent*>(component.get()) != nullptr, full);
        QString version;
        ASSERT_TRUE(QMetaObject::invokeMethod(component.get(), "LibraryVersion", Qt::DirectConnection,
                                              Q_RETURN_ARG(QString, version)));
        EXPECT_TRUE(version.contains("qpdf"));
        // Both version strings name qpdf, and only the full component's names MuPDF.
        EXPECT_EQ(version.contains("MuPDF"), full);
        int loaded = -1;
        // A failed load through the late-bound call still answers 0, not an invocation failure.
        ASSERT_TRUE(QMetaObject::invokeMethod(component.get(), "LoadFromFile", Qt::DirectConnection,
                                              Q_RETURN_ARG(int, loaded), Q_ARG(QString, "/nonexistent.pdf"),
                                              Q_ARG(QString, QString())));
        EXPECT_EQ(loaded, 0);
    }
    // The ProgID is left unregistered for the tests that follow.
    PdfComponentRegistry::Unregister(progId);
}

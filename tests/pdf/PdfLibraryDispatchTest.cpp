/*
 * Exercises CPdfLibraryDispatch against FakePdfLibrary. The fake's shared world records every call
 * with its arguments, counts live component instances and holds the files it answers for. Tests
 * call the typed wrappers, or InvokeByName with lists built by MakeArguments, then read the last
 * answer back through Result, ResultToInt, ResultToDouble, ResultToString or VariantToBytes. The
 * cases pin down where the argument list is cut short and how answers of an unexpected kind read
 * as zero or empty. They also check that a failed call clears the earlier result, and how a
 * missing component, a second instance and another thread behave.
 */
#include "pdf/binding/PdfLibraryDispatch.h"
#include "FakePdfLibrary.h"
#include "Platform/pdf/PdfDeviceContext.h"

#include <gtest/gtest.h>

#include <QPainter>

#include <thread>

namespace {

// Installs the fake before every test and removes it afterwards; NotRegisteredAnswersNothing
// uninstalls it early to test the unregistered case.
class PdfLibraryDispatchTest : public ::testing::Test
{
protected:
    void SetUp() override { FakePdfLibrary::install(); }
    void TearDown() override { FakePdfLibrary::uninstall(); }
};

using Args = CPdfLibraryDispatch::Arguments;
// The dispatch's marker for an absent argument; as the cases below show, the first slot holding it
// ends the list handed to the method, whatever follows.
const QVariant& missing()
{
    return CPdfLibraryDispatch::vtMissing();
}

// One labelled argument list and the text Describe must answer for it: the count of arguments
// received, a colon, then their values joined by commas.
struct CountCase
{
    const char* name;
    Args arguments;
    QString answer;
};

TEST_F(PdfLibraryDispatchTest, PassesOnlyTheLeadingPresentArguments)
{
    // Traced for "gap ends the list": 4 and "x" arrive, the missing slot stops the list, so 2.5 is
    // dropped and the answer is "2:4,x". A default QVariant stops it the same way, and a leading
    // gap leaves "0:".
    const CountCase cases[] = {
        {"none", CPdfLibraryDispatch::MakeArguments(), "0:"},
        {"first missing", CPdfLibraryDispatch::MakeArguments(missing(), 4), "0:"},
        {"one", CPdfLibraryDispatch::MakeArguments(4), "1:4"},
        {"two", CPdfLibraryDispatch::MakeArguments(4, QStringLiteral("x")), "2:4,x"},
        {"gap ends the list", CPdfLibraryDispatch::MakeArguments(4, QStringLiteral("x"), missing(), 2.5),
         "2:4,x"},
        {"empty slot ends the list", CPdfLibraryDispatch::MakeArguments(4, QVariant(), 2.5), "1:4"},
        {"three", CPdfLibraryDispatch::MakeArguments(4, QStringLiteral("x"), 2.5), "3:4,x,2.5"},
    };
    for (const CountCase& c : cases) {
        SCOPED_TRACE(c.name);
        // A fresh dispatch per case, so a result left by an earlier case cannot be read back.
        CPdfLibraryDispatch pdf;
        pdf.InvokeByName(QStringLiteral("Describe"), c.arguments);
        EXPECT_EQ(pdf.ResultToString(), c.answer);
    }
}

TEST_F(PdfLibraryDispatchTest, AllThirteenSlotsArriveInOrder)
{
    CPdfLibraryDispatch pdf;
    // All thirteen slots of MakeArguments are filled here.
    pdf.InvokeByName(QStringLiteral("Sum13"),
                     CPdfLibraryDispatch::MakeArguments(1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13));
    // 1 + 4 + 9 + … + 169 = 819, so a lost slot changes the sum.
    int expected = 0;
    for (int i = 1; i <= 13; ++i)
        expected += i * i;
    EXPECT_EQ(pdf.ResultToInt(), expected);
    // Twelve arguments find no method of that name that takes twelve.
    pdf.InvokeByName(QStringLiteral("Sum13"),
                     CPdfLibraryDispatch::MakeArguments(1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12));
    // Lookup matches on name and argument count together, so twelve arguments find nothing and
    // leave no valid result.
    EXPECT_FALSE(pdf.Result().isValid());
}

TEST_F(PdfLibraryDispatchTest, OpenActionGetsThreeIntegersThenFourDoubles)
{
    CPdfLibraryDispatch pdf;
    // The wrapper answers 1 and the fake records exactly one call whose arguments are the seven
    // values in the order given.
    EXPECT_EQ(pdf.SetOpenActionDestinationFull(2, 150, 3, 1.5, 2.5, 3.5, 4.5), 1);
    ASSERT_EQ(FakePdfLibrary::world().calls.size(), 1);
    const QVariantList expected = {2, 150, 3, 1.5, 2.5, 3.5, 4.5};
    EXPECT_EQ(FakePdfLibrary::world().calls.front().arguments, expected);
}

TEST_F(PdfLibraryDispatchTest, FixedValuesArePassed)
{
    CPdfLibraryDispatch pdf;
    // The wrapper takes three values but sends four: a fixed 0 is put in the third slot, before
    // the 96.
    pdf.DARenderPageToVariant(7, 3, 96);
    ASSERT_EQ(FakePdfLibrary::world().calls.size(), 1);
    const QVariantList expected = {7, 3, 0, 96};
    EXPECT_EQ(FakePdfLibrary::world().calls.front().arguments, expected);
}

TEST_F(PdfLibraryDispatchTest, MethodWithoutArguments)
{
    CPdfLibraryDispatch pdf;
    EXPECT_EQ(pdf.FontCount(), 3);
    ASSERT_EQ(FakePdfLibrary::world().calls.size(), 1);
    EXPECT_TRUE(FakePdfLibrary::world().calls.front().arguments.isEmpty());
}

TEST_F(PdfLibraryDispatchTest, ByteResultHasExactlyTheAnsweredLength)
{
    // Length 0 checks that an empty answer stays empty; 4096 checks a longer buffer is neither cut
    // nor padded.
    for (int length : {0, 1, 54, 4096}) {
        SCOPED_TRACE(length);
        CPdfLibraryDispatch pdf;
        // The fake answers with as many bytes as the third value asks for, byte i being char(i *
        // 7); for length 54 the last byte is char(371), which wraps to 115.
        const QByteArray bytes = pdf.DARenderPageToVariant(7, 1, length);
        ASSERT_EQ(bytes.size(), length);
        for (int i = 0; i < length; ++i)
            ASSERT_EQ(bytes[i], char(i * 7));
    }
}

TEST_F(PdfLibraryDispatchTest, PainterReachesTheComponent)
{
    CPdfLibraryDispatch pdf;
    QPainter painter;
    // The painter cannot cross to the component as a pointer, so it is lent under an integer
    // handle sent as the fourth argument; the fake resolves it back to the same painter.
    EXPECT_EQ(pdf.DARenderPageToDC(7, 1, 150, &painter), 1);
    EXPECT_EQ(FakePdfLibrary::world().lastPainter, &painter);
    const int lent = FakePdfLibrary::world().calls.last().arguments.value(3).toInt();
    EXPECT_NE(lent, 0);
    // Once the call returns, the handle no longer finds a device context.
    EXPECT_EQ(PdfDeviceContext::find(lent), nullptr) << "the painter is lent for the call only";
}

TEST_F(PdfLibraryDispatchTest, AnswersOfTheWrongKindReadAsNothing)
{
    CPdfLibraryDispatch pdf;
    // Each of these methods is answered by the fake with a value of some other kind, or none, and
    // every integer reading of such an answer gives 0.
    EXPECT_EQ(pdf.PageCount(), 0) << "a text is no integer";
    EXPECT_EQ(pdf.Linearized(), 0) << "a boolean is no integer";
    EXPECT_EQ(pdf.ImageWidth(), 0) << "a number beyond 32 bits is no answer";
    EXPECT_EQ(pdf.NewDocument(), 0) << "no answer at all";
    // Describe answers the text "1:1", which reads as 0, 0.0 and empty bytes, and only as a
    // string.
    pdf.InvokeByName(QStringLiteral("Describe"), CPdfLibraryDispatch::MakeArguments(1));
    EXPECT_EQ(pdf.ResultToInt(), 0);
    EXPECT_EQ(pdf.ResultToDouble(), 0.0);
    EXPECT_TRUE(pdf.VariantToBytes().isEmpty());
    EXPECT_EQ(pdf.ResultToString(), QStringLiteral("1:1"));
    // An integer answer reads as a double too.
    EXPECT_EQ(pdf.FontCount(), 3);
    // The integer 3 widens to 3.0 but does not read as a string.
    EXPECT_EQ(pdf.ResultToDouble(), 3.0);
    EXPECT_TRUE(pdf.ResultToString().isEmpty());
}

TEST_F(PdfLibraryDispatchTest, FailedCallNeverShowsTheEarlierResult)
{
    FakePdfLibrary::world().files[QStringLiteral("/a.pdf")].info = {{2, QStringLiteral("Title")}};
    CPdfLibraryDispatch pdf;
    // Loading a file first gives GetInformation(2) a text to answer before every failure below.
    ASSERT_EQ(pdf.LoadFromFile(QStringLiteral("/a.pdf"), QString()), 1);

    struct Failure
    {
        const char* name;
        std::function<void(CPdfLibraryDispatch&)> call;
    };
    // Five ways a call can fail: an unknown name, a text where an integer is expected, an empty
    // answer, a throwing component and a slot QObject itself declares.
    const Failure failures[] = {
        {"no such method",
         [](auto& p) { p.InvokeByName(QStringLiteral("NoSuchMethod"), p.MakeArguments()); }},
        {"wrong argument kind",
         [](auto& p) {
             p.InvokeByName(QStringLiteral("GetInformation"), p.MakeArguments(QStringLiteral("2")));
         }},
        {"empty answer", [](auto& p) { p.FontName(); }},
        {"component throws", [](auto& p) { p.LibraryVersion(); }},
        {"QObject's own slot",
         [](auto& p) { p.InvokeByName(QStringLiteral("deleteLater"), p.MakeArguments()); }},
    };
    for (const Failure& f : failures) {
        SCOPED_TRACE(f.name);
        // Leaves "Title" as the current result, so each check below proves the failure cleared it.
        ASSERT_EQ(pdf.GetInformation(2), QStringLiteral("Title"));
        f.call(pdf);
        EXPECT_FALSE(pdf.Result().isValid());
        EXPECT_TRUE(pdf.ResultToString().isEmpty());
        EXPECT_EQ(pdf.ResultToInt(), 0);
    }
    // None of the failures, deleteLater included, destroyed the component or made a new one.
    EXPECT_EQ(FakePdfLibrary::world().instances, 1);
    // A load that fails answers 0; the error code the fake sets is then read through
    // LastErrorCode.
    EXPECT_EQ(pdf.LoadFromFile(QStringLiteral("/missing.pdf"), QString()), 0);
    EXPECT_EQ(pdf.LastErrorCode(), 2);
}

TEST_F(PdfLibraryDispatchTest, NotRegisteredAnswersNothing)
{
    // With no component registered, Created is false and each wrapper must answer its kind's empty
    // value without any call reaching the fake.
    FakePdfLibrary::uninstall();
    CPdfLibraryDispatch pdf;
    EXPECT_FALSE(pdf.Created());
    const QString path = QStringLiteral("/a.pdf");
    const int integers[] = {
        pdf.AddCJKFont(1),
        pdf.AddImageFromFile(path),
        pdf.AnalyseFile(path, QString()),
        pdf.DACloseFile(1),
        pdf.DAFindPage(1, 1),
        pdf.DAGetPageCount(1),
        pdf.DAOpenFile(path, QString()),
        pdf.DAPageRotation(1, 1),
        pdf.DARenderPageToDC(1, 1, 96, nullptr),
        pdf.DASaveAsFile(1, path),
        pdf.DrawImage(0, 0, 1, 1),
        pdf.DrawTextBox(0, 0, 1, 1, path),
        pdf.FindFonts(),
        pdf.FontCount(),
        pdf.FontType(),
        pdf.GetDestPage(1),
        pdf.GetDestType(1),
        pdf.GetFontID(1),
        pdf.GetOpenActionDestination(),
        pdf.GetPageLayout(),
        pdf.GetPageMode(),
        pdf.GetViewerPreferences(1),
        pdf.ImageHeight(),
        pdf.ImageWidth(),
        pdf.LastErrorCode(),
        pdf.Linearized(),
        pdf.LoadFromFile(path, QString()),
        pdf.NewDocument(),
        pdf.PageCount(),
        pdf.SaveToFile(path),
        pdf.SelectFont(1),
        pdf.SetCustomInformation(path, path),
        pdf.SetInformation(1, path),
        pdf.SetOpenActionDestinationFull(1, 100, 1, 0, 0, 0, 0),
        pdf.SetOrigin(),
        pdf.SetPDFAMode(),
        pdf.SetPageDimensions(100, 100),
        pdf.SetPageLayout(1),
        pdf.SetPageMode(1),
        pdf.SetPageSize(QStringLiteral("B5")),
        pdf.SetTextColor(0, 0, 0),
        pdf.SetViewerPreferences(1, 1),
    };
    for (int value : integers)
        EXPECT_EQ(value, 0);
    const QString texts[] = {
        pdf.DAExtractPageText(1, 1),
        pdf.FontFamily(),
        pdf.FontName(),
        pdf.GetAnalysisInfo(1, 1),
        pdf.GetCustomInformation(path),
        pdf.GetCustomKeys(),
        pdf.GetDocumentFileName(),
        pdf.GetInformation(2),
        pdf.LibraryVersion(),
    };
    for (const QString& text : texts)
        EXPECT_TRUE(text.isEmpty());
    EXPECT_EQ(pdf.DAGetPageHeight(1, 1), 0.0);
    EXPECT_EQ(pdf.DAGetPageWidth(1, 1), 0.0);
    EXPECT_EQ(pdf.GetDestValue(1, 5), 0.0);
    EXPECT_TRUE(pdf.DARenderPageToVariant(1, 1, 96).isEmpty());
    // The call list stays empty: no method was invoked at all.
    EXPECT_TRUE(FakePdfLibrary::world().calls.isEmpty());
}

TEST_F(PdfLibraryDispatchTest, TwoInstancesAreIndependent)
{
    FakePdfLibrary::world().files[QStringLiteral("/a.pdf")].info = {{2, QStringLiteral("A")}};
    FakePdfLibrary::world().files[QStringLiteral("/b.pdf")].info = {{2, QStringLiteral("B")}};
    auto first = std::make_unique<CPdfLibraryDispatch>();
    {
        CPdfLibraryDispatch second;
        // Each dispatch creates its own component instance, so the count is 2.
        EXPECT_EQ(FakePdfLibrary::world().instances, 2);
        ASSERT_EQ(first->LoadFromFile(QStringLiteral("/a.pdf"), QString()), 1);
        ASSERT_EQ(second.LoadFromFile(QStringLiteral("/b.pdf"), QString()), 1);
        EXPECT_EQ(second.GetInformation(2), QStringLiteral("B"));
        EXPECT_EQ(first->GetInformation(2), QStringLiteral("A"));
        // The second's result is still "B" even though the first answered "A" after it.
        EXPECT_EQ(second.ResultToString(), QStringLiteral("B")) << "each keeps its own result";
    }
    // Destroying the second releases only its own instance; the first keeps its loaded file.
    EXPECT_EQ(FakePdfLibrary::world().instances, 1);
    EXPECT_EQ(first->GetInformation(2), QStringLiteral("A"));
    first.reset();
    EXPECT_EQ(FakePdfLibrary::world().instances, 0);
}

TEST_F(PdfLibraryDispatchTest, OtherThreadsAreRefused)
{
    CPdfLibraryDispatch pdf;
    ASSERT_EQ(pdf.FontCount(), 3);
    int fromOtherThread = -1;
    // A call from a thread other than the one that created the dispatch answers 0.
    std::thread([&] { fromOtherThread = pdf.FontCount(); }).join();
    EXPECT_EQ(fromOtherThread, 0);
    // The refused call never reached the fake: only the first FontCount is recorded.
    EXPECT_EQ(FakePdfLibrary::world().calls.size(), 1);
}

TEST_F(PdfLibraryDispatchTest, IntegerArgumentsWidenToDoubleParameters)
{
    CPdfLibraryDispatch pdf;
    // The integers match DAGetPageWidth's integer parameters; its double answer, 595.5, comes back
    // through ResultToDouble.
    pdf.InvokeByName(QStringLiteral("DAGetPageWidth"), CPdfLibraryDispatch::MakeArguments(7, 1));
    EXPECT_EQ(pdf.ResultToDouble(), 595.5);
    pdf.InvokeByName(QStringLiteral("SetOpenActionDestinationFull"),
                     CPdfLibraryDispatch::MakeArguments(1, 100, 1, 0, 0, 0, 0));
    EXPECT_EQ(pdf.ResultToInt(), 1);
    // A double never narrows to an integer parameter.
    pdf.InvokeByName(QStringLiteral("DAGetPageWidth"), CPdfLibraryDispatch::MakeArguments(7.0, 1));
    EXPECT_FALSE(pdf.Result().isValid());
}

} // namespace

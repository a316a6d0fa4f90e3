/*
 * Builds the five pages of a PDF properties dialog (description, security summary, fonts, initial
 * view and custom entries) over one borrowed CPdfLibraryDispatch. Each page creates its widgets in
 * its constructor, with placeholder texts, and fills them from the open document in OnInitDialog.
 * The editable pages write back through Save or through their buttons. Warnings go through the
 * DocPropertiesWarn callback passed in. The initial-view page also translates between navigation
 * indices and page modes, and between zoom texts and destination types.
 */
#include "pdf/dialogs/DocPropertiesPages.h"

#include "pdf/binding/PdfInformationTexts.h"
#include "pdf/binding/PdfLibraryDispatch.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QFormLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QIntValidator>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRegularExpression>
#include <QTreeWidget>
#include <QVBoxLayout>

#include <algorithm>
#include <utility>

namespace {

QString trText(const char* text)
{
    // All labels go through DocPropertiesText, so ZoomTextToDestination compares against the same
    // texts the zoom combo shows.
    return DocPropertiesText(text);
}

// The leading integer of a text; 0 when it has none.
int leadingInteger(const QString& text)
{
    // Example: "  42 pages" gives 42, "-3" gives -3 and "abc" gives 0. At most nine digits are
    // taken, so toInt cannot overflow: "1234567890" reads as 123456789.
    static const QRegularExpression number(QStringLiteral("^\\s*(-?[0-9]{1,9})"));
    const QRegularExpressionMatch match = number.match(text);
    return match.hasMatch() ? match.captured(1).toInt() : 0;
}

QLabel* staticText(const char* text)
{
    auto* label = new QLabel(QString::fromUtf8(text));
    // Selectable, so the read-only values can be copied.
    label->setTextInteractionFlags(Qt::TextSelectableByMouse);
    return label;
}

// Shared by ZoomTextToDestination and the initial-view OnInitDialog, which must use the same text
// to write and to recognise fit-visible.
const char* const kFitVisible = "适合可见";

struct SecurityRow
{
    const char* label;
    int key; // -1: none
};
// Each row's key is passed to GetAnalysisText; a row with -1 keeps the text its constructor gave
// it.
const SecurityRow kSecurityRows[10] = {
    {"打印:", 3},     {"修改文档:", 4}, {"文档组合:", 9}, {"内容复制:", 5}, {"复制内容用于辅助工具:", 8},
    {"页面提取:", 5}, {"备注:", 6},     {"填写表单:", 6}, {"签名:", 7},     {"创建模板页面:", -1}};

} // namespace

CDocPropertiesDesc::CDocPropertiesDesc(CPdfLibraryDispatch& pdf, QWidget* parent)
    : QWidget(parent), m_pdf(&pdf)
{
    auto* form = new QFormLayout(this);
    title = new QLineEdit;
    author = new QLineEdit;
    subject = new QLineEdit;
    keywords = new QLineEdit;
    // These placeholder texts stay whenever OnInitDialog finds an empty value.
    created = staticText("Static");
    modified = staticText("Static");
    producer = staticText("Static");
    creator = staticText("Unknown");
    version = staticText("Static");
    pages = staticText("Static");
    fastWebView = staticText("Static");
    form->addRow(trText("标题:"), title);
    form->addRow(trText("作者:"), author);
    form->addRow(trText("主题:"), subject);
    form->addRow(trText("关键字:"), keywords);
    form->addRow(trText("创建时间:"), created);
    form->addRow(trText("修改时间:"), modified);
    form->addRow(trText("制作人:"), producer);
    form->addRow(trText("创建者:"), creator);
    form->addRow(trText("PDF 版本:"), version);
    form->addRow(trText("页数:"), pages);
    form->addRow(trText("快速网页浏览:"), fastWebView);
}

void CDocPropertiesDesc::OnInitDialog()
{
    // A value replaces the placeholder only when it is non-empty; the date fields go through
    // FormatPdfDate.
    auto show = [this](int key, auto* control, bool date) {
        const QString value = m_pdf->GetInformation(key);
        if (!value.isEmpty())
            control->setText(date ? FormatPdfDate(value) : value);
    };
    show(2, title, false);
    show(1, author, false);
    show(3, subject, false);
    show(4, keywords, false);
    show(7, created, true);
    show(8, modified, true);
    show(6, producer, false);
    show(5, creator, false);
    show(0, version, false);
    // A page count of zero leaves the placeholder.
    if (const int count = m_pdf->PageCount())
        pages->setText(QString::number(count));
    // Only a result of exactly 1 counts as yes.
    fastWebView->setText(m_pdf->Linearized() == 1 ? trText("是") : trText("否"));
}

void CDocPropertiesDesc::Save()
{
    // Writes the four editable fields, empty text included, under the same keys OnInitDialog read
    // them from.
    m_pdf->SetInformation(1, author->text());
    m_pdf->SetInformation(2, title->text());
    m_pdf->SetInformation(3, subject->text());
    m_pdf->SetInformation(4, keywords->text());
}

CDocPropertiesSecurity::CDocPropertiesSecurity(CPdfLibraryDispatch& pdf, QWidget* parent)
    : QWidget(parent), m_pdf(&pdf)
{
    auto* outer = new QVBoxLayout(this);
    auto* group = new QGroupBox(trText("文件限制摘要"));
    auto* form = new QFormLayout(group);
    for (int i = 0; i < 10; ++i) {
        // Every row starts as allowed; OnInitDialog overwrites only the rows that have a key.
        security[i] = new QLabel(trText("允许"));
        form->addRow(trText(kSecurityRows[i].label), security[i]);
    }
    outer->addWidget(group);
    outer->addStretch();
}

void CDocPropertiesSecurity::OnInitDialog()
{
    // Analyses the document's own file by name; the returned value is then passed to every
    // GetAnalysisText call.
    const int analysis = m_pdf->AnalyseFile(m_pdf->GetDocumentFileName(), QString());
    m_pdf->LastErrorCode();
    for (int i = 0; i < 10; ++i) {
        if (kSecurityRows[i].key >= 0)
            security[i]->setText(GetAnalysisText(*m_pdf, analysis, kSecurityRows[i].key));
    }
}

CDocPropertiesFonts::CDocPropertiesFonts(CPdfLibraryDispatch& pdf, QWidget* parent)
    : QWidget(parent), m_pdf(&pdf)
{
    auto* outer = new QVBoxLayout(this);
    auto* group = new QGroupBox(trText("本文档中使用的字体"));
    auto* inner = new QVBoxLayout(group);
    fonts = new QTreeWidget;
    fonts->setColumnCount(1);
    fonts->setHeaderLabels({QStringLiteral("Fonts")});
    fonts->header()->resizeSection(0, 300);
    inner->addWidget(fonts);
    outer->addWidget(group);
}

void CDocPropertiesFonts::OnInitDialog()
{
    static const char* const types[] = {"Standard",  "TrueType", "Embedded TrueType", "Packaged", "Type1",
                                        "Subsetted", "Type3"};
    m_pdf->FindFonts();
    const int count = m_pdf->FontCount();
    // Font indices run from 1 to FontCount. Each font is selected by its id before its name,
    // family and type are read.
    for (int i = 1; i <= count; ++i) {
        m_pdf->SelectFont(m_pdf->GetFontID(i));
        auto* row = new QTreeWidgetItem(fonts, {m_pdf->FontName()});
        const QString family = m_pdf->FontFamily();
        if (!family.isEmpty())
            new QTreeWidgetItem(row, {QStringLiteral("Family: ") + family});
        const int type = m_pdf->FontType();
        // Types 2 to 8 index the table from its start, so type 2 gives "Standard" and type 8 gives
        // "Type3"; any other type shows Unknown.
        const QString typeText =
            type >= 2 && type <= 8 ? QString::fromLatin1(types[type - 2]) : QStringLiteral("Unknown");
        new QTreeWidgetItem(row, {QStringLiteral("Type: ") + typeText});
    }
    // Expanded so that the family and type lines show without extra clicks.
    fonts->expandAll();
}

CDocPropertiesInitView::CDocPropertiesInitView(CPdfLibraryDispatch& pdf, DocPropertiesWarn warn,
                                               QWidget* parent)
    : QWidget(parent), m_pdf(&pdf), m_warn(std::move(warn))
{
    auto* outer = new QVBoxLayout(this);
    auto* layoutGroup = new QGroupBox(trText("布局与缩放"));
    auto* form = new QFormLayout(layoutGroup);
    navigation = new QComboBox;
    // Five items, indices 0 to 4, which is the range that ModeOfNavigationIndex accepts.
    for (const char* item :
         {"仅限页面", "书签面板和页面", "页面面板和页面", "内容组面板和页面", "附件面板和页面"})
        navigation->addItem(trText(item));
    layout = new QComboBox;
    for (const char* item : {"单页", "单页连续", "对开", "连续对开"})
        layout->addItem(trText(item));
    zoom = new QComboBox;
    zoom->setEditable(true);
    // Editable so a percentage can be typed; NoInsert keeps typed text out of the item list.
    zoom->setInsertPolicy(QComboBox::NoInsert);
    for (const char* item : {"默认", "适合页面", "适合宽度", "适合高度", "25%", "50%", "75%", "100%", "200%",
                             "400%", "800%", "1600%", "3200%", "6400%"})
        zoom->addItem(trText(item));
    openPage = new QLineEdit;
    openPage->setValidator(new QIntValidator(0, 1'000'000, openPage));
    pageTotal = new QLabel(trText("页"));
    auto* pageRow = new QHBoxLayout;
    pageRow->addWidget(openPage);
    pageRow->addWidget(pageTotal);
    form->addRow(trText("导航选项卡:"), navigation);
    form->addRow(trText("页面布局:"), layout);
    form->addRow(trText("缩放:"), zoom);
    form->addRow(trText("打开页面:"), pageRow);
    outer->addWidget(layoutGroup);

    auto* prefGroup = new QGroupBox(trText("查看器首选项"));
    auto* prefs = new QVBoxLayout(prefGroup);
    const char* const checks[6] = {"隐藏工具栏",   "隐藏菜单栏", "隐藏窗口控件", "将窗口大小调整为初始页面",
                                   "屏幕居中显示", "全屏打开"};
    for (int i = 0; i < 6; ++i) {
        preferences[i] = new QCheckBox(trText(checks[i]));
        prefs->addWidget(preferences[i]);
    }
    display = new QComboBox;
    display->addItem(trText("文件名称"));
    display->addItem(trText("文档标题"));
    auto* displayRow = new QFormLayout;
    displayRow->addRow(trText("显示:"), display);
    prefs->addLayout(displayRow);
    outer->addWidget(prefGroup);
    outer->addStretch();
}

int CDocPropertiesInitView::NavigationIndexOfMode(int mode)
{
    // Mode 3 has no item, because OnInitDialog treats it as full screen. Modes 4 and 5 move down
    // one slot, so 4 gives index 3 and 5 gives index 4; anything outside 0 to 5 gives 0.
    if (mode < 0 || mode > 5 || mode == 3)
        return 0;
    return mode >= 4 ? mode - 1 : mode;
}

int CDocPropertiesInitView::ModeOfNavigationIndex(int index)
{
    if (index < 0 || index > 4)
        return 0;
    // The inverse mapping: index 3 gives mode 4 and index 4 gives mode 5, so mode 3 is never
    // produced here, and any index out of range gives 0.
    return index >= 3 ? index + 1 : index;
}

void CDocPropertiesInitView::ZoomTextToDestination(const QString& text, int& type, int& zoom)
{
    // Percent signs are removed and the text is lower-cased and trimmed, so " 150% " becomes
    // "150".
    const QString t = QString(text).remove(QLatin1Char('%')).toLower().trimmed();
    zoom = 0;
    if (t == trText("适合页面"))
        type = 2;
    else if (t == trText("适合宽度") || t == trText("默认"))
        type = 3;
    else if (t == trText("适合高度"))
        type = 4;
    else if (t == trText(kFitVisible))
        type = 5;
    else {
        // Anything else is read as a percentage: "150%" gives type 1 with zoom 150, while "0",
        // "abc" or "8000" fall back to 100.
        type = 1;
        zoom = leadingInteger(t);
        if (zoom <= 0 || zoom > 6400)
            zoom = 100;
    }
}

void CDocPropertiesInitView::OnInitDialog()
{
    const int mode = m_pdf->GetPageMode();
    // Full screen is stored as page mode 3, which hides the navigation choice. The navigation is
    // therefore read from viewer preference 7, clamped to the five items, and the full-screen box
    // is ticked.
    if (mode == 3) {
        navigation->setCurrentIndex(std::clamp(m_pdf->GetViewerPreferences(7), 0, 4));
        preferences[5]->setChecked(true);
    } else {
        navigation->setCurrentIndex(NavigationIndexOfMode(mode));
    }
    // The layout is clamped to the combo's items.
    layout->setCurrentIndex(std::clamp(m_pdf->GetPageLayout(), 0, layout->count() - 1));
    if (const int count = m_pdf->PageCount())
        pageTotal->setText(QStringLiteral("/ %1").arg(count));
    int page = 1;
    const int destination = m_pdf->GetOpenActionDestination();
    if (destination) {
        const int type = m_pdf->GetDestType(destination);
        // Types without an item of their own: fit visible shows as such, the rest as their fit.
        switch (type) {
        case 5:
            zoom->setCurrentIndex(-1);
            zoom->setEditText(trText(kFitVisible));
            break;
        case 6:
            zoom->setCurrentIndex(2);
            break;
        case 7:
            zoom->setCurrentIndex(3);
            break;
        case 8:
            zoom->setCurrentIndex(1);
            break;
        default:
            // Types 1 to 4 map to items 0 to 3; for example, type 3 shows fit width at index 2.
            // Other types are clamped into that range.
            zoom->setCurrentIndex(std::clamp(type - 1, 0, 3));
            break;
        }
        const double z = m_pdf->GetDestValue(destination, 5);
        // Whatever the destination's type: a fit destination that carries a zoom shows it too.
        if (int(z) != 0)
            zoom->setEditText(QStringLiteral("%1%").arg(int(z)));
        page = m_pdf->GetDestPage(destination);
    } else {
        // With no open action, the zoom shows Default and the page stays at 1.
        zoom->setCurrentIndex(0);
    }
    openPage->setText(QString::number(page));
    // Preferences 1 to 5 feed the first five boxes; the sixth box (full screen) is handled through
    // the page mode.
    for (int key = 1; key <= 5; ++key)
        preferences[key - 1]->setChecked(m_pdf->GetViewerPreferences(key) == 1);
    display->setCurrentIndex(m_pdf->GetViewerPreferences(6) == 1 ? 1 : 0);
}

bool CDocPropertiesInitView::Save()
{
    QApplication::setOverrideCursor(Qt::WaitCursor);
    // The navigation mode is set and also kept in preference 7 before full screen overwrites the
    // page mode with 3, so OnInitDialog can still restore the navigation choice.
    const int mode = ModeOfNavigationIndex(navigation->currentIndex());
    m_pdf->SetPageMode(mode);
    m_pdf->SetViewerPreferences(7, mode);
    if (preferences[5]->isChecked())
        m_pdf->SetPageMode(3);
    m_pdf->SetPageLayout(layout->currentIndex());
    int type = 1;
    int zoomValue = 100;
    ZoomTextToDestination(zoom->currentText(), type, zoomValue);
    bool ok = true;
    // Only this call decides the result; the remaining settings are still written when it fails.
    if (m_pdf->SetOpenActionDestinationFull(leadingInteger(openPage->text()), zoomValue, type,
                                            m_pdf->GetDestValue(0, 1), m_pdf->GetDestValue(0, 2),
                                            m_pdf->GetDestValue(0, 3), m_pdf->GetDestValue(0, 4)) == 0) {
        ok = false;
    }
    for (int key = 1; key <= 5; ++key)
        m_pdf->SetViewerPreferences(key, preferences[key - 1]->isChecked() ? 1 : 0);
    m_pdf->SetViewerPreferences(6, display->currentIndex());
    // The cursor is restored before the warning, so the message does not appear under a wait
    // cursor.
    QApplication::restoreOverrideCursor();
    if (!ok)
        m_warn(trText("无法设置值"));
    return ok;
}

CDocPropertiesCustom::CDocPropertiesCustom(CPdfLibraryDispatch& pdf, DocPropertiesWarn warn, QWidget* parent)
    : QWidget(parent), m_pdf(&pdf), m_warn(std::move(warn))
{
    auto* outer = new QVBoxLayout(this);
    auto* group = new QGroupBox(trText("自定义属性"));
    auto* inner = new QVBoxLayout(group);
    auto* form = new QFormLayout;
    customName = new QLineEdit;
    customValue = new QLineEdit;
    form->addRow(trText("名称:"), customName);
    form->addRow(trText("值:"), customValue);
    inner->addLayout(form);
    auto* buttons = new QHBoxLayout;
    customAdd = new QPushButton(trText("添加"));
    customDelete = new QPushButton(trText("删除"));
    // Nothing is added to a file that did not load.
    customAdd->setEnabled(false);
    customDelete->setEnabled(false);
    buttons->addStretch();
    buttons->addWidget(customAdd);
    buttons->addWidget(customDelete);
    inner->addLayout(buttons);
    custom = new QTreeWidget;
    custom->setRootIsDecorated(false);
    custom->setHeaderLabels({trText("名称"), trText("值")});
    custom->header()->resizeSection(0, 200);
    custom->header()->resizeSection(1, 300);
    custom->setSelectionBehavior(QAbstractItemView::SelectRows);
    inner->addWidget(custom);
    outer->addWidget(group);
    connect(customAdd, &QPushButton::clicked, this, &CDocPropertiesCustom::OnCustomAdd);
    connect(customDelete, &QPushButton::clicked, this, &CDocPropertiesCustom::OnCustomDelete);
    connect(custom, &QTreeWidget::itemSelectionChanged, this,
            [this] { customDelete->setEnabled(!custom->selectedItems().isEmpty()); });
}

void CDocPropertiesCustom::OnInitDialog()
{
    customAdd->setEnabled(true);
    LoadCustomList();
}

void CDocPropertiesCustom::LoadCustomList()
{
    // The list is rebuilt each time. Clearing drops the selection, so the delete button is
    // disabled again below.
    custom->clear();
    const QString keys = m_pdf->GetCustomKeys();
    // Keys are read as the texts between successive pairs of double quotes, so "A" "B" gives A
    // then B. An unmatched final quote ends the loop.
    int from = keys.indexOf(QLatin1Char('"'));
    while (from >= 0) {
        const int to = keys.indexOf(QLatin1Char('"'), from + 1);
        if (to < 0)
            break;
        const QString key = keys.mid(from + 1, to - from - 1);
        new QTreeWidgetItem(custom, {key, m_pdf->GetCustomInformation(key)});
        from = keys.indexOf(QLatin1Char('"'), to + 1);
    }
    customDelete->setEnabled(!custom->selectedItems().isEmpty());
}

void CDocPropertiesCustom::OnCustomAdd()
{
    if (customName->text().isEmpty()) {
        m_warn(trText("属性名不能为空"));
        customName->setFocus();
        return;
    }
    // An empty value would delete the key instead of adding it.
    if (customValue->text().isEmpty()) {
        m_warn(trText("属性值不能为空"));
        customValue->setFocus();
        return;
    }
    // The list is reloaded from the document, so it shows what is actually stored.
    m_pdf->SetCustomInformation(customName->text(), customValue->text());
    customName->clear();
    customValue->clear();
    LoadCustomList();
}

void CDocPropertiesCustom::OnCustomDelete()
{
    const QList<QTreeWidgetItem*> selected = custom->selectedItems();
    if (selected.isEmpty())
        return;
    // Deleting writes an empty value under the selected row's name. Any result other than 1 is
    // treated as failure and leaves the list unchanged.
    if (m_pdf->SetCustomInformation(selected.first()->text(0), QString()) != 1) {
        m_warn(trText("删除自定义键时出错"));
        return;
    }
    LoadCustomList();
}

/*
 * Builds the six option pages and moves their values between controls and stored settings. Each
 * constructor lays out titled groups with pageGroup, closes them with finishPage, and loads every
 * control at once; optionBox tags a check box with its option name, which storeBox reads back when
 * SaveOptions runs. Most values go through OptionValues; the PDF page also writes the print
 * service's profile through CRegistry, and the general and interface pages act through
 * OptionsHooks. Apart from a printer profile that cannot be created, a failed write does not stop
 * the other writes; it only turns the result false.
 */
#include "options/OptionsPages.h"

#include "options/OptionValues.h"
#include "options/Registry.h"
#include "options/RunAtStartup.h"

#include "store/files/FileCountLimit.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDateTime>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QStandardItemModel>
#include <QVBoxLayout>

namespace {

// Names of the dynamic properties set on each bound check box; storeBox reads the option name back
// from the first.
const char* const kOptionName = "optionName";
const char* const kOptionDefault = "optionDefault";

// Uses the page's own vertical layout, creating one with no margins on the first call; each call
// appends one titled group and returns that group's inner layout for its controls.
QVBoxLayout* pageGroup(QWidget* page, const QString& title)
{
    auto* outer = qobject_cast<QVBoxLayout*>(page->layout());
    if (!outer) {
        outer = new QVBoxLayout(page);
        outer->setContentsMargins(0, 0, 0, 0);
    }
    auto* group = new QGroupBox(title, page);
    auto* layout = new QVBoxLayout(group);
    outer->addWidget(group);
    return layout;
}

// The cast assumes pageGroup has already given the page its vertical layout; the stretch keeps the
// groups at the top of the page.
void finishPage(QWidget* page)
{
    static_cast<QVBoxLayout*>(page->layout())->addStretch(1);
}

// A check box bound to an option of section "Options", loaded at once.
QCheckBox* optionBox(QVBoxLayout* layout, const QString& caption, const char* name, int fallback,
                     const char* objectName)
{
    auto* box = new QCheckBox(caption);
    box->setObjectName(QLatin1String(objectName));
    box->setProperty(kOptionName, QLatin1String(name));
    box->setProperty(kOptionDefault, fallback);
    // A stored value of zero leaves the box unchecked and any other value checks it; with nothing
    // stored the fallback decides.
    box->setChecked(OptionValues::readInt(QLatin1String(name), fallback) != 0);
    layout->addWidget(box);
    return box;
}

bool storeBox(const QCheckBox* box)
{
    return OptionValues::write(box->property(kOptionName).toString(), box->isChecked() ? 1 : 0);
}

bool storeBoxes(const QList<QCheckBox*>& boxes)
{
    bool ok = true;
    // The store comes before "&& ok", so a box is still written after an earlier one failed; the
    // other order would skip every box after a failure.
    for (const QCheckBox* box : boxes)
        ok = storeBox(box) && ok;
    return ok;
}

} // namespace

COptionsGeneralDlg::COptionsGeneralDlg(const OptionsHooks& hooks, QWidget* parent)
    : OptionsPage(parent), m_hooks(hooks)
{
    QVBoxLayout* general = pageGroup(this, tr("通用"));
    runAtStartup = new QCheckBox(tr("启动时加载"));
    runAtStartup->setObjectName(QStringLiteral("check1132"));
    // Not bound to an option: the box shows whether the autostart entry exists and runs a program.
    runAtStartup->setChecked(IsRunAtStartup());
    general->addWidget(runAtStartup);
    showTrayIcon = optionBox(general, tr("运行时显示在系统托盘中"), "ShowIconInSystemTray", 0, "check1133");
    minimizeToTray = optionBox(general, tr("最小化窗口到系统托盘"), "MinimizeToSystemTray", 0, "check1134");
    QVBoxLayout* removing = pageGroup(this, tr("移除文件选项"));
    ignoreTmp = optionBox(removing, tr("忽略临时文件"), "IgnoreTmpFiles", 1, "check1204");
    ignoreWin = optionBox(removing, tr("忽略系统文件"), "IgnoreWinFiles", 1, "check1205");
    ignoreLnk = optionBox(removing, tr("忽略文件快捷方式"), "IgnoreLnkFiles", 1, "check1272");
    ignoreNoExt = optionBox(removing, tr("忽略没有文件扩展名的文件"), "IgnoreNoExtFiles", 1, "check1070");
    ignoreSvn = optionBox(removing, tr("忽略SVN"), "IgnoreSVNFiles", 1, "check1277");
    finishPage(this);

    // Minimizing to the tray only makes sense with a tray icon, so the box follows the tray box
    // now and on every user click.
    minimizeToTray->setEnabled(showTrayIcon->isChecked());
    connect(showTrayIcon, &QCheckBox::clicked, this,
            [this] { minimizeToTray->setEnabled(showTrayIcon->isChecked()); });
}

bool COptionsGeneralDlg::SaveOptions()
{
    // The autostart entry is written or removed first; its result starts the running total.
    bool ok = runAtStartup->isChecked() ? AddRunAtStartup(m_hooks.programPath) : RemoveRunAtStartup();
    ok = storeBox(showTrayIcon) && ok;
    // Runs whether or not the tray option was stored, so the program can update the icon right
    // after the write.
    if (m_hooks.trayIconChanged)
        m_hooks.trayIconChanged();
    ok = storeBoxes({minimizeToTray, ignoreTmp, ignoreWin, ignoreLnk, ignoreNoExt, ignoreSvn}) && ok;
    return ok;
}

COptionsCheckForUpdatesDlg::COptionsCheckForUpdatesDlg(QWidget* parent)
    : OptionsPage(parent), m_now([] { return QDateTime::currentSecsSinceEpoch(); })
{
    QVBoxLayout* group = pageGroup(this, tr("检查更新"));
    check = new QCheckBox(tr("检查更新（需要互联网连接）"));
    check->setObjectName(QStringLiteral("check1141"));
    group->addWidget(check);
    auto* row = new QHBoxLayout;
    row->addWidget(new QLabel(tr("检查每个:")));
    every = new QComboBox;
    every->setObjectName(QStringLiteral("combo1142"));
    every->addItems({tr("Every day"), tr("Every week")});
    row->addWidget(every, 1);
    group->addLayout(row);
    finishPage(this);

    // Stored -1 means off, 0 daily and 1 weekly; nothing stored gives 0, shown as checked and
    // "Every day".
    const int stored = OptionValues::readInt(QStringLiteral("CheckForUpdates"), 0);
    check->setChecked(stored != -1);
    // An index outside the two entries, such as 5, falls back to the first entry.
    every->setCurrentIndex(stored >= 0 && stored < every->count() ? stored : 0);
    every->setEnabled(check->isChecked());
    connect(check, &QCheckBox::clicked, this, [this] { every->setEnabled(check->isChecked()); });
}

bool COptionsCheckForUpdatesDlg::SaveOptions()
{
    // Nothing stored counts as weekly here: the first confirm of the shown "Every day" schedules
    // the next check a day from now.
    const int old = OptionValues::readInt(QStringLiteral("CheckForUpdates"), 1);
    // Example: nothing stored and the shown "Every day" kept: old is 1 and now is 0, so they
    // differ and the next check is set to m_now() + 86400 seconds.
    const int now = check->isChecked() ? every->currentIndex() : -1;
    bool ok = OptionValues::write(QStringLiteral("CheckForUpdates"), now);
    // An unchanged schedule keeps its pending next-check time, and switching off (-1) leaves that
    // time as it was.
    if (now != old && now != -1)
        ok = OptionValues::write(QStringLiteral("NextCheckForUpdates"),
                                 m_now() + (now == 0 ? 86400 : 604800)) &&
             ok;
    return ok;
}

COptionsInterfaceDlg::COptionsInterfaceDlg(const OptionsHooks& hooks, QWidget* parent)
    : OptionsPage(parent), m_hooks(hooks)
{
    QVBoxLayout* group = pageGroup(this, tr("界面"));
    auto* row = new QHBoxLayout;
    row->addWidget(new QLabel(tr("配色方案:")));
    scheme = new QComboBox;
    scheme->setObjectName(QStringLiteral("combo1109"));
    // Each item carries its look number as data, which SaveOptions passes on unchanged.
    scheme->addItem(tr("Blue"), 32831);
    scheme->addItem(tr("Black"), 32832);
    scheme->addItem(tr("Silver"), 32833);
    row->addWidget(scheme, 1);
    group->addLayout(row);
    finishPage(this);

    const int look =
        m_hooks.applicationLook
            ? m_hooks.applicationLook()
            : CRegistry::GetProfileInt(QStringLiteral("Settings"), QStringLiteral("ApplicationLook"), 32833);
    // Only the look numbers of Black and Silver are matched; any other value, stored or from the
    // hook, selects Blue.
    scheme->setCurrentIndex(look == 32832 ? 1 : look == 32833 ? 2 : 0);
}

bool COptionsInterfaceDlg::SaveOptions()
{
    // The look reaches the profile when the program ends.
    if (m_hooks.setApplicationLook)
        m_hooks.setApplicationLook(scheme->currentData().toInt());
    // Nothing is written here, so without a setApplicationLook hook the choice is dropped and the
    // page still reports success.
    return true;
}

COptionsUnsortedFilterDlg::COptionsUnsortedFilterDlg(QWidget* parent) : OptionsPage(parent)
{
    QVBoxLayout* group = pageGroup(this, tr("属性"));
    auto* text = new QLabel(tr("如果文件缺少下面选定的属性，它将显示在属性不完整分类中。"));
    text->setWordWrap(true);
    group->addWidget(text);
    // The order of this list is the order stored by SaveOptions and the one given in the header.
    boxes = {optionBox(group, tr("标题"), "UFTitle", 1, "check1184"),
             optionBox(group, tr("作者"), "UFAuthor", 1, "check1183"),
             optionBox(group, tr("主题"), "UFSubject", 0, "check1185"),
             optionBox(group, tr("标签"), "UFTags", 1, "check1186"),
             optionBox(group, tr("类别"), "UFCategories", 0, "check1070"),
             optionBox(group, tr("分类"), "UFCollections", 0, "check1071")};
    finishPage(this);
}

bool COptionsUnsortedFilterDlg::SaveOptions()
{
    return storeBoxes(boxes);
}

COptionsPropertiesDlg::COptionsPropertiesDlg(QWidget* parent) : OptionsPage(parent)
{
    QVBoxLayout* group = pageGroup(this, tr("导入"));
    boxes = {optionBox(group, tr("根据文件名自动生成标题"), "AutoGenerateTitle", 0, "check1252"),
             optionBox(group, tr("根据文件夹层次结构自动生成标签"), "AutoGenerateTags", 0, "check1253"),
             optionBox(group, tr("根据 Windows 用户名自动生成作者"), "AutoGenerateAuthor", 0, "check1254"),
             optionBox(group, tr("根据包含文件夹自动生成主题"), "AutoGenerateSubject", 0, "check1255"),
             optionBox(group, tr("不要覆盖现有值"), "AutoGenerateDontOverwrite", 1, "check1256")};
    auto* row = new QHBoxLayout;
    row->addWidget(new QLabel(tr("最大文件数:")));
    // The field starts from the current limit as OptionValues reports it.
    maximumFiles = new QLineEdit(QString::number(OptionValues::maximumFiles()));
    maximumFiles->setObjectName(QStringLiteral("edit1413"));
    row->addWidget(maximumFiles, 1);
    group->addLayout(row);
    finishPage(this);
}

bool COptionsPropertiesDlg::SaveOptions()
{
    bool ok = storeBoxes(boxes);
    // A limit of zero or below would let no file through: it means the default.
    int limit = OptionValues::leadingNumber(maximumFiles->text());
    // Example: the text "0" or "-3" stores kDefaultFileCountLimit instead.
    if (limit <= 0)
        limit = kDefaultFileCountLimit;
    // The gathering reads the option at each run, so the limit holds at once.
    return OptionValues::write(kMaximumFilesOption, limit) && ok;
}

COptionsPDFDlg::COptionsPDFDlg(const OptionsHooks& hooks, QWidget* parent)
    : OptionsPage(parent), m_hooks(hooks)
{
    QVBoxLayout* making = pageGroup(this, tr("制作 PDF"));
    auto* row = new QHBoxLayout;
    row->addWidget(new QLabel(tr("设置 图形:")));
    graphics = new QComboBox;
    graphics->setObjectName(QStringLiteral("combo1260"));
    graphics->addItems({QStringLiteral("Compression"), QStringLiteral("Downsample"),
                        QStringLiteral("Greyscale"), QStringLiteral("Monochrome"), QStringLiteral("None")});
    row->addWidget(graphics, 1);
    making->addLayout(row);
    analyzeUrl = new QCheckBox(tr("自动检测超链接"));
    analyzeUrl->setObjectName(QStringLiteral("check1255"));
    making->addWidget(analyzeUrl);
    bookmarks = new QCheckBox(tr("自动检测书签"));
    bookmarks->setObjectName(QStringLiteral("check1256"));
    bookmarks->hide();
    making->addWidget(bookmarks);
    fontSubset = new QCheckBox(tr("只嵌入字体的子集"));
    fontSubset->setObjectName(QStringLiteral("check1257"));
    making->addWidget(fontSubset);
    // What LibreOffice's PDF export cannot do is grey, and says why; the values are kept all the same.
    const QString cannot = tr("转换使用 LibreOffice 的 PDF 导出，它不能做到这一点，此项不起作用。");
    // The combo's items can only be greyed out when its model is a QStandardItemModel; with
    // another model every choice stays enabled.
    if (auto* items = qobject_cast<QStandardItemModel*>(graphics->model())) {
        for (int i = 0; i < items->rowCount(); ++i) {
            // The item index matches the value stored as "Graphics Configuration", so each choice
            // is asked about by its index.
            const bool acts = PrintProfile::GraphicsChoiceActs(i);
            items->item(i)->setEnabled(acts);
            if (!acts)
                items->item(i)->setToolTip(cannot);
        }
    }
    analyzeUrl->setEnabled(PrintProfile::kAnalyzeUrlActs);
    fontSubset->setEnabled(PrintProfile::kFontSubsetChoiceActs);
    for (QCheckBox* box : {analyzeUrl, fontSubset}) {
        if (!box->isEnabled())
            box->setToolTip(cannot);
    }
    making->addWidget(new QLabel(tr("PDF 输出文件夹")));
    auto* folderRow = new QHBoxLayout;
    outputFolder = new QLineEdit;
    outputFolder->setObjectName(QStringLiteral("edit1278"));
    folderRow->addWidget(outputFolder, 1);
    auto* browse = new QPushButton(QStringLiteral("..."));
    folderRow->addWidget(browse);
    making->addLayout(folderRow);
    QVBoxLayout* viewing = pageGroup(this, tr("查看 PDF"));
    displayInfoTab =
        optionBox(viewing, tr("在文件属性对话框中显示 PDF 信息选项卡"), "PDFDisplayInfoTab", 1, "check1258");
    renderWithComponent =
        optionBox(viewing, tr("使用 Vantor PDF 库进行渲染"), "PDFRenderWithVantorPDF", 1, "check1259");
    finishPage(this);

    QString folder = OptionValues::readText(QStringLiteral("PDFOutputFolder"));
    // With no PDF folder stored, the repository folder is shown instead.
    if (folder.isEmpty())
        folder = OptionValues::readText(QStringLiteral("RepositoryFolder"));
    // A trailing slash is dropped, except when the folder is "/" alone, which stays as it is.
    if (folder.size() > 1 && folder.endsWith(QLatin1Char('/')))
        folder.chop(1);
    outputFolder->setText(folder);

    // Opened read-only with Open rather than CreateKey, so an absent printer profile creates
    // nothing and the controls keep their defaults.
    CRegistry profile(false, true);
    if (profile.Open(OptionValues::kPrinterProfileKey)) {
        QString value;
        if (profile.Read(QStringLiteral("Graphics Configuration"), value)) {
            bool isNumber = false;
            const int index = value.toInt(&isNumber);
            // Only 0 to 4, the indexes of the five items, are taken; other text or numbers leave
            // the first item selected.
            if (isNumber && index >= 0 && index <= 4)
                graphics->setCurrentIndex(index);
        }
        if (profile.Read(QStringLiteral("AnalyzeUrl"), value))
            analyzeUrl->setChecked(value != QLatin1String("0"));
        if (profile.Read(QStringLiteral("Embed Font Subset"), value))
            fontSubset->setChecked(value != QLatin1String("0"));
    }

    connect(browse, &QPushButton::clicked, this, [this] {
        // Without a chooser hook the button does nothing; an empty answer keeps the typed folder.
        if (!m_hooks.chooseFolder)
            return;
        const QString chosen = m_hooks.chooseFolder(outputFolder->text());
        if (!chosen.isEmpty())
            outputFolder->setText(chosen);
    });
}

bool COptionsPDFDlg::SaveOptions()
{
    // The folder is stored as typed, so a trailing slash removed on loading is kept if the user
    // enters one.
    bool ok = OptionValues::write(QStringLiteral("PDFOutputFolder"), outputFolder->text());
    ok = storeBoxes({displayInfoTab, renderWithComponent}) && ok;
    CRegistry profile;
    // Returns at once without the printer values; the folder and the two viewing options are
    // already stored by then.
    if (!profile.CreateKey(OptionValues::kPrinterProfileKey))
        return false;
    const auto one = QStringLiteral("1");
    ok = profile.Write(QStringLiteral("Graphics Configuration"), QString::number(graphics->currentIndex())) &&
         ok;
    if (analyzeUrl->isChecked()) {
        // Turning link detection on also sets UseLinkColor and BorderType to "1"; turning it off
        // writes only AnalyzeUrl, leaving those two as they were.
        for (const char* name : {"AnalyzeUrl", "UseLinkColor", "BorderType"})
            ok = profile.Write(QLatin1String(name), one) && ok;
    } else {
        ok = profile.Write(QStringLiteral("AnalyzeUrl"), QStringLiteral("0")) && ok;
    }
    ok = profile.Write(QStringLiteral("Embed Font Subset"),
                       fontSubset->isChecked() ? one : QStringLiteral("0")) &&
         ok;
    // Written as "1" on every save, whatever the page shows.
    ok = profile.Write(QStringLiteral("Embed All Fonts"), one) && ok;
    return ok;
}

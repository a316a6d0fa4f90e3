#pragma once

#include <QWidget>

#include <functional>

class IUserInteraction;
class QCheckBox;
class QComboBox;
class QLineEdit;

// What the option pages need of the program around them; every part may be left empty.
struct OptionsHooks
{
    // The main frame's look (32831 to 32834) and how to apply another.
    std::function<int()> applicationLook;
    std::function<void(int look)> setApplicationLook;
    // After "ShowIconInSystemTray" was stored.
    std::function<void()> trayIconChanged;
    // The folder chooser of the PDF page; an empty answer keeps the field.
    std::function<QString(const QString& current)> chooseFolder;
    // The program file the autostart entry runs; this program's own when empty.
    QString programPath;
    // Where the dialog tells of a value it could not store; nowhere when null.
    IUserInteraction* user = nullptr;
};

// One page of the options dialog: loads its controls when built, stores them in SaveOptions,
// which is false when something could not be stored.
class OptionsPage : public QWidget
{
    Q_OBJECT

public:
    using QWidget::QWidget;
    virtual bool SaveOptions() = 0;
    // The message shown when SaveOptions fails.
    virtual QString saveError() const = 0;
};

class COptionsGeneralDlg : public OptionsPage
{
    Q_OBJECT

public:
    explicit COptionsGeneralDlg(const OptionsHooks& hooks, QWidget* parent = nullptr);
    bool SaveOptions() override;
    QString saveError() const override { return tr("“常规”面板验证期间出错"); }

    QCheckBox* runAtStartup = nullptr;   // 1132
    QCheckBox* showTrayIcon = nullptr;   // 1133
    QCheckBox* minimizeToTray = nullptr; // 1134
    QCheckBox* ignoreTmp = nullptr;      // 1204
    QCheckBox* ignoreWin = nullptr;      // 1205
    QCheckBox* ignoreLnk = nullptr;      // 1272
    QCheckBox* ignoreNoExt = nullptr;    // 1070
    QCheckBox* ignoreSvn = nullptr;      // 1277

private:
    OptionsHooks m_hooks;
};

class COptionsCheckForUpdatesDlg : public OptionsPage
{
    Q_OBJECT

public:
    explicit COptionsCheckForUpdatesDlg(QWidget* parent = nullptr);
    bool SaveOptions() override;
    QString saveError() const override { return tr("“检查更新”面板验证期间出错"); }
    // The clock of SaveOptions (tests set it).
    void setNow(std::function<qint64()> now) { m_now = std::move(now); }

    QCheckBox* check = nullptr; // 1141
    QComboBox* every = nullptr; // 1142

private:
    std::function<qint64()> m_now;
};

class COptionsInterfaceDlg : public OptionsPage
{
    Q_OBJECT

public:
    explicit COptionsInterfaceDlg(const OptionsHooks& hooks, QWidget* parent = nullptr);
    bool SaveOptions() override;
    QString saveError() const override { return tr("界面”面板验证过程中出现错误"); }

    QComboBox* scheme = nullptr; // 1109

private:
    OptionsHooks m_hooks;
};

class COptionsUnsortedFilterDlg : public OptionsPage
{
    Q_OBJECT

public:
    explicit COptionsUnsortedFilterDlg(QWidget* parent = nullptr);
    bool SaveOptions() override;
    QString saveError() const override { return tr("“必需属性”面板验证期间出错"); }

    QList<QCheckBox*> boxes; // title, author, subject, tags, categories, collections
};

class COptionsPropertiesDlg : public OptionsPage
{
    Q_OBJECT

public:
    explicit COptionsPropertiesDlg(QWidget* parent = nullptr);
    bool SaveOptions() override;
    QString saveError() const override { return tr("“属性”面板验证过程中出现错误n"); }

    QList<QCheckBox*> boxes;           // title, tags, author, subject, do not overwrite
    QLineEdit* maximumFiles = nullptr; // 1413
};

class COptionsPDFDlg : public OptionsPage
{
    Q_OBJECT

public:
    explicit COptionsPDFDlg(const OptionsHooks& hooks, QWidget* parent = nullptr);
    bool SaveOptions() override;
    QString saveError() const override { return tr("“PDF 属性”面板验证期间出错"); }

    QComboBox* graphics = nullptr;            // 1260
    QCheckBox* analyzeUrl = nullptr;          // 1255
    QCheckBox* bookmarks = nullptr;           // 1256, hidden
    QCheckBox* fontSubset = nullptr;          // 1257
    QLineEdit* outputFolder = nullptr;        // 1278
    QCheckBox* displayInfoTab = nullptr;      // 1258
    QCheckBox* renderWithComponent = nullptr; // 1259

private:
    OptionsHooks m_hooks;
};

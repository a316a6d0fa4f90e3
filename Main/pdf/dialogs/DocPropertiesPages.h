#pragma once

#include <QCoreApplication>
#include <QString>
#include <QWidget>

#include <functional>

class CPdfLibraryDispatch;
class QCheckBox;
class QComboBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QTreeWidget;

// The five pages of "文档属性", each over the dialog's own component instance. OnInitDialog
// fills a page from the loaded file; the pages that write keep their Save.

// The dialog's texts, under the one translation context of the dialog and its pages.
inline QString DocPropertiesText(const char* text)
{
    return QCoreApplication::translate("CDocumentPropertiesDlg", text);
}

// Where a page's warnings go.
using DocPropertiesWarn = std::function<void(const QString&)>;

// "描述": the information texts; title, author, subject and keywords are written back.
class CDocPropertiesDesc : public QWidget
{
public:
    explicit CDocPropertiesDesc(CPdfLibraryDispatch& pdf, QWidget* parent = nullptr);
    void OnInitDialog();
    void Save();

    QLineEdit *title = nullptr, *author = nullptr, *subject = nullptr, *keywords = nullptr;
    QLabel *created = nullptr, *modified = nullptr, *producer = nullptr, *creator = nullptr,
           *version = nullptr, *pages = nullptr, *fastWebView = nullptr;

private:
    CPdfLibraryDispatch* m_pdf;
};

// "安全": the file's restrictions summary, display-only.
class CDocPropertiesSecurity : public QWidget
{
public:
    explicit CDocPropertiesSecurity(CPdfLibraryDispatch& pdf, QWidget* parent = nullptr);
    void OnInitDialog();

    QLabel* security[10] = {};

private:
    CPdfLibraryDispatch* m_pdf;
};

// "字体": the fonts the document uses, each with its family and type.
class CDocPropertiesFonts : public QWidget
{
public:
    explicit CDocPropertiesFonts(CPdfLibraryDispatch& pdf, QWidget* parent = nullptr);
    void OnInitDialog();

    QTreeWidget* fonts = nullptr;

private:
    CPdfLibraryDispatch* m_pdf;
};

// "初始视图": page mode, layout, open action and viewer preferences.
class CDocPropertiesInitView : public QWidget
{
public:
    CDocPropertiesInitView(CPdfLibraryDispatch& pdf, DocPropertiesWarn warn, QWidget* parent = nullptr);
    void OnInitDialog();
    // False when the open action could not be set (the user was told).
    bool Save();

    // The zoom box text's destination type and zoom, as saved.
    static void ZoomTextToDestination(const QString& text, int& type, int& zoom);
    // The navigation box index of a page mode and back.
    static int NavigationIndexOfMode(int mode);
    static int ModeOfNavigationIndex(int index);

    QComboBox *navigation = nullptr, *layout = nullptr, *zoom = nullptr, *display = nullptr;
    QLineEdit* openPage = nullptr;
    QLabel* pageTotal = nullptr;
    QCheckBox* preferences[6] = {};

private:
    CPdfLibraryDispatch* m_pdf;
    DocPropertiesWarn m_warn;
};

// "自定义": custom information keys, added and deleted on the loaded document at once.
class CDocPropertiesCustom : public QWidget
{
public:
    CDocPropertiesCustom(CPdfLibraryDispatch& pdf, DocPropertiesWarn warn, QWidget* parent = nullptr);
    // Lists the keys and allows adding (a file that did not load never gets here).
    void OnInitDialog();

    void OnCustomAdd();
    void OnCustomDelete();
    void LoadCustomList();

    QLineEdit *customName = nullptr, *customValue = nullptr;
    QPushButton *customAdd = nullptr, *customDelete = nullptr;
    QTreeWidget* custom = nullptr;

private:
    CPdfLibraryDispatch* m_pdf;
    DocPropertiesWarn m_warn;
};

#pragma once

#include <QDialog>
#include <QString>

#include <functional>
#include <memory>

class CPdfLibraryDispatch;
class IUserInteraction;
class QCheckBox;
class QComboBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QTabWidget;
class QTreeWidget;

// "文档属性": the description, security summary, fonts, initial view and custom properties of
// a PDF file, loaded into the dialog's own component instance. OK writes the description and the
// initial view and saves the file over itself; Cancel leaves the file as it was.
class CDocumentPropertiesDlg : public QDialog
{
    Q_OBJECT

public:
    explicit CDocumentPropertiesDlg(QWidget* parent = nullptr);
    ~CDocumentPropertiesDlg() override;

    void setPath(const QString& path) { m_path = path; }
    void setStartPage(const QString& startPage) { m_startPage = startPage; }

    // Loads the file and builds the pages (called once before the dialog shows).
    void OnInitDialog();
    // The tab of a start-page code: "-dps" 1, "-dpf" 2, "-dpv" 3, "-dpc" 4, anything else 0.
    static int StartTab(const QString& code);
    // The zoom box text's destination type and zoom, as saved.
    static void ZoomTextToDestination(const QString& text, int& type, int& zoom);
    // The navigation box index of a page mode and back.
    static int NavigationIndexOfMode(int mode);
    static int ModeOfNavigationIndex(int index);

    bool loaded() const { return m_loaded; }
    QTabWidget* tabs() const { return m_tabs; }
    QPushButton* okButton() const { return m_ok; }

    // Where its warnings go; none are shown without one.
    void setUser(IUserInteraction* user) { m_user = user; }

    void accept() override;

    // The controls, named as in the dialog (for the pages' tests).
    QLineEdit *title = nullptr, *author = nullptr, *subject = nullptr, *keywords = nullptr;
    QLabel *created = nullptr, *modified = nullptr, *producer = nullptr, *creator = nullptr,
           *version = nullptr, *pages = nullptr, *fastWebView = nullptr;
    QLabel* security[10] = {};
    QTreeWidget* fonts = nullptr;
    QComboBox *navigation = nullptr, *layout = nullptr, *zoom = nullptr, *display = nullptr;
    QLineEdit* openPage = nullptr;
    QLabel* pageTotal = nullptr;
    QCheckBox* preferences[6] = {};
    QLineEdit *customName = nullptr, *customValue = nullptr;
    QPushButton *customAdd = nullptr, *customDelete = nullptr;
    QTreeWidget* custom = nullptr;

    void OnCustomAdd();
    void OnCustomDelete();
    void LoadCustomList();

private:
    QWidget* buildDescription();
    QWidget* buildSecurity();
    QWidget* buildFonts();
    QWidget* buildInitialView();
    QWidget* buildCustom();
    void loadDescription();
    void loadSecurity();
    void loadFonts();
    void loadInitialView();
    void saveDescription();
    bool saveInitialView();
    void message(const QString& text);

    std::unique_ptr<CPdfLibraryDispatch> m_pdf;
    QString m_path;
    QString m_startPage;
    QLabel* m_pathLabel = nullptr;
    QTabWidget* m_tabs = nullptr;
    QPushButton* m_ok = nullptr;
    IUserInteraction* m_user = nullptr;
    bool m_loaded = false;
    bool m_initialised = false;
};

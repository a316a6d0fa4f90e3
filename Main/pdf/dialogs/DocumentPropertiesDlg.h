#pragma once

#include <QDialog>
#include <QString>

#include <memory>

class CDocPropertiesCustom;
class CDocPropertiesDesc;
class CDocPropertiesFonts;
class CDocPropertiesInitView;
class CDocPropertiesSecurity;
class CPdfLibraryDispatch;
class IUserInteraction;
class QLabel;
class QPushButton;
class QTabWidget;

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

    bool loaded() const { return m_loaded; }
    QTabWidget* tabs() const { return m_tabs; }
    QPushButton* okButton() const { return m_ok; }

    // Where its warnings go; none are shown without one.
    void setUser(IUserInteraction* user) { m_user = user; }

    void accept() override;

    // The pages, in tab order.
    CDocPropertiesDesc& desc() const { return *m_desc; }
    CDocPropertiesSecurity& securityPage() const { return *m_security; }
    CDocPropertiesFonts& fontsPage() const { return *m_fonts; }
    CDocPropertiesInitView& initView() const { return *m_initView; }
    CDocPropertiesCustom& customPage() const { return *m_custom; }

private:
    void message(const QString& text);

    std::unique_ptr<CPdfLibraryDispatch> m_pdf;
    QString m_path;
    QString m_startPage;
    QLabel* m_pathLabel = nullptr;
    CDocPropertiesDesc* m_desc;
    CDocPropertiesSecurity* m_security;
    CDocPropertiesFonts* m_fonts;
    CDocPropertiesInitView* m_initView;
    CDocPropertiesCustom* m_custom;
    QTabWidget* m_tabs = nullptr;
    QPushButton* m_ok = nullptr;
    IUserInteraction* m_user = nullptr;
    bool m_loaded = false;
    bool m_initialised = false;
};

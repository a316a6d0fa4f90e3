#pragma once

#include "frame/TWKTabPanel.h"

#include <QDialog>

class CTWKTabCtrl;
class QLabel;

// The about page: the program's version, the notice, the web site and the versions of the PDF
// component and of SQLite.
class CAboutTabDlg : public CTWKTabPanel
{
    Q_OBJECT

public:
    explicit CAboutTabDlg(QWidget* parent = nullptr);

    QString pdfVersionLine() const;
    QString sqliteVersionLine() const;

    // "Vantor PDF Library 版本: " and the component's own text (empty without component).
    static QString PdfLibraryVersionLine();
    // "SQLite 版本: " and the version of the SQLite the program runs on.
    static QString SqliteVersionLine();

private:
    QLabel* m_pdfLine = nullptr;
    QLabel* m_sqliteLine = nullptr;
};

// The about box "关于沛澜智慧文档管理" with its tab pages.
class CAboutDlg : public QDialog
{
    Q_OBJECT

public:
    explicit CAboutDlg(int firstPage = 0, QWidget* parent = nullptr);

    CTWKTabCtrl* tabs() const { return m_tabs; }
    CAboutTabDlg* aboutPage() const { return m_page; }

public Q_SLOTS:
    void accept() override;

private:
    CTWKTabCtrl* m_tabs = nullptr;
    CAboutTabDlg* m_page = nullptr;
};

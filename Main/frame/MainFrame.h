#pragma once

#include <QMainWindow>
#include <QPointer>

class CChildFrame;
class CommandRouter;
class RibbonBar;
class CRibbonFindEdit;
class RibbonPanel;
class QComboBox;
class QLabel;
class QLineEdit;
class QMdiArea;
class QMenu;
class QSystemTrayIcon;

// The main window: the ribbon, the tabbed child windows (one per open library or PDF file), the
// status pane and the notification-area icon. One exists while the program runs.
class CMainFrame : public QMainWindow
{
    Q_OBJECT

public:
    inline static const QString kTitle = QStringLiteral("沛澜智慧文档管理");
    enum SearchField
    {
        SearchAny = 0,
        SearchTitle,
        SearchAuthor,
        SearchSubject,
        SearchTags
    };

    explicit CMainFrame(CommandRouter& router, QWidget* parent = nullptr);
    ~CMainFrame() override;

    CommandRouter& router() const { return m_router; }

    // The ribbon with all its categories built.
    RibbonBar* ribbon() const;
    int libraryCategory() const;
    int pdfCategory() const;

    // The panel "工作区" of a repository-mode library, added once.
    void AddWorkspaceButtons();
    void RemoveWorkspaceButtons();
    bool hasWorkspaceButtons() const { return !m_workspacePanel.isNull(); }

    // The search box's text; empty while it shows the prompt of the current field.
    QString GetSearchText() const;
    // Puts the current field's prompt into the search box.
    void ResetSearchBox();
    int searchField() const { return m_searchField; }
    CRibbonFindEdit* searchBox() const { return m_searchBox; }
    static QString searchPrompt(int field);

    // The leading decimal number of the page box; 0 when there is none.
    int GetPageEditNumber() const;
    QLineEdit* pageBox() const;
    QComboBox* zoomBox() const;
    QLabel* statusPane() const { return m_statusPane; }

    // The look (Cmd::LookBlue, LookBlack, LookSilver; LookAqua keeps the colours); stored as
    // "ApplicationLook".
    void OnApplicationLook(int look);
    int applicationLook() const { return m_look; }

    // The notification-area icon, shown while the option "ShowIconInSystemTray" is 1 and the
    // desktop has a tray; the options dialog calls this after storing the option.
    void updateTrayIcon();
    bool isTrayIconShown() const;
    // A balloon at the tray icon; callable from any thread (queued to this one). Without a tray
    // the desktop's notification service shows it; without either nothing happens.
    void ShowTrayBalloon(const QString& title, const QString& text);

    // Show, restore when minimised or hidden, raise and activate (a second start, the tray).
    void showAndActivate();

    QMdiArea* mdiArea() const { return m_mdi; }
    CChildFrame* activeChild() const;
    // Takes a new child window into the tabbed area.
    void addChild(CChildFrame* child);

    // The automation object currently linked to the frame.
    void setAutomationObject(QObject* object) { m_automation = object; }
    QObject* automationObject() const { return m_automation; }

    QMenu* applicationMenu() const { return m_appMenu; }

    // The quick-access toolbar's commands, kept in "Settings/QuickAccessToolbar".
    void setQuickAccessCommands(const QList<int>& ids);
    // Every command the toolbar can take: the ribbon's and the application menu's, once each.
    QList<QPair<int, QString>> quickAccessCandidates() const;
    static QList<int> defaultQuickAccessCommands();
    QMenu* trayMenu() const { return m_trayMenu; }

Q_SIGNALS:
    // A balloon was handed to the tray or to the notification service.
    void trayBalloonShown(const QString& title, const QString& text);
    // An entry of the recent-file list was chosen.
    void recentFileChosen(const QString& path);
    // The window is asked to close; its library windows close with it.
    void closeRequested();
    // Files were dropped on the window (not on a library window's list or tree).
    void filesDropped(const QStringList& paths);
    // Once, right after the window was painted for the first time.
    void firstPainted();

protected:
    bool event(QEvent* event) override;
    void closeEvent(QCloseEvent* event) override;
    void changeEvent(QEvent* event) override;
    void dragEnterEvent(QDragEnterEvent* event) override;
    void dropEvent(QDropEvent* event) override;

private:
    bool BuildRibbon();
    // Makes the widgets of one category, once.
    void buildCategory(int index);
    void prepareFirstIcons(const QList<int>& quickAccess);
    // Makes those of every category not built yet.
    void completeRibbon();
    void buildApplicationMenu();
    void buildTrayIcon();
    void registerCommands();
    void refreshRecentFiles();
    void refreshCaption();
    void onUpdated();
    void showBalloonNow(const QString& title, const QString& text);
    bool activeIsLibrary() const;
    void OnSearchCommand(int id);
    void OnHelpCommand(int id);
    void OnCustomize();

    CommandRouter& m_router;
    int m_searchField = SearchAny;
    int m_look;
    RibbonBar* m_ribbon = nullptr;
    QLabel* m_statusPane = nullptr;
    CRibbonFindEdit* m_searchBox = nullptr;
    QComboBox* m_zoomBox = nullptr;
    QLineEdit* m_pageBox = nullptr;
    QMdiArea* m_mdi = nullptr;
    QMenu* m_appMenu = nullptr;
    QMenu* m_recentMenuAnchor = nullptr;
    QList<QAction*> m_recentActions;
    QAction* m_recentSection = nullptr;
    QMenu* m_trayMenu = nullptr;
    QSystemTrayIcon* m_tray = nullptr;
    QPointer<RibbonPanel> m_workspacePanel;
    QPointer<QObject> m_automation;
    QList<int> m_registered;
    QList<int> m_unbuiltCategories;
    bool m_painted = false;
};

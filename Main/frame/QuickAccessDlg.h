#pragma once

#include <QDialog>
#include <QList>
#include <QPair>

class QListWidget;

// Chooses the commands of the quick-access toolbar from every command of the ribbon and the
// application menu, in the order they are listed.
class QuickAccessDlg : public QDialog
{
    Q_OBJECT

public:
    using Command = QPair<int, QString>; // id and caption

    QuickAccessDlg(const QList<Command>& commands, const QList<int>& chosen, QWidget* parent = nullptr);

    // The checked commands: those of the toolbar in its order, then the newly checked ones.
    QList<int> chosen() const;
    void setChecked(int id, bool checked);
    // Back to the program's default set.
    void reset(const QList<int>& defaults);

private:
    QListWidget* m_list = nullptr;
    QList<int> m_order;
};

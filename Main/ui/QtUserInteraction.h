#pragma once

#include "store/host/UserInteraction.h"

class QMessageBox;

// The program's user interaction: Qt message boxes, file dialogs, the progress dialog, and modal
// dialogs run by exec(). Made once, by the application object; tests hand in their own.
class QtUserInteraction : public IUserInteraction
{
public:
    int ask(const QString& text, const QString& caption, Buttons buttons, Icon icon,
            QWidget* owner = nullptr) override;
    void message(const QString& text, const QString& caption, Icon icon, QWidget* owner = nullptr) override;
    QString askText(QWidget* owner, const QString& caption, const QString& label,
                    const QString& initial) override;
    QStringList openFileNames(QWidget* owner, const QString& caption, const QString& filter) override;
    QString openFileName(QWidget* owner, const QString& caption, const QString& filter,
                         const QString& start = QString()) override;
    QString saveFileName(QWidget* owner, const QString& caption, const QString& filter,
                         const QString& proposed = QString(), const QString& suffix = QString()) override;
    QString folderName(QWidget* owner, const QString& caption, const QString& start) override;
    std::unique_ptr<IStoreProgress> beginProgress(const QString& caption, int maximum) override;
    std::unique_ptr<IStoreProgress> beginActivity(const QString& caption) override;
    int run(QDialog& dialog) override;
};

// Widens a box whose caption is longer than its text, so that the window manager does not cut
// the caption.
void FitCaption(QMessageBox& box);

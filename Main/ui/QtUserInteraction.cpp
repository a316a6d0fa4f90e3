#include "ui/QtUserInteraction.h"

#include "ui/DialogStoreProgress.h"

#include <QApplication>
#include <QDialog>
#include <QFileDialog>
#include <QFontMetrics>
#include <QGridLayout>
#include <QInputDialog>
#include <QLineEdit>
#include <QMessageBox>
#include <QSpacerItem>

namespace {

QMessageBox::StandardButtons standardButtons(IUserInteraction::Buttons buttons)
{
    switch (buttons) {
    case IUserInteraction::OkCancel:
        return QMessageBox::Ok | QMessageBox::Cancel;
    case IUserInteraction::YesNoCancel:
        return QMessageBox::Yes | QMessageBox::No | QMessageBox::Cancel;
    case IUserInteraction::YesNo:
        return QMessageBox::Yes | QMessageBox::No;
    case IUserInteraction::OkOnly:
        break;
    }
    return QMessageBox::Ok;
}

QMessageBox::Icon boxIcon(IUserInteraction::Icon icon)
{
    switch (icon) {
    case IUserInteraction::Error:
        return QMessageBox::Critical;
    case IUserInteraction::Question:
        return QMessageBox::Question;
    case IUserInteraction::Warning:
        return QMessageBox::Warning;
    case IUserInteraction::Information:
        return QMessageBox::Information;
    case IUserInteraction::NoIcon:
        break;
    }
    return QMessageBox::NoIcon;
}

int answer(QMessageBox::StandardButton button)
{
    switch (button) {
    case QMessageBox::Ok:
        return IUserInteraction::Ok;
    case QMessageBox::Yes:
        return IUserInteraction::Yes;
    case QMessageBox::No:
        return IUserInteraction::No;
    default:
        return IUserInteraction::Cancel;
    }
}

} // namespace

int QtUserInteraction::ask(const QString& text, const QString& caption, Buttons buttons, Icon icon,
                           QWidget* owner)
{
    QMessageBox box(boxIcon(icon), caption.isEmpty() ? QApplication::applicationDisplayName() : caption, text,
                    standardButtons(buttons), owner ? owner : QApplication::activeWindow());
    FitCaption(box);
    return answer(static_cast<QMessageBox::StandardButton>(box.exec()));
}

void QtUserInteraction::message(const QString& text, const QString& caption, Icon icon, QWidget* owner)
{
    ask(text, caption, OkOnly, icon, owner);
}

QString QtUserInteraction::askText(QWidget* owner, const QString& caption, const QString& label,
                                   const QString& initial)
{
    return QInputDialog::getText(owner, caption, label, QLineEdit::Normal, initial);
}

QStringList QtUserInteraction::openFileNames(QWidget* owner, const QString& caption, const QString& filter)
{
    return QFileDialog::getOpenFileNames(owner, caption, QString(), filter);
}

QString QtUserInteraction::openFileName(QWidget* owner, const QString& caption, const QString& filter,
                                        const QString& start)
{
    // Only reads: the chooser offers no renaming or deleting of the files it shows.
    return QFileDialog::getOpenFileName(owner, caption, start, filter, nullptr, QFileDialog::ReadOnly);
}

QString QtUserInteraction::saveFileName(QWidget* owner, const QString& caption, const QString& filter,
                                        const QString& proposed, const QString& suffix)
{
    if (proposed.isEmpty() && suffix.isEmpty())
        return QFileDialog::getSaveFileName(owner, caption, QString(), filter);
    QFileDialog dialog(owner, caption, proposed, filter);
    dialog.setAcceptMode(QFileDialog::AcceptSave);
    // A proposed file is selected by the dialog itself; a proposed folder is where it starts.
    dialog.setDefaultSuffix(suffix);
    if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty())
        return QString();
    return dialog.selectedFiles().constFirst();
}

QString QtUserInteraction::folderName(QWidget* owner, const QString& caption, const QString& start)
{
    return QFileDialog::getExistingDirectory(owner, caption, start);
}

std::unique_ptr<IStoreProgress> QtUserInteraction::beginProgress(const QString& caption, int maximum)
{
    return std::make_unique<DialogStoreProgress>(caption, maximum);
}

std::unique_ptr<IStoreProgress> QtUserInteraction::beginActivity(const QString& caption)
{
    // A wait without an end to show and nothing to cancel: no bar, no percentage, no button.
    ProgressParams params;
    params.caption = caption;
    params.showCancel = false;
    params.showProgress = false;
    params.showPercent = false;
    params.animationHeight = 60;
    return std::make_unique<DialogStoreProgress>(params);
}

int QtUserInteraction::run(QDialog& dialog)
{
    return dialog.exec();
}

void FitCaption(QMessageBox& box)
{
    auto* grid = qobject_cast<QGridLayout*>(box.layout());
    if (!grid)
        return;
    // The title bar's font is the window manager's; the application's bold font is a fair
    // stand-in, with room for the title bar's buttons.
    QFont font = box.font();
    font.setBold(true);
    constexpr int kTitleButtons = 120;
    const int wanted = QFontMetrics(font).horizontalAdvance(box.windowTitle()) + kTitleButtons;
    grid->addItem(new QSpacerItem(wanted, 0, QSizePolicy::Minimum, QSizePolicy::Minimum), grid->rowCount(), 0,
                  1, grid->columnCount());
}

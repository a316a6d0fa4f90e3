/*
 * Builds the missing-file dialog's layout: a warning icon beside the fixed line and the given
 * question, with the two given buttons right-aligned below.
 */
#include "browser/missingfiles/MissingDialogLayout.h"

#include <QApplication>
#include <QDialog>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QStyle>
#include <QVBoxLayout>

void LayOutMissingDialog(QDialog* dialog, const QString& question, QPushButton* first, QPushButton* second)
{
    auto* icon = new QLabel(dialog);
    icon->setPixmap(dialog->style()->standardIcon(QStyle::SP_MessageBoxWarning).pixmap(32, 32));
    auto* texts = new QVBoxLayout;
    auto* line = new QLabel(QDialog::tr("应用程序 无法在文件管理器中找到此文件，它已被删除或移动。"), dialog);
    line->setWordWrap(true);
    auto* ask = new QLabel(question, dialog);
    ask->setWordWrap(true);
    texts->addWidget(line);
    texts->addWidget(ask);
    auto* top = new QHBoxLayout;
    top->addWidget(icon, 0, Qt::AlignTop);
    top->addLayout(texts, 1);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch(1);
    // Reparented so the dialog owns the buttons it was given.
    first->setParent(dialog);
    second->setParent(dialog);
    // Only the first button is default, so Enter presses it, not the second.
    first->setDefault(true);
    first->setAutoDefault(true);
    second->setAutoDefault(false);
    buttons->addWidget(first);
    buttons->addWidget(second);
    // Set on the dialog, this layout takes the row layouts under it.
    auto* layout = new QVBoxLayout(dialog);
    layout->addLayout(top);
    layout->addLayout(buttons);
    // At least 36 widths of "M" wide, so the wrapped lines stay readable.
    dialog->setMinimumWidth(dialog->fontMetrics().horizontalAdvance(QLatin1Char('M')) * 36);
}

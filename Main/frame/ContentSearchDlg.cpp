/*
 * The advanced search dialog: a text edit, a collection scope combo, a hidden second edit, and
 * OK/Cancel buttons whose accept button is captioned 查找. "查找" stays enabled only while the chosen
 * scope item has non-zero data and the text is not empty. An accepted run copies the choices into
 * the public members for the caller.
 */
#include "frame/ContentSearchDlg.h"

#include "frame/CollectionsComboBox.h"

#include "ui/DialogButtons.h"

#include <QDialogButtonBox>
#include <QGroupBox>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

CContentSearchDlg::CContentSearchDlg(LibraryContext* context, QWidget* parent)
    : QDialog(parent), m_scope(new CCollectionsComboBox(this)), m_second(new QLineEdit(this)),
      m_text(new QLineEdit(this))
{
    setWindowTitle(tr("高级搜索"));
    auto* layout = new QVBoxLayout(this);

    auto* textGroup = new QGroupBox(tr("查找内容"), this);
    auto* textLayout = new QVBoxLayout(textGroup);
    m_text->setObjectName(QStringLiteral("searchText"));
    textLayout->addWidget(m_text);
    layout->addWidget(textGroup);

    auto* scopeGroup = new QGroupBox(tr("查找范围"), this);
    auto* scopeLayout = new QVBoxLayout(scopeGroup);
    m_scope->setObjectName(QStringLiteral("searchScope"));
    scopeLayout->addWidget(m_scope);
    layout->addWidget(scopeGroup);

    m_second->setObjectName(QStringLiteral("secondText"));
    m_second->hide();

    QDialogButtonBox* buttons = MakeOkCancelButtons(this, tr("查找"));
    // The accept-role button is the "查找" button; it is kept so UpdateFindButton can enable and
    // disable it.
    for (QAbstractButton* button : buttons->buttons()) {
        if (buttons->buttonRole(button) == QDialogButtonBox::AcceptRole)
            m_find = qobject_cast<QPushButton*>(button);
    }
    m_find->setDefault(true);
    layout->addWidget(buttons);

    m_scope->setLibraryContext(context);
    // The initial SearchScope, -1, is the data to select, and 0xFF sets every part bit, the prompt
    // among them.
    m_scope->FillCollectionsCombo(SearchScope, 0xFF);
    // A change of either the scope or the text re-checks the button.
    connect(m_scope, &QComboBox::currentIndexChanged, this, &CContentSearchDlg::UpdateFindButton);
    connect(m_text, &QLineEdit::textChanged, this, &CContentSearchDlg::UpdateFindButton);
    UpdateFindButton();
    m_text->setFocus();
    resize(360, sizeHint().height());
}

void CContentSearchDlg::UpdateFindButton()
{
    const int index = m_scope->currentIndex();
    // Index -1 means an empty combo or no choice; item data 0 marks an item that cannot be
    // searched.
    m_find->setEnabled(index >= 0 && m_scope->itemDataAt(index) != 0 && !m_text->text().isEmpty());
}

void CContentSearchDlg::accept()
{
    // Enter reaches here even while "查找" is disabled.
    if (!m_find->isEnabled())
        return;
    // The members are written only here, so after a cancelled run they keep their previous values.
    SearchScope = m_scope->itemDataAt(m_scope->currentIndex());
    SecondText = m_second->text();
    SearchText = m_text->text();
    QDialog::accept();
}

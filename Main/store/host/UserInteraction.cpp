/*
 * Implements the interaction that shows nothing. Questions and messages go to the store's debug
 * log, choosers and text prompts answer as cancelled, progress objects do nothing, and dialogs are
 * not run.
 */
#include "store/host/UserInteraction.h"
#include "store/host/StoreLogging.h"

#include <QDebug>

namespace {

class SilentProgress : public IStoreProgress
{
public:
    void setCaption(const QString&) override {}
    void setRange(int) override {}
    void setText(const QString&) override {}
    void setPos(int) override {}
    void step() override {}
    // Never reports a cancellation, so a long operation run silently always goes on to its end.
    bool cancelled() override { return false; }
};

} // namespace

int SilentUserInteraction::ask(const QString& text, const QString&, Buttons buttons, Icon, QWidget*)
{
    // noquote prints the text without surrounding quotes.
    qCDebug(lcStore).noquote() << "question:" << text;
    // The answer is Yes where the buttons offer Yes and No, and Ok otherwise, also for OkCancel.
    switch (buttons) {
    case YesNo:
    case YesNoCancel:
        return Yes;
    default:
        return Ok;
    }
}

void SilentUserInteraction::message(const QString& text, const QString&, Icon, QWidget*)
{
    qCDebug(lcStore).noquote() << "message:" << text;
}

QString SilentUserInteraction::askText(QWidget*, const QString&, const QString&, const QString&)
{
    return QString();
}

QStringList SilentUserInteraction::openFileNames(QWidget*, const QString&, const QString&)
{
    return {};
}

QString SilentUserInteraction::openFileName(QWidget*, const QString&, const QString&, const QString&)
{
    return QString();
}

QString SilentUserInteraction::saveFileName(QWidget*, const QString&, const QString&, const QString&,
                                            const QString&)
{
    return QString();
}

QString SilentUserInteraction::folderName(QWidget*, const QString&, const QString&)
{
    return QString();
}

// beginActivity is not overridden here; the base version calls this with maximum 0, so activities
// are silent too.
std::unique_ptr<IStoreProgress> SilentUserInteraction::beginProgress(const QString&, int)
{
    return std::make_unique<SilentProgress>();
}

int SilentUserInteraction::run(QDialog&)
{
    return 0; // QDialog::Rejected, without naming the widget library
}

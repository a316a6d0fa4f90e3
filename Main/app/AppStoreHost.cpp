#include "AppStoreHost.h"

#include "Prompt.h"
#include "Registry.h"

#include <cstdlib>

#ifdef PELLAM_HAVE_STOREUI
#include "DialogStoreProgress.h"
#endif

namespace {

class QuietProgress : public IStoreProgress
{
public:
    void setCaption(const QString&) override {}
    void setRange(int) override {}
    void setText(const QString&) override {}
    void setPos(int) override {}
    void step() override {}
    bool cancelled() override { return false; }
};

} // namespace

std::unique_ptr<IStoreProgress> AppStoreHost::beginProgress(const QString& caption, int maximum)
{
#ifdef PELLAM_HAVE_STOREUI
    return std::make_unique<DialogStoreProgress>(caption, maximum);
#else
    Q_UNUSED(caption)
    Q_UNUSED(maximum)
    return std::make_unique<QuietProgress>();
#endif
}

int AppStoreHost::ask(const QString& text, const QString& caption, Buttons buttons, Icon icon)
{
    return Prompt::ask(text, caption, static_cast<Prompt::Buttons>(buttons), static_cast<Prompt::Icon>(icon));
}

void AppStoreHost::message(const QString& text, const QString& caption, Icon icon)
{
    Prompt::message(text, caption, static_cast<Prompt::Icon>(icon));
}

QString AppStoreHost::dataFolder(const QString& sub)
{
    return StandardDataFolder(sub);
}

QVariant AppStoreHost::option(const QString& key, const QVariant& fallback)
{
    return CRegistry::GetProfileValue(QStringLiteral("Options"), key, fallback);
}

void AppStoreHost::fatalExit(int code)
{
    std::exit(code);
}

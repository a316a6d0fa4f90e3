#include "browser/document/BrowserHost.h"

#include "browser/missingfiles/MissingFileResolver.h"

// The default answers never go through the missing files, never remove one and never pick a
// replacement.
void IBrowserHost::setUpMissingFileQuestions(MissingFileResolver& resolver)
{
    resolver.setAskGoThrough([](QWidget*) { return false; });
    resolver.setAskRemove([](const QString&, QWidget*) { return false; });
    resolver.setChooseFile([](const QString&, QWidget*) { return QString(); });
}

// The program's optional parts are plugins reached through one loader: a part is given only by
// the plugin of its own interface; a missing file or a plugin of another part is refused.
#include "Platform/plugins/PluginLoader.h"
#include "app/PrintDialog.h"
#include "updatecheck/UpdateTransport.h"

#include <gtest/gtest.h>

namespace {

TEST(PluginLoaderTest, APartIsGivenOnlyByThePluginOfItsInterface)
{
    // A plugin asked for under another part's interface, before and after its first load.
    EXPECT_EQ(LoadPlugin<IVersionTransportPlugin>("libpellam_printdialog.so"), nullptr);
    EXPECT_NE(LoadPlugin<IPrintDialogPlugin>("libpellam_printdialog.so"), nullptr);
    auto* transport = LoadPlugin<IVersionTransportPlugin>("libpellam_updatetransport.so");
    ASSERT_NE(transport, nullptr);
    EXPECT_EQ(LoadPlugin<IVersionTransportPlugin>("libpellam_updatetransport.so"), transport);
    EXPECT_EQ(LoadPlugin<IPrintDialogPlugin>("libpellam_updatetransport.so"), nullptr);
    EXPECT_EQ(LoadPlugin<IPrintDialogPlugin>("libpellam_missing.so"), nullptr);
    // A shared library that is no plugin at all.
    EXPECT_EQ(LoadPlugin<IPrintDialogPlugin>("libpellam_pdfregistry.so"), nullptr);
}

} // namespace

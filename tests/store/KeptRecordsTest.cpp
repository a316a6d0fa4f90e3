// A record read by its key and kept (as a dialog keeps the file it shows) must not pin a read
// snapshot of the library: once another program writes, every write of this connection would
// fail at once with SQLITE_BUSY, whatever the busy time-out.

#include "TableTestSupport.h"
#include "store/sql/CppSQLite3DB.h"
#include "store/sql/SqlTransaction.h"
#include "store/tables/TFExtensions.h"

#include <functional>

namespace {

class KeptRecordsTest : public TableTest::Library
{
protected:
    // Keeps what select made alive while another connection writes, then writes on ours.
    void expectWritesAfterAnotherProgram(const std::function<bool()>& select)
    {
        ASSERT_TRUE(select());
        EXPECT_EQ(StoreTest::RunScript(m_library.path(),
                                       QStringLiteral("insert into Tags (Name) values ('outside');")),
                  QString());
        SqlTransaction write(db().db());
        ASSERT_TRUE(write.active()) << "a kept record pinned an old snapshot";
        EXPECT_EQ(StoreTest::Execute(db(), QStringLiteral("insert into Tags (Name) values ('inside');")), 0);
        EXPECT_TRUE(write.commit());
    }
};

TEST_F(KeptRecordsTest, RecordsReadByTheirKeyHoldNoSnapshot)
{
    const int file = addFile(QStringLiteral("/docs/a.pdf"));
    CTFiles files(context());
    expectWritesAfterAnotherProgram([&] { return files.SelectByID(file) && files.rowLoaded(); });
    CTFExtensions types(&db());
    expectWritesAfterAnotherProgram([&] { return types.SelectByID(1) && types.rowLoaded(); });
}

} // namespace

/*
 * Keeps a process-wide table, guarded by a mutex, that maps int handles to lent painters. The
 * constructor registers a painter under a fresh handle, find looks one up, and the destructor
 * removes the entry.
 */
#include "Platform/pdf/PdfDeviceContext.h"

#include <QHash>
#include <QMutex>
#include <QMutexLocker>

namespace {

struct Table
{
    QMutex mutex;
    QHash<int, QPainter*> painters;
    int last = 0;
};

Table& table()
{
    static Table t;
    return t;
}

} // namespace

PdfDeviceContext::PdfDeviceContext(QPainter* painter)
{
    Table& t = table();
    QMutexLocker lock(&t.mutex);
    do {
        // The counter wraps from INT_MAX to 1, so 0 is never used, and it skips handles still in
        // the table.
        t.last = t.last == 0x7fffffff ? 1 : t.last + 1;
    } while (t.painters.contains(t.last));
    m_handle = t.last;
    t.painters.insert(m_handle, painter);
}

PdfDeviceContext::~PdfDeviceContext()
{
    Table& t = table();
    QMutexLocker lock(&t.mutex);
    t.painters.remove(m_handle);
}

QPainter* PdfDeviceContext::find(int handle)
{
    Table& t = table();
    QMutexLocker lock(&t.mutex);
    return t.painters.value(handle, nullptr);
}

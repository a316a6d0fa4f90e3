/*
 * Builds a new zip archive through libzip. Create opens the archive, AddFile queues files as
 * sources, Close writes them all and Discard abandons the work. A file held open as a database is
 * first copied into a temporary directory, and that copy is queued in its place. The temporary
 * directory lives as long as the writer. Close routes libzip's cancel and progress callbacks to
 * one std::function through the this pointer.
 */
#include "ZipWriter.h"

#include "store/sql/HeldDatabaseFiles.h"
#include "store/sql/LibraryBackup.h"

#include <QFile>
#include <QTemporaryDir>

#include <zip.h>

CZipWriter::CZipWriter() = default;

CZipWriter::~CZipWriter()
{
    // An archive that was never closed is discarded, so nothing is written at its path.
    Discard();
}

bool CZipWriter::Create(const QString& path, const QByteArray& password)
{
    // Calling Create again drops any archive still open without writing it.
    Discard();
    int error = 0;
    m_archive = zip_open(QFile::encodeName(path).constData(), ZIP_CREATE | ZIP_TRUNCATE, &error);
    if (!m_archive) {
        zip_error_t details;
        // zip_open gives only an error code, so a zip_error_t is built from the code to get its
        // text.
        zip_error_init_with_code(&details, error);
        m_error = QString::fromUtf8(zip_error_strerror(&details));
        zip_error_fini(&details);
        return false;
    }
    m_password = password;
    return true;
}

QString CZipWriter::snapshotOf(const QString& database)
{
    // The temporary directory is created on first use. Snapshots are named 1, 2, …, so each added
    // database gets its own copy.
    if (!m_snapshots)
        m_snapshots = std::make_unique<QTemporaryDir>();
    const QString snapshot = m_snapshots->filePath(QString::number(++m_snapshotCount));
    // An invalid temporary directory or a failed copy gives an empty path, which makes AddFile
    // fail.
    return m_snapshots->isValid() && CopyLibraryFile(database, snapshot) ? snapshot : QString();
}

bool CZipWriter::AddFile(const QString& entryName, const QString& sourcePath)
{
    if (!m_archive)
        return false;
    // libzip's own descriptor on an open database would drop this process's locks on it when
    // closed: such a file goes in as a snapshot taken through SQLite.
    const QString readFrom = IsHeldDatabaseFile(sourcePath) ? snapshotOf(sourcePath) : sourcePath;
    if (readFrom.isEmpty())
        return false;
    // Offset 0 and length −1 take the whole file. libzip reads it only when the archive is closed.
    zip_source_t* source = zip_source_file(m_archive, QFile::encodeName(readFrom).constData(), 0, -1);
    if (!source)
        return false;
    QString name = entryName;
    name.replace('\\', '/');
    const zip_int64_t index = zip_file_add(m_archive, name.toUtf8().constData(), source, ZIP_FL_ENC_UTF_8);
    if (index < 0) {
        // When zip_file_add fails, the source is still ours and must be freed. After a successful
        // add, the archive owns it.
        zip_source_free(source);
        return false;
    }
    zip_set_file_compression(m_archive, zip_uint64_t(index), ZIP_CM_DEFLATE, 0);
    if (!m_password.isEmpty() && zip_file_set_encryption(m_archive, zip_uint64_t(index), ZIP_EM_TRAD_PKWARE,
                                                         m_password.constData()) != 0) {
        // An entry that cannot be encrypted is removed, so an archive with a password never stores
        // an unencrypted file.
        zip_delete(m_archive, zip_uint64_t(index));
        return false;
    }
    return true;
}

bool CZipWriter::Close(const std::function<bool(double)>& progress)
{
    if (!m_archive)
        return false;
    m_progress = progress;
    if (m_progress) {
        zip_register_cancel_callback_with_state(
            m_archive,
            [](zip_t*, void* self) -> int {
                auto* writer = static_cast<CZipWriter*>(self);
                // libzip asks with −1 whether to go on. A nonzero answer cancels zip_close, and
                // then nothing is written.
                return writer->m_progress && !writer->m_progress(-1) ? 1 : 0;
            },
            nullptr, this);
        zip_register_progress_callback_with_state(
            m_archive, 0.01,
            [](zip_t*, double done, void* self) {
                auto* writer = static_cast<CZipWriter*>(self);
                if (writer->m_progress)
                    writer->m_progress(done);
            },
            nullptr, this);
    }
    if (zip_close(m_archive) != 0) {
        // The error text is read before zip_discard frees the archive, and the writer ends up
        // closed either way.
        m_error = QString::fromUtf8(zip_strerror(m_archive));
        zip_discard(m_archive);
        m_archive = nullptr;
        return false;
    }
    // A successful zip_close has already freed the archive, so only the pointer is cleared.
    m_archive = nullptr;
    return true;
}

void CZipWriter::Discard()
{
    if (m_archive)
        zip_discard(m_archive);
    m_archive = nullptr;
}

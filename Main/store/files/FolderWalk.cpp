/*
 * Walks a folder tree with descriptors, one statx per entry, and reports regular files through a
 * callback. WalkFolderFiles builds a Walk whose folder() opens a folder, skips it if its device
 * and inode were already seen, and reads and sorts the entry names. It hands each decodable entry
 * to look(), which sorts the entry into sub-folder names or files with facts. Sub-folders are
 * walked depth first, then the folder's own files are reported, then its undecodable names without
 * facts. The stop flag is checked between entries, folders and reports.
 */
#include "store/files/FolderWalk.h"

#include "store/files/FileAttributes.h"
#include "store/files/FileTime.h"
#include "store/files/FindData.h"
#include "store/files/FolderBounds.h"
#include "store/files/Path.h"

#include <QFile>
#include <QList>
#include <QStringDecoder>

#include <algorithm>
#include <set>

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <sys/statvfs.h>
#include <unistd.h>

namespace {

// A folder entry: its decoded name, its raw bytes for the statx call, and the type readdir gave,
// which may be DT_UNKNOWN.
struct Entry
{
    QString name;
    QByteArray bytes;
    unsigned char type = DT_UNKNOWN;
};

// The same 100-ns count FileFactsOf derives through the find record, so both give equal times for
// one file.
quint64 ticks(const statx_timestamp& time)
{
    return FileTimeTicks(UnixTimeToFileTime(time.tv_sec, time.tv_nsec));
}

class Walk
{
public:
    Walk(const QString& root, bool subfolders, const std::function<void(WalkedFile&&)>& found,
         const std::atomic<bool>& stop)
        : m_subfolders(subfolders), m_found(found), m_stop(stop), m_uid(::getuid()),
          m_bounds(root, subfolders)
    {}

    void folder(const QString& path)
    {
        // After fdopendir succeeds, closedir closes this descriptor; each return before that
        // closes it itself.
        const int fd = ::open(QFile::encodeName(path).constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
        if (fd < 0)
            return;
        struct stat self
        {};
        // Each real folder once: a link back up the tree must not start the walk again.
        if (::fstat(fd, &self) != 0 ||
            !m_visited.insert({quint64(self.st_dev), quint64(self.st_ino)}).second) {
            ::close(fd);
            return;
        }
        struct statvfs volume
        {};
        // Found once per folder. On a read-only volume the owner's write bit does not make a file
        // writable, so look() asks access() for each file there.
        const bool readOnlyVolume = ::fstatvfs(fd, &volume) == 0 && (volume.f_flag & ST_RDONLY);
        DIR* dir = ::fdopendir(fd);
        if (!dir) {
            ::close(fd);
            return;
        }
        QList<Entry> entries;
        QList<Entry> undecodable;
        while (const dirent* entry = ::readdir(dir)) {
            const QByteArray bytes(entry->d_name);
            if (bytes == "." || bytes == "..")
                continue;
            Entry e{QString(), bytes, entry->d_type};
            // An undecodable name is kept only when it may be a regular file, and it is later
            // reported by path alone.
            if (DecodeEntryName(bytes, e.name))
                entries.append(std::move(e));
            else if (e.type == DT_REG || e.type == DT_UNKNOWN)
                undecodable.append(std::move(e));
        }
        // QString comparison orders by UTF-16 units of the decoded names, not by the raw bytes.
        auto byName = [](const Entry& a, const Entry& b) { return a.name < b.name; };
        std::sort(entries.begin(), entries.end(), byName);
        std::sort(undecodable.begin(), undecodable.end(), byName);

        QStringList folders;
        QList<WalkedFile> files;
        for (const Entry& entry : std::as_const(entries)) {
            if (m_stop.load())
                break;
            look(::dirfd(dir), entry, path, readOnlyVolume, folders, files);
        }
        ::closedir(dir);

        // The directory is already closed, so the walk holds one folder descriptor at a time
        // however deep it goes. Each sub-folder's files all come before those of the next
        // sub-folder and of this folder.
        if (m_subfolders) {
            for (const QString& sub : std::as_const(folders)) {
                if (m_stop.load())
                    return;
                // The trailing "/" lets look() form each full path as path + entry.name.
                folder(AddTrailingBackslash(path + sub));
            }
        }
        for (WalkedFile& file : files) {
            if (m_stop.load())
                return;
            m_found(std::move(file));
        }
        for (const Entry& entry : std::as_const(undecodable)) {
            if (m_stop.load())
                return;
            // hasFacts stays false, as this file was never stat'd.
            m_found(WalkedFile{path + entry.name});
        }
    }

private:
    void look(int dirFd, const Entry& entry, const QString& path, bool readOnlyVolume, QStringList& folders,
              QList<WalkedFile>& files)
    {
        // DT_DIR is trusted without a statx; DT_UNKNOWN and every other type go through the statx
        // below.
        if (entry.type == DT_DIR) {
            folders << entry.name;
            return;
        }
        struct statx st
        {};
        const char* name = entry.bytes.constData();
        // AT_SYMLINK_NOFOLLOW makes a link show as a link; an entry that is gone since readdir is
        // dropped.
        if (::statx(dirFd, name, AT_SYMLINK_NOFOLLOW, STATX_BASIC_STATS | STATX_BTIME, &st) != 0)
            return;
        if (S_ISLNK(st.stx_mode)) {
            // A dangling link names nothing; one out of the watched folder is not followed.
            if (::statx(dirFd, name, 0, STATX_TYPE, &st) != 0 ||
                !(S_ISDIR(st.stx_mode) || S_ISREG(st.stx_mode)) || !m_bounds.takesLink(path + entry.name))
                return;
            // The second statx asked only for the type, so a taken link to a file yields a path
            // without facts.
            if (S_ISDIR(st.stx_mode))
                folders << entry.name;
            else if (S_ISREG(st.stx_mode))
                files.append(WalkedFile{path + entry.name});
            return;
        }
        if (S_ISDIR(st.stx_mode)) {
            folders << entry.name;
            return;
        }
        if (!S_ISREG(st.stx_mode))
            return; // devices, pipes and sockets are no documents
        WalkedFile file{path + entry.name, true, st.stx_size};
        file.modified = ticks(st.stx_mtime);
        // Without a birth time the creation time is the modification time, as ReadFindData gives
        // it.
        file.created = (st.stx_mask & STATX_BTIME) ? ticks(st.stx_btime) : file.modified;
        // The owner's write bit is what access() answers for the owner; anyone else asks it.
        bool writable = false;
        // Root is excluded because access() answers yes for root whatever the mode bits. For
        // example, a user's own file with mode 0444 is read-only without a call, while a file
        // owned by another user costs a faccessat.
        if (!readOnlyVolume && m_uid != 0 && st.stx_uid == m_uid)
            writable = (st.stx_mode & S_IWUSR) != 0;
        else
            writable = ::faccessat(dirFd, name, W_OK, 0) == 0;
        // The bits fillFindData gives a regular file: ARCHIVE always, READONLY and HIDDEN as
        // found.
        file.attributes = FILE_ATTRIBUTE_ARCHIVE;
        if (!writable)
            file.attributes |= FILE_ATTRIBUTE_READONLY;
        if (entry.name.startsWith(QLatin1Char('.')))
            file.attributes |= FILE_ATTRIBUTE_HIDDEN;
        files.append(std::move(file));
    }

    bool m_subfolders;
    // References to WalkFolderFiles' arguments; a Walk lives only within that call.
    const std::function<void(WalkedFile&&)>& m_found;
    const std::atomic<bool>& m_stop;
    uid_t m_uid;
    // Device and inode of each folder opened, so a folder reached again by another path is not
    // walked twice.
    std::set<std::pair<quint64, quint64>> m_visited;
    // One for the whole walk, so a linked file is taken once however many links lead to it.
    FolderBounds m_bounds;
};

} // namespace

void WalkFolderFiles(const QString& folder, bool subfolders,
                     const std::function<void(WalkedFile&& file)>& found, const std::atomic<bool>& stop)
{
    if (folder.isEmpty())
        return;
    Walk(folder, subfolders, found, stop).folder(AddTrailingBackslash(folder));
}

WalkedFile FileFactsOf(const QString& path)
{
    WIN32_FIND_DATAW data;
    // ReadFindDataOfNoLink fails for a link, so links and folders both give a path without facts.
    if (!ReadFindDataOfNoLink(path, data) || (data.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY))
        return WalkedFile{path};
    return WalkedFile{path,
                      true,
                      FindDataSize(data),
                      FileTimeTicks(data.ftCreationTime),
                      FileTimeTicks(data.ftLastWriteTime),
                      data.dwFileAttributes};
}

bool DecodeEntryName(const QByteArray& bytes, QString& name)
{
    // Pure ASCII takes the Latin-1 conversion, which gives the same text as UTF-8 for bytes below
    // 0x80.
    if (std::all_of(bytes.begin(), bytes.end(), [](char c) { return uchar(c) < 0x80; })) {
        name = QString::fromLatin1(bytes);
        return true;
    }
    QStringDecoder decoder(QStringDecoder::Utf8);
    // On error, name still holds the decoder's output with replacement characters, and folder()
    // uses it for the reported path.
    name = decoder(bytes);
    return !decoder.hasError();
}

#pragma once

// Helpers shared by the intake tests.

#include "../common/HandWrittenPdf.h"
#include "../common/ScriptedUserInteraction.h"

#include <QByteArray>
#include <QFile>
#include <QHash>
#include <QList>
#include <QString>
#include <QStringList>
#include <QVariant>

#include "propertyreaders/DocumentPropertyAccess.h"
#include "store/host/StoreHost.h"
#include "store/tables/LibraryContext.h"

#include <functional>

#include <dlfcn.h>
#include <linux/capability.h>
#include <sys/syscall.h>
#include <unistd.h>

// Makes a folder read-only for this test, also when the tests run as root: root then loses the
// right to override file permissions for as long as the object lives.
class ReadOnlyFolder
{
public:
    explicit ReadOnlyFolder(const QString& folder) : m_folder(folder)
    {
        QFile::setPermissions(m_folder, QFile::ReadOwner | QFile::ExeOwner);
        if (geteuid() == 0 && dropOverride(m_saved))
            m_dropped = true;
    }
    ~ReadOnlyFolder()
    {
        if (m_dropped)
            syscall(SYS_capset, &m_header, m_saved);
        QFile::setPermissions(m_folder, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    }
    ReadOnlyFolder(const ReadOnlyFolder&) = delete;
    ReadOnlyFolder& operator=(const ReadOnlyFolder&) = delete;

private:
    bool dropOverride(__user_cap_data_struct* saved)
    {
        m_header.version = _LINUX_CAPABILITY_VERSION_3;
        m_header.pid = 0;
        if (syscall(SYS_capget, &m_header, saved) != 0)
            return false;
        __user_cap_data_struct reduced[2] = {saved[0], saved[1]};
        reduced[0].effective &=
            ~((1u << CAP_DAC_OVERRIDE) | (1u << CAP_DAC_READ_SEARCH) | (1u << CAP_FOWNER));
        return syscall(SYS_capset, &m_header, reduced) == 0;
    }

    QString m_folder;
    __user_cap_header_struct m_header{};
    __user_cap_data_struct m_saved[2]{};
    bool m_dropped = false;
};

namespace IntakeTest {

// A PDF text string: PDFDocEncoding (Latin-1 here) as a literal, or UTF-16BE with its byte order
// mark as a hex string.
inline QByteArray pdfString(const QString& text, bool utf16)
{
    if (utf16) {
        QByteArray hex = "<FEFF";
        for (QChar c : text)
            hex += QByteArray::number(c.unicode(), 16).rightJustified(4, '0').toUpper();
        return hex + ">";
    }
    QByteArray literal = "(";
    for (char c : text.toLatin1()) {
        if (c == '(' || c == ')' || c == '\\')
            literal += '\\';
        literal += c;
    }
    return literal + ")";
}

// A one-page PDF with the given Info entries (name, value as written), version 1.minor.
inline QByteArray smallPdf(const QList<QPair<QByteArray, QByteArray>>& info, int minor = 4)
{
    QList<QByteArray> objects = {"<< /Type /Catalog /Pages 2 0 R >>",
                                 "<< /Type /Pages /Kids [3 0 R] /Count 1 >>",
                                 "<< /Type /Page /Parent 2 0 R /MediaBox [0 0 200 200] >>"};
    QByteArray dictionary = "<<";
    for (const auto& entry : info)
        dictionary += " /" + entry.first + " " + entry.second;
    objects << dictionary + " >>";
    return HandWrittenPdf(objects, minor, " /Info " + QByteArray::number(objects.size()) + " 0 R");
}

inline bool writeFile(const QString& path, const QByteArray& data)
{
    QFile file(path);
    return file.open(QIODevice::WriteOnly) && file.write(data) == data.size();
}

#ifdef PELLAM_BIN_DIR
// The program's PDF component, from a program that links it or from the build's library folder;
// false when there is none.
inline bool registerPdfComponent()
{
    using Register = void (*)();
    const char* symbol = "_Z24RegisterCorePdfComponentv";
    auto function = reinterpret_cast<Register>(dlsym(RTLD_DEFAULT, symbol));
    if (!function) {
        const QString library =
            QStringLiteral(PELLAM_BIN_DIR) + QStringLiteral("/../lib/libpellam_pdfcore.so");
        void* handle = dlopen(QFile::encodeName(library).constData(), RTLD_NOW | RTLD_GLOBAL);
        function = handle ? reinterpret_cast<Register>(dlsym(handle, symbol)) : nullptr;
    }
    if (function)
        function();
    return function != nullptr;
}
#endif

} // namespace IntakeTest

// A host that asks through its scripted user, which records what the store asked and showed,
// with options set by the test.
class RecordingHost : public DefaultStoreHost
{
public:
    RecordingHost() : DefaultStoreHost(&user) {}

    QVariant option(const QString& key, const QVariant& fallback) override
    {
        return options.value(key, fallback);
    }
    void showFileInformation(LibraryContext*, int fileId) override { singleDialogs << fileId; }
    void showMultipleFileInformation(LibraryContext*, const QList<int>& fileIds) override
    {
        multipleDialogs << fileIds;
    }

    ScriptedUserInteraction user;
    int& answer = user.answer;
    QHash<QString, QVariant> options;
    QStringList& questions = user.questions;
    QStringList& messages = user.messages;
    QStringList& progressCaptions = user.progressCaptions;
    QList<int>& progressRanges = user.progressRanges;
    QList<int> singleDialogs;
    QList<QList<int>> multipleDialogs;
};

namespace IntakeTest {

// The document properties of real files, for the contexts of the tests.
inline IDocumentPropertyAccess& properties()
{
    static DocumentPropertyAccess access;
    return access;
}

// Gives a context the test's host and the real document properties.
inline void wire(LibraryContext& context, IStoreHost& host)
{
    context.host = &host;
    context.properties = &properties();
}

// The real document properties with a call before every read, on the reading thread, for tests
// that watch or hold the intake's reads.
class HookedProperties : public IDocumentPropertyAccess
{
public:
    bool read(const QString& path, SummaryProperties& texts) override
    {
        if (beforeRead)
            beforeRead();
        return properties().read(path, texts);
    }
    bool readOpensFile(const QString& path) const override { return properties().readOpensFile(path); }
    SummaryWrite write(const QString& path, const SummaryProperties& values,
                       const SummaryFields& fields) override
    {
        return properties().write(path, values, fields);
    }

    std::function<void()> beforeRead;
};

} // namespace IntakeTest

/*
 * Checks a selection against a fixed, case-sensitive list of convertible extensions, and carries a
 * menu command to the main program through CTarnwickDispatch. InvokeCommand makes the paths
 * absolute and checks a convert request before any call. It then calls Show, followed by either
 * AddFile for each path or a single ConvertToPDF. Every failure becomes a translated message in
 * the Outcome, and ok is set only at the end.
 */
#include "Shell/ShellMenu.h"

#include "Shell/TarnwickDispatch.h"

#include "Platform/bus/BusNames.h"

#include <QCoreApplication>
#include <QFileInfo>

namespace ShellMenu {
namespace {

QString tr(const char* text)
{
    return QCoreApplication::translate("ShellMenu", text);
}

} // namespace

const QStringList& ConvertibleExtensions()
{
    static const QStringList kExtensions = {
        ".doc", ".xls",  ".ppt", ".rtf",   ".docm", ".xps", ".jpg",  ".gif", ".tif", ".bmp", ".png",
        ".ico", ".html", ".txt", ".csv",   ".docx", ".dot", ".dotx", ".egt", ".odt", ".ott", ".wpd",
        ".wps", ".wpt",  ".wri", ".xhtml", ".ps",   ".odp", ".otp",  ".pps", ".sti", ".sxi", ".ods",
        ".ots", ".stc",  ".sxc", ".xlk",   ".xlsx", ".psd", ".tiff", ".sxw", ".htm", ".jpeg"};
    return kExtensions;
}

bool IsConvertibleFile(const QString& path)
{
    const QFileInfo info(path);
    if (info.isDir())
        return false;
    const QString name = info.fileName();
    // The last dot wins: "a.tar.doc" yields ".doc". A name that is only an extension, such as
    // ".txt", yields ".txt" and counts as convertible.
    const int dot = name.lastIndexOf(QLatin1Char('.'));
    if (dot < 0)
        return false;
    // QStringList::contains compares case-sensitively by default, so "A.DOC" is refused.
    return ConvertibleExtensions().contains(name.mid(dot));
}

bool ConvertEnabled(const QStringList& paths)
{
    // An empty list never enters the loop and returns true.
    for (const QString& path : paths) {
        if (!IsConvertibleFile(path))
            return false;
    }
    return true;
}

Outcome InvokeCommand(Verb verb, const QStringList& paths, CTarnwickDispatch& dispatch)
{
    Outcome outcome;
    QStringList absolute;
    for (const QString& path : paths)
        absolute << QFileInfo(path).absoluteFilePath();
    if (verb == ConvertVerb) {
        for (const QString& path : std::as_const(absolute)) {
            // The check runs on the absolute paths, so a separator in the current folder's name is
            // caught as well.
            if (path.contains(TarnwickBus::kConvertPathSeparator)) {
                outcome.message = tr("无法转换 %1：路径中含有“####”。").arg(path);
                return outcome;
            }
        }
        if (!ConvertEnabled(absolute)) {
            outcome.message = tr("所选项目中有不能转换为 PDF 的文件或文件夹。");
            return outcome;
        }
    }

    // A call the program refused says why; any other failure means it could not be reached.
    auto failed = [&] {
        // call clears the refusal at every call, so the text read here belongs to the call that
        // just failed.
        outcome.message = !dispatch.refusal().isEmpty()
                              ? dispatch.refusal()
                              : tr("无法连接沛澜智慧文档管理主程序，请确认它已安装并能够启动。");
        return outcome;
    };
    if (!dispatch.Show())
        return failed();
    if (verb == AddVerb) {
        for (const QString& path : std::as_const(absolute)) {
            int added = 0;
            if (!dispatch.AddFile(path, &added))
                return failed();
            outcome.added += added;
        }
        // A non-empty selection where the program counted no additions is reported as a failure,
        // even though every call reached it. An empty selection still ends with ok.
        if (!absolute.isEmpty() && outcome.added == 0) {
            outcome.message = tr("没有文件被添加到库中：默认库没有打开，或这些文件已在库中。");
            return outcome;
        }
    } else {
        int result = 0;
        if (!dispatch.ConvertToPDF(absolute.join(TarnwickBus::kConvertPathSeparator), &result))
            return failed();
    }
    outcome.ok = true;
    return outcome;
}

} // namespace ShellMenu

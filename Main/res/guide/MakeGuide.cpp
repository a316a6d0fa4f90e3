// Builds the quick-start guide: the guide's HTML and its pictures laid out on A4 pages, written
// with Qt's own PDF writer. Runs at build time: MakeGuide <guide.html> <output.pdf>.
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QGuiApplication>
#include <QImage>
#include <QPageLayout>
#include <QPageSize>
#include <QPdfWriter>
#include <QRegularExpression>
#include <QSaveFile>
#include <QTextDocument>

#include <cstdio>

int main(int argc, char** argv)
{
    QGuiApplication app(argc, argv);
    const QStringList args = QCoreApplication::arguments();
    if (args.size() != 3) {
        std::fprintf(stderr, "usage: MakeGuide <guide.html> <output.pdf>\n");
        return 2;
    }
    QFile source(args.at(1));
    if (!source.open(QIODevice::ReadOnly)) {
        std::fprintf(stderr, "MakeGuide: cannot read %s\n", qPrintable(args.at(1)));
        return 1;
    }
    const QString html = QString::fromUtf8(source.readAll());

    QTextDocument document;
    document.setDefaultFont(QFont(QStringLiteral("Noto Sans CJK SC"), 10));
    // The pictures beside the page, by the names the page uses.
    const QDir folder = QFileInfo(args.at(1)).absoluteDir();
    for (const QFileInfo& picture :
         QDir(folder.filePath(QStringLiteral("images"))).entryInfoList({"*.png"})) {
        QImage image(picture.absoluteFilePath());
        if (image.isNull()) {
            std::fprintf(stderr, "MakeGuide: cannot read %s\n", qPrintable(picture.absoluteFilePath()));
            return 1;
        }
        document.addResource(QTextDocument::ImageResource,
                             QUrl(QStringLiteral("images/") + picture.fileName()), image);
    }
    // A picture the page names but that is not there would stall the layout: refuse it at once.
    static const QRegularExpression picture(QStringLiteral("src=\"([^\"]+)\""));
    for (auto match = picture.globalMatch(html); match.hasNext();) {
        const QString name = match.next().captured(1);
        if (document.resource(QTextDocument::ImageResource, QUrl(name)).isNull()) {
            std::fprintf(stderr, "MakeGuide: missing picture %s\n", qPrintable(name));
            return 1;
        }
    }
    document.setHtml(html);

    const QString output = args.at(2);
    // Only a whole guide takes the final name, through a temporary name of its own.
    QSaveFile file(output);
    if (!file.open(QIODevice::WriteOnly)) {
        std::fprintf(stderr, "MakeGuide: cannot write %s\n", qPrintable(output));
        return 1;
    }
    {
        QPdfWriter writer(&file);
        writer.setPageSize(QPageSize(QPageSize::A4));
        writer.setPageMargins(QMarginsF(18, 18, 18, 18), QPageLayout::Millimeter);
        writer.setResolution(150);
        writer.setTitle(QStringLiteral("沛澜智慧文档管理 快速入门"));
        writer.setCreator(QStringLiteral("Pellam Document"));
        document.print(&writer);
    }
    if (!file.commit()) {
        std::fprintf(stderr, "MakeGuide: cannot write %s\n", qPrintable(output));
        return 1;
    }
    return 0;
}

#pragma once

#include <QByteArray>
#include <QList>
#include <QPair>
#include <QString>

// Small PDF files made with qpdf for the tests of the real component.
struct PdfFixture
{
    enum class Encoding
    {
        PdfDoc,
        Utf16
    };

    QString version = QStringLiteral("1.7");
    // Info entries such as "/Title"; each written in the given encoding.
    QList<QPair<QByteArray, QString>> info;
    Encoding encoding = Encoding::PdfDoc;
    bool encrypted = false;
    QString userPassword;
    QString ownerPassword;
    int pages = 1;
    // Text drawn on each page in Helvetica.
    QByteArray pageText = "Hello Pellam";
};

// Writes the fixture to path; false when qpdf failed.
bool WritePdfFixture(const QString& path, const PdfFixture& fixture);

// The version and the Info entry of a file as qpdf reads it (empty when it does not open).
QString PdfFileVersion(const QString& path, const QString& password = QString());
QString PdfFileInfo(const QString& path, const QByteArray& key, const QString& password = QString());
bool PdfFileIsEncrypted(const QString& path, const QString& password);

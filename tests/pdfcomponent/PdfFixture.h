#pragma once

#include <QString>

#include <qpdf/QPDF.hh>

#include <functional>
#include <map>
#include <string>
#include <vector>

// Small PDFs made by the tests with qpdf.
namespace PdfFixture {

struct Page
{
    double width = 612;
    double height = 792;
    int rotate = 0;
    std::string text; // drawn in Helvetica
};

enum class Encryption
{
    None,
    Rc4_40,
    Aes128,
    Aes256
};

struct Spec
{
    std::vector<Page> pages = {Page{}};
    std::map<std::string, std::string> info; // "/Title" -> raw string bytes
    std::string version = "1.4";
    Encryption encryption = Encryption::None;
    std::string userPassword;
    std::string ownerPassword = "owner";
    bool allowPrint = true;
    bool allowHighResPrint = true;
    bool allowCopy = true;
    bool allowModify = true;
    bool allowAnnotate = true;
    bool linearize = false;
    std::function<void(QPDF&)> edit; // anything else, before writing
};

bool write(const QString& path, const Spec& spec);

// A PDF written byte by byte: objects[i] is the body of object i + 1. With an xref the file has a
// table and a trailer (root 1 0 R, plus trailerExtra); without, only the objects.
struct Raw
{
    std::vector<std::string> objects;
    std::string header = "1.4";
    std::string trailerExtra;
    bool xref = true;
    bool trailer = true;
};
QByteArray raw(const Raw& spec);
bool writeBytes(const QString& path, const QByteArray& bytes);
// A stream object's body.
std::string stream(const std::string& dictionary, const std::string& data);

std::string utf16be(const QString& text);
QByteArray readAll(const QString& path);

} // namespace PdfFixture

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

std::string utf16be(const QString& text);
QByteArray readAll(const QString& path);

} // namespace PdfFixture

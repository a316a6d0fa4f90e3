#pragma once

#include <QString>

#include <optional>

// What a file's encryption allows, read from the file on disk (keys and answers as CODES.md
// lists them for GetAnalysisInfo).
class PdfSecurityAnalysis
{
public:
    // Null when the file does not open with the password; error then holds the reason.
    static std::optional<PdfSecurityAnalysis> analyse(const QString& path, const QString& password,
                                                      int& error);

    QString info(int key) const;

private:
    int answer(int key) const;
    bool bit(int n) const { return (m_permissions >> (n - 1)) & 1; }

    QString m_path;
    QString m_version;
    bool m_encrypted = false;
    bool m_standardHandler = false;
    bool m_needsOpenPassword = false;
    int m_keyBits = 0;
    int m_permissions = -1;
    int m_revision = 0;
    int m_algorithm = 0; // PdfCodes::AnalysisAnswer
};

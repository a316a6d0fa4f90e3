/*
 * Reads a PDF's encryption settings once through qpdf and keeps them as plain fields, which info
 * and answer then turn into analysis codes. analyse opens the file with the given password and
 * records the version, handler, revision, permission bits and key length. It also checks whether
 * the file would open with no password at all. answer maps permission keys onto bits of the /P
 * value, with revision 2 files reading other bits for accessibility and assembly. info gives text
 * for the remaining keys and falls back to answer's number.
 */
#include "Platform/pdf/PdfSecurityAnalysis.h"

#include "Platform/pdf/PdfCodes.h"
#include "Platform/pdf/PdfQpdfSupport.h"

std::optional<PdfSecurityAnalysis> PdfSecurityAnalysis::analyse(const QString& path, const QString& password,
                                                                int& error)
{
    std::unique_ptr<QPDF> pdf = PdfQpdf::open(path, password, error);
    if (!pdf)
        return std::nullopt;
    PdfSecurityAnalysis a;
    a.m_path = path;
    try {
        a.m_version = QString::fromStdString(PdfQpdf::effectiveVersion(*pdf));
        // Zeroed so that an unencrypted file, for which these are not read below, leaves defined
        // values.
        int R = 0, P = 0, V = 0;
        QPDF::encryption_method_e streamMethod{}, stringMethod{}, fileMethod{};
        a.m_encrypted = pdf->isEncrypted(R, P, V, streamMethod, stringMethod, fileMethod);
        if (a.m_encrypted) {
            QPDFObjectHandle encrypt = pdf->getTrailer().getKey("/Encrypt");
            a.m_standardHandler =
                encrypt.isDictionary() && encrypt.getKey("/Filter").isNameAndEquals("/Standard");
            a.m_permissions = P;
            a.m_revision = R;
            QPDFObjectHandle length = encrypt.isDictionary() ? encrypt.getKey("/Length") : QPDFObjectHandle();
            // Zero when /Length is absent or not an integer, which the branches below treat as
            // "not declared".
            const int declared = length.isInteger() ? int(length.getIntValue()) : 0;
            // V decides first, then /Length. For example, V 2 with no /Length gives RC4 40, and V
            // 2 with /Length 128 gives RC4 128. V 4 whose streams are not AES falls through to RC4
            // with the declared length, or 128 when none is declared.
            if (V >= 5) {
                a.m_keyBits = 256;
                a.m_algorithm = PdfCodes::AnswerUnknown;
            } else if (V == 4 && streamMethod == QPDF::e_aes) {
                a.m_keyBits = 128;
                a.m_algorithm = PdfCodes::AnswerAes128;
            } else if (V == 1 || declared == 40 || (V == 2 && declared == 0)) {
                a.m_keyBits = 40;
                a.m_algorithm = PdfCodes::AnswerRc4_40;
            } else {
                a.m_keyBits = declared > 0 ? declared : 128;
                a.m_algorithm = PdfCodes::AnswerRc4_128;
            }
            // Only when a password was given: a second open without one shows whether it was
            // needed, and a failed open counts as needing it. With an empty password the file
            // already opened, so the flag stays false.
            if (!password.isEmpty()) {
                int ignored = 0;
                a.m_needsOpenPassword = !PdfQpdf::open(path, QString(), ignored);
            }
        }
    } catch (const std::exception& e) {
        // Anything qpdf throws while reading the open document is reported like a failure to open.
        error = PdfQpdf::errorCodeOf(e);
        return std::nullopt;
    }
    error = PdfCodes::NoError;
    return a;
}

int PdfSecurityAnalysis::answer(int key) const
{
    using namespace PdfCodes;
    switch (key) {
    case AnalysisSecurityMethod:
        return !m_encrypted ? AnswerNone : m_standardHandler ? AnswerStandardSecurity : AnswerUnknown;
    case AnalysisOpenPassword:
        return m_needsOpenPassword ? AnswerYes : AnswerNo;
    case AnalysisEncryption:
        return m_encrypted ? m_algorithm : AnswerNone;
    default:
        break;
    }
    // Permission keys are taken to run contiguously from AnalysisPrinting to AnalysisAssembly; any
    // other key not handled above answers -1.
    if (key < AnalysisPrinting || key > AnalysisAssembly)
        return -1;
    // An unencrypted file restricts nothing, so every permission is allowed.
    if (!m_encrypted)
        return AnswerAllowed;
    auto allowed = [](bool b) { return b ? AnswerAllowed : AnswerNotAllowed; };
    // Revision 2 files read only bits 3 to 6, so accessibility follows copying (bit 5) and
    // assembly follows changing (bit 4).
    const bool r2 = m_revision < 3;
    switch (key) {
    case AnalysisPrinting:
        if (!bit(3))
            return AnswerNotAllowed;
        // Bit 3 permits printing at all; from revision 3, bit 12 clear limits it to low
        // resolution. For example, R 3 with bit 3 set and bit 12 clear gives AnswerLowResolution.
        return r2 || bit(12) ? AnswerAllowed : AnswerLowResolution;
    case AnalysisChanging:
        return allowed(bit(4));
    case AnalysisCopying:
        return allowed(bit(5));
    case AnalysisCommenting:
        return allowed(bit(6));
    case AnalysisSigning:
        return allowed(bit(6) || (!r2 && bit(9)));
    case AnalysisAccessibility:
        return allowed(r2 ? bit(5) : bit(10));
    case AnalysisAssembly:
        return allowed(r2 ? bit(4) : bit(11));
    default:
        return -1;
    }
}

QString PdfSecurityAnalysis::info(int key) const
{
    switch (key) {
    case PdfCodes::AnalysisFileName:
        return m_path;
    case PdfCodes::AnalysisVersion:
        return m_version;
    case PdfCodes::AnalysisKeyLength:
        // An unencrypted file answers "0", since m_keyBits is never set for it.
        return QString::number(m_keyBits);
    case PdfCodes::AnalysisPermissions:
        return m_encrypted ? QString::number(m_permissions) : QString();
    case PdfCodes::AnalysisRevision:
        return m_encrypted ? QString::number(m_revision) : QString();
    default:
        break;
    }
    // Permission and security keys come through answer, and its -1 for an unknown key becomes
    // empty text.
    const int a = answer(key);
    return a < 0 ? QString() : QString::number(a);
}

#pragma once

#include <QString>

#include <array>

class CPdfLibraryDispatch;

// Labels of the security analysis answers, by answer; untranslated source texts.
extern const std::array<const char*, 13> AnalysisTexts;

// "D:YYYYMMDDHHmmSS..." as "MM DD YYYY, HH:mm:SS"; parts beyond a short text are empty, the
// time zone is ignored; a text without the "D:" prefix gives "Unknown date".
QString FormatPdfDate(const QString& date);

// The label of the analysis answer for key (asked as key + 20); an answer outside the table
// gives the first label.
QString GetAnalysisText(CPdfLibraryDispatch& pdf, int analysisId, int key);

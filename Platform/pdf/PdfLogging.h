#pragma once

#include <QLoggingCategory>

// The PDF component's diagnostics ("pellam.pdf"): what qpdf and MuPDF report.
Q_DECLARE_LOGGING_CATEGORY(lcPdf)

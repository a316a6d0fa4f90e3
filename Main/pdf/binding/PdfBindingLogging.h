#pragma once

#include <QLoggingCategory>

// The PDF binding's diagnostics ("pellam.pdf.binding").
Q_DECLARE_LOGGING_CATEGORY(lcPdfBinding)

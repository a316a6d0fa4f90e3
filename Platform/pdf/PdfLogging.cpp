/*
 * Defines the lcPdf logging category that the PDF sources write their qpdf and MuPDF diagnostics
 * to.
 */
#include "Platform/pdf/PdfLogging.h"

Q_LOGGING_CATEGORY(lcPdf, "pellam.pdf")

/*
 * Defines the logging category that the header declares for the PDF binding.
 */
#include "pdf/binding/PdfBindingLogging.h"

Q_LOGGING_CATEGORY(lcPdfBinding, "pellam.pdf.binding")

#pragma once

#include "pdf/binding/PdfInfoRecord.h"

#include <QString>

class IStoreHost;
struct ConversionTarget;

// True when the name's lower-cased extension is one of the image types that the PDF component
// converts itself (jpg, gif, tif, bmp, png, ico, tiff, jpeg).
bool IsComponentImage(const QString& name);

// Converts an image to a one-page PDF through the PDF component and files it in the library.
// 1 when the file was an image and was converted and handed to the library (also when the library
// added nothing); 0 when it is not such an image, the component cannot be used or a step failed
// (its message shown), so that the caller prints it instead.
int ConvertImageToPdf(const QString& sourcePath, const PdfInfoRecord& record, int collectionId,
                      const ConversionTarget& target, IStoreHost& host);

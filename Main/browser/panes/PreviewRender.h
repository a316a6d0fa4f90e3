#pragma once

#include "browser/panes/PreviewDecision.h"

#include <QImage>
#include <QSize>
#include <QString>

// One preview to make, for a picture of at most that many device pixels. Made on a worker
// thread: it touches no widget and makes its own PDF component instance.
struct PreviewRequest
{
    quint64 generation = 0;
    QString path;
    QSize pixels;
    bool renderOption = true;
    // The folder under which a text preview's page is written, in a private folder of its own.
    QString temporaryBase;
};

struct PreviewResult
{
    quint64 generation = 0;
    QString path;
    PreviewKind kind = PreviewKind::Keep;
    // The picture; null with a message when the file cannot be previewed, or for a file that
    // shows its type's icon (kind Other, no message).
    QImage image;
    QString message;
};

PreviewResult MakePreview(const PreviewRequest& request);

// The resolution at which a page of width x height points fills at most the picture's pixels.
int FitResolution(double widthPoints, double heightPoints, QSize pixels);

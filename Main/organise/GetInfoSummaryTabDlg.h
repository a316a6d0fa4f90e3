#pragma once

#include "organise/InfoTabPage.h"
#include "ui/DialogSeams.h"

class GetInfoBatch;
class QLabel;

// The general page: name, type, location, sizes and times of the file, and the program chooser.
class CGetInfoSummaryTabDlg : public InfoTabPage
{
    Q_OBJECT
public:
    CGetInfoSummaryTabDlg(GetInfoBatch& batch, DialogSeams& seams, QWidget* parent = nullptr);

    void Fill(int file);

    QLabel* name;
    QLabel* type;
    QLabel* location;
    QLabel* size;
    QLabel* sizeOnDisk;
    QLabel* created;
    QLabel* modified;
    QLabel* accessed;

private:
    GetInfoBatch& m_batch;
    DialogSeams& m_seams;
    int m_file = 0;
    QString m_path;
};

// The whole path's type text (after its last "."), and its folder with the trailing "/".
QString FileTypeText(const QString& path);
QString FileLocationText(const QString& path);
// The length rounded up to whole blocks of blockSize; 0 stays 0.
qint64 SizeOnDisk(qint64 length, qint64 blockSize);

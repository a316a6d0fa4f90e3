#pragma once

#include <QString>

// A write that failed because its disk is full or its owner's quota is used up is told as such,
// naming the folder, in every road that writes.

// True for ENOSPC and EDQUOT.
bool IsDiskFullError(int error);
// "磁盘已满……" naming the folder whose disk is full.
QString DiskFullMessage(const QString& folder);
// The disk-full message when error is a full disk, else otherwise.
QString WriteFailureMessage(int error, const QString& folder, const QString& otherwise);
// For a copy of size bytes into folder that failed where the cause was not kept: the disk-full
// message when the folder's disk has no room left for it, else otherwise.
QString CopyFailureMessage(const QString& folder, qint64 size, const QString& otherwise);

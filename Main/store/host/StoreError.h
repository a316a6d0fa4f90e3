#pragma once

#include <QString>

// What every database error of the store is, whatever layer threw it. Code above the store
// catches this type and never sees the SQL wrapper that throws it.
class StoreError
{
public:
    virtual ~StoreError() = default;

    virtual int errorCode() const = 0;
    virtual const QString& errorMessage() const = 0;

protected:
    StoreError() = default;
    StoreError(const StoreError&) = default;
    StoreError& operator=(const StoreError&) = default;
};

#pragma once

#include <QString>

// The intake's word for a library it could not write to (busy, read-only or failed).
QString IntakeDatabaseReason();

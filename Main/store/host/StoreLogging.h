#pragma once

#include <QLoggingCategory>

// The store's diagnostics ("pellam.store"), e.g. what a window-less host was asked and told.
Q_DECLARE_LOGGING_CATEGORY(lcStore)

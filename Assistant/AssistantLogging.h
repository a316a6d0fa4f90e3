#pragma once

#include <QLoggingCategory>

// The assistant's diagnostics ("pellam.assistant"): its start, the watch database, files not added.
Q_DECLARE_LOGGING_CATEGORY(lcAssistant)

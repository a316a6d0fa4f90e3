/*
 * Defines the assistant's logging category that the header declares.
 */
#include "Assistant/AssistantLogging.h"

Q_LOGGING_CATEGORY(lcAssistant, "pellam.assistant")

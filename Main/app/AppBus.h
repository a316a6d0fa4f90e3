#pragma once

#include "Platform/bus/BusNames.h"

#include <QString>

// The main program's own bus names beside the shared ones (BusNames.h): the hand-over of a
// second start to the running first instance.
namespace AppBus {

using TarnwickBus::kApplicationService;
using TarnwickBus::kAssistantService;

// (s commandLine) -> (i): the running instance shows, restores and raises its window; 1 done.
inline const QString kInstancePath = QStringLiteral("/Tarnwick/Instance");
inline const QString kInstanceInterface = QStringLiteral("Tarnwick.Instance");
inline const QString kCommandLineMember = QStringLiteral("COPYDATA_COMMAND_LINE");
// The record's code, kept from the window-message protocol.
inline constexpr int COPYDATA_COMMAND_LINE = 1;

// The single-instance lock of a machine without a session bus, named after the mutex.
inline const QString kInstanceMutexName = QStringLiteral("{6AA247BC-890B-4ad2-AB3A-F3FE55779166-pellam}");

} // namespace AppBus

#pragma once

#include <QString>
#include <QtGlobal>

// The names through which the three programs meet on the D-Bus session bus. Every program
// takes them from here, so both ends of each message always agree.
//
// The five protocol messages are signals of one broadcast interface; the data records are
// method calls to the peer, whose unique bus name stands in for a window handle. A call or
// signal is taken only from the current owner of the peer program's well-known name.
namespace TarnwickBus {

// Well-known names: the main program (also its automation server) and the assistant.
inline const QString kApplicationService = QStringLiteral("Tarnwick.Application");
inline const QString kAssistantService = QStringLiteral("Tarnwick.Assistant");

// The automation object of the main program: Show(), AddFile(s) -> i, ConvertToPDF(s) -> i.
inline const QString kApplicationPath = QStringLiteral("/Tarnwick/Application");
inline const QString kApplicationInterface = QStringLiteral("Tarnwick.Application");
inline const QString kShowMember = QStringLiteral("Show");
inline const QString kAddFileMember = QStringLiteral("AddFile");
inline const QString kConvertToPdfMember = QStringLiteral("ConvertToPDF");
// ConvertToPDF takes all paths in one text, joined by this separator.
inline const QString kConvertPathSeparator = QStringLiteral("####");

// The protocol's broadcast messages: signals on this path and interface.
inline const QString kBroadcastPath = QStringLiteral("/Tarnwick/Broadcast");
inline const QString kBroadcastInterface = QStringLiteral("Tarnwick.Broadcast");
// (s mainAddress): the main program greets the assistant; the argument is its unique name.
inline const QString kAssistantInitSignal = QStringLiteral("TARNWICK_ASSISTANT_INIT");
// (): scans pause and the scan lists are emptied.
inline const QString kAssistantStopSignal = QStringLiteral("TARNWICK_ASSISTANT_STOP");
// (): the watched folders are reloaded and scanning resumes.
inline const QString kAssistantStartSignal = QStringLiteral("TARNWICK_ASSISTANT_START");
// (i idFile): a file record changed; nobody acts on it.
inline const QString kAssistantRefreshFileSignal = QStringLiteral("TARNWICK_ASSISTANT_REFRESH_FILE");
// (): registered only.
inline const QString kAssistantRefreshAllFilesSignal = QStringLiteral("TARNWICK_ASSISTANT_REFRESH_ALLFILES");

// The records, kept with their codes; each is a method named after the record.
inline constexpr quint32 TARNWICK_ASSISTANT_HWND = 0x77777700;
inline constexpr quint32 COPYDATA_SET_LIBRARY_STATE = 0x77777701;
inline constexpr quint32 COPYDATA_LIBRARY_CHANGED = 0x77777702;
inline constexpr quint32 COPYDATA_QUERY_OPEN_LIBRARIES = 0x77777703;
inline constexpr quint32 COPYDATA_OPEN_LIBRARIES = 0x77777704;

// Records the main program receives from the assistant.
inline const QString kAssistantLinkPath = QStringLiteral("/Tarnwick/AssistantLink");
inline const QString kAssistantLinkInterface = QStringLiteral("Tarnwick.AssistantLink");
// (s assistantAddress) -> (): the assistant's answer to the greeting.
inline const QString kAssistantHwndMember = QStringLiteral("TARNWICK_ASSISTANT_HWND");
// (s libraryPath) -> (i): files were added to this library; 0 when no child window is active.
inline const QString kLibraryChangedMember = QStringLiteral("COPYDATA_LIBRARY_CHANGED");
// (as libraryPaths) -> (): the libraries that were open, in the watch list's order.
inline const QString kOpenLibrariesMember = QStringLiteral("COPYDATA_OPEN_LIBRARIES");

// Records the assistant receives from the main program.
inline const QString kAssistantPath = QStringLiteral("/Tarnwick/Assistant");
inline const QString kAssistantInterface = QStringLiteral("Tarnwick.Assistant");
// (i mode, i state, s libraryPath) -> (): mode 1 repository, 0 direct; state 1 open, 0 closed.
inline const QString kSetLibraryStateMember = QStringLiteral("COPYDATA_SET_LIBRARY_STATE");
// () -> (): asks for the open libraries; answered by COPYDATA_OPEN_LIBRARIES.
inline const QString kQueryOpenLibrariesMember = QStringLiteral("COPYDATA_QUERY_OPEN_LIBRARIES");

// Error name of a refused call (a sender that does not own the peer's well-known name).
inline const QString kAccessDeniedError = QStringLiteral("org.freedesktop.DBus.Error.AccessDenied");
inline const QString kLibraryStateFailedError = QStringLiteral("org.freedesktop.DBus.Error.Failed");
// Error name of an automation call that the main program refuses; its message is for the user.
inline const QString kRefusedError = QStringLiteral("Tarnwick.Application.Error.Refused");

// The main program opens at most this many libraries from one COPYDATA_OPEN_LIBRARIES.
inline constexpr int kMaxOpenLibraries = 256;

// Time-outs: a call from a user-interface thread never waits longer than this on the bus
// daemon; a worker thread waits at most kWorkerCallTimeoutMs for the peer's answer.
inline constexpr int kDaemonCallTimeoutMs = 2000;
inline constexpr int kWorkerCallTimeoutMs = 25000;

} // namespace TarnwickBus

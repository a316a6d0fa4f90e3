#pragma once

class CMainFrame;
class CommandRouter;
class UpdateService;
class IUserInteraction;
class QObject;

// Hooks the options dialog (1536) into the frame's commands and makes the update service, which
// the application starts from the Help command (1519) and from its start-up schedule. Call once
// the frame exists and before the schedule runs. Returns the update service (owned by parent).
UpdateService* InstallOptionsAndUpdates(QObject& parent, IUserInteraction& user, CMainFrame& frame,
                                        CommandRouter& router);

#pragma once

class CMainFrame;
class CommandRouter;
class CTarnwickApp;
class UpdateService;

// Hooks the options dialog (1536) into the frame's commands and the update check into the
// application, which starts it from the Help command (1519) and from its start-up schedule. Call
// once the frame exists and before the schedule runs. Returns the update service (owned by app).
UpdateService* InstallOptionsAndUpdates(CTarnwickApp& app, CMainFrame& frame, CommandRouter& router);

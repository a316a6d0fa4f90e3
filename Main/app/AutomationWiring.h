#pragma once

class CMainFrame;
class QObject;

// Serves the automation object on the session bus for the running program (the frame's
// automation object). A program that the bus started stays hidden until Show and ends when its
// last client has gone while it is still hidden; once shown it stays. The server's objects are
// children of owner.
void InstallAutomationServer(QObject& owner, CMainFrame* frame, bool automationStart);

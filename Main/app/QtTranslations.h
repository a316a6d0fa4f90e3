#pragma once

class QCoreApplication;

// Loads Qt's own Chinese texts (standard buttons, file dialogs, "already exists") so that every
// standard dialog speaks the program's language. False when they are not installed.
bool InstallQtTranslations(QCoreApplication* app);

#pragma once

class CLibraryDatabase;

// The schema version the upgrade brings every library to.
constexpr int kLibrarySchemaVersion = 10;

// The stored version; 0 when it cannot be read (no table, no row).
int GetSchemaVersion(CLibraryDatabase& database);
// Brings the library up to kLibrarySchemaVersion one step at a time; each step runs in its own
// write transaction and only when the version read inside it asks for that step, so a step never
// runs twice, also with two processes upgrading at once. A step that fails is rolled back and
// ends the chain, leaving the version where it was. False only when the version table can
// neither be read nor created.
bool UpgradeLibrarySchema(CLibraryDatabase& database);

// The steps. Each does nothing (and returns true) unless the stored version is the one before
// it; false when it failed and was rolled back.
bool CreateVersionTable(CLibraryDatabase& database); // also gives an empty version table version 1
bool UpgradeToVersion2(CLibraryDatabase& database);
bool UpgradeToVersion3(CLibraryDatabase& database);
bool UpgradeToVersion4(CLibraryDatabase& database);
bool UpgradeToVersion5(CLibraryDatabase& database);
bool UpgradeToVersion6(CLibraryDatabase& database);
bool UpgradeToVersion7(CLibraryDatabase& database);
bool UpgradeToVersion8(CLibraryDatabase& database);
bool UpgradeToVersion9(CLibraryDatabase& database);
bool UpgradeToVersion10(CLibraryDatabase& database);

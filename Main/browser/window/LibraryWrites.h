#pragma once

// True for a library window's command that writes to the library: grey while the library is
// opened read-only.
bool CommandWritesLibrary(int id);

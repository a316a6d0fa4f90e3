#pragma once

// The program's optional libraries (the PDF component, the document property formats), which it
// does not link so that their dependencies are not loaded at the start: each is loaded once, on
// the first use of what it holds, from the program's own library folder.

// The function symbol of the library fileName ("libpellam_....so"), loading the library on the
// first call for it; null (with a warning) when the library or the symbol is missing. Thread-safe.
void* ProgramModuleSymbol(const char* fileName, const char* symbol);

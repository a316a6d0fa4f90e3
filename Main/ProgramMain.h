#pragma once

// The main program's own start, in the library that its start program loads: argc and argv as
// main() has them, and the wait for the font configuration that the start program began to read.
extern "C" int PellamDocumentMain(int argc, char** argv, void (*waitFontConfiguration)());

#pragma once

// Registers the full PDF component under its ProgID without loading it: its library (MuPDF, qpdf
// and what they pull in: a quarter of the program's start-up) is loaded on the first creation,
// from the program's own library folder as a plugin.
void RegisterPdfComponentOnFirstUse();

// The rich document model: the in-memory form of every topic body, snippet and report page.
//
// Design note. The model is pure data: no window, no project, no database. It links only the
// platform layers (run time, component streams) and Qt Core and Gui (QImage decodes
// pictures, only to draw or measure them). Text is QString, counted in UTF-16 units like the stored
// forms count it; 8-bit text is QByteArray and every conversion names its code page
// (zvcodepages.h). Lengths round halves to even, pixel scaling rounds halves away from zero
// (zvmath.h). Readers never trust stored counts: every count or length is checked against the bytes
// that remain before anything is allocated, and nesting is bounded (platform/rtl/readlimits.h).
// Patterns from documents go through SubstitutePattern (zvpattern.h), never through Format.
// Random numbers, the clock and new ids come from ZVEnvironment() (zvenvironment.h), so fixtures
// are repeatable. Everything runs on the thread that owns the documents; nothing is locked.
//
// One library (vlx_document_model). It knows no format: the INI, CSS, RTF, DOCX and ZVF forms of
// its objects are functions of document/formats/<format>/, which read the objects through their
// accessors. The model's own streamed form (the component stream of styles, lists and templates)
// stays here; style collections are read with ReadStyleCollection (zvinfo.h), never with the
// component reader's collection reading. zvdump.h gives the canonical text dump tests compare.
//
// This header holds the process-wide switches of the model, set once at start-up.
#pragma once

namespace vlx::model {

struct TZVProcessSwitches {
  bool CompareStyleNames = false;       // style equality also compares style names
  bool ResetStandardOnMerge = true;     // merged-in styles lose their "standard" mark
  bool KeepNumberedListsApart = false;  // smart merging never reuses a numbered list style
  int GraphicCacheLimit = 100;          // live pictures kept per document (at least 3 per cache)
};

TZVProcessSwitches& ProcessSwitches();

}  // namespace vlx::model

// RTF of a root document with its headers and footers.
//
// A root document's properties hold the RTF options and up to six header and footer documents.
// With zvrtfSaveHeaderFooter (and no selection save) they go into the same RTF file as "header",
// "footer", "headerf", "footerf", "headerl" and "footerl" groups. The file has one font table, one
// colour table and one style sheet, so a header or footer with a style sheet of its own is first
// copied, through ZVF, into a hidden root document over the main style sheet; the styles that adds
// are removed again after the save, except those an item of the saved documents came to use (the
// template mapping may switch an item to one of them).
//
// Failures: every failure, the two style-template refusals included, makes the save answer false;
// nothing is written to the stream when the refusal comes before the writing. The DOCX writer uses
// TZVHFSavingData the same way.
#pragma once

#include <QString>
#include <array>
#include <memory>
#include <vector>

#include "document/formats/rtf/rtfwriter.h"

namespace vlx::formats {

// The six places, by index: 0 normal header, 1 normal footer, 2 first-page header, 3 first-page
// footer, 4 even-page header, 5 even-page footer.
vlx::model::TZVFullHeaderFooterType HeaderFooterTypeOfPlace(int aIndex);

class TZVHFSavingData {
 public:
  static constexpr int PlaceCount = 6;
  // False (nothing done) for an index outside 0..5.
  bool SetZVByIndex(int aIndex, std::unique_ptr<vlx::model::TZVRootData> aCopy);
  bool GetZVByIndex(int aIndex, vlx::model::TZVRootData*& aCopy) const;
  bool SetZVDataByIndex(int aIndex, vlx::model::TCustomZVData* aZVData);
  bool GetZVDataByIndex(int aIndex, vlx::model::TCustomZVData*& aZVData) const;
  // Checks the document against the main one, copies it when it has a style sheet of its own, and
  // stores the document to write for the place (the copy's, or aZVData itself).
  void ProcessZVData(int aIndex, vlx::model::TCustomZVData* aZVData, vlx::model::TCustomZVData& aMain);
  void StoreStylesCount(const vlx::model::TZVStyle& aZVStyle);
  // Frees the styles added since StoreStylesCount, last first, each kind while its last style is
  // not used by an item of aUsers (documents over this style sheet and their sub-documents).
  void RestoreStylesCount(vlx::model::TZVStyle& aZVStyle, const std::vector<vlx::model::TCustomZVData*>& aUsers);
  // The documents over aMain's style sheet that were saved: aMain and the places not copied.
  std::vector<vlx::model::TCustomZVData*> StyleUsers(vlx::model::TCustomZVData& aMain) const;
  // EZediVeruError "Headers/footers must use StyleTemplates of the main document" when the main
  // document uses style templates and aZVData's style sheet has other ones; "Headers/footers and
  // main document have mismatched values of UseStyleTemplates and/or StyleTemplateInsertMode" when
  // the two differ in using style templates. Nothing for a nil document.
  static void CheckStyleTemplates(vlx::model::TCustomZVData* aZVData, vlx::model::TCustomZVData& aMain);
  TZVRTFHeadersFooters HeadersFooters() const;

  int TextStylesCount = 0;
  int ParaStylesCount = 0;
  int ListStylesCount = 0;

 private:
  std::array<std::unique_ptr<vlx::model::TZVRootData>, PlaceCount> FCopies;
  std::array<vlx::model::TCustomZVData*, PlaceCount> FDocs{};
};

// Nil for a nil document or one over the main style sheet; else a hidden root document over the
// main style sheet holding a copy of aZVData (the caller owns it). The copy's reading adds the
// styles the main sheet lacks.
std::unique_ptr<vlx::model::TZVRootData> MakeHeaderFooterCopy(vlx::model::TCustomZVData* aZVData,
                                                              vlx::model::TCustomZVData& aMain);

// The save of a root document: with zvrtfSaveHeaderFooter, no selection and at least one header or
// footer, with them (into a new file, or the stream); otherwise the document alone. aPath: the folder
// (with its final separator) of items written as files of their own (a file's save: its folder).
bool SaveRootRTF(vlx::model::TCustomZVData& aRoot, const QString& aFileName, bool aSelectionOnly,
                 vlx::model::TColor aColor);
bool SaveRootRTFToStream(vlx::model::TCustomZVData& aRoot, vlx::rtl::TStream& aStream, bool aSelectionOnly,
                         vlx::model::TColor aColor, const QString& aPath = QString());

}  // namespace vlx::formats

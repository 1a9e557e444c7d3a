// The font, colour and style-sheet tables of one RTF save. Control words that name a font, a colour
// or a style refer to these tables by number; the numbers never change once given out in a save.
//
// Item writers see the abstract TCustomZVRTFTables: while the tables are filled they register the
// fonts and colours they will use, and while the document is written they ask for their numbers.
// TZVRTFTables is the one implementation (the RTF writer's, also the DOCX writer's font table).
// A font is its name compared without regard to case together with its exact charset; a colour is
// its exact value; clNone is never in the colour list. Lookups of unknown entries answer -1.
#pragma once

#include <QString>
#include <vector>

#include "document/model/zvcodepages.h"
#include "document/model/zvlists.h"
#include "document/model/zvstyletypes.h"
#include "document/model/zvtypes.h"

namespace vlx::model {
class TCustomZVFontInfo;
struct TZVMarkerFont;
}  // namespace vlx::model

namespace vlx::formats {

class TCustomZVRTFTables {
 public:
  virtual ~TCustomZVRTFTables() = default;
  virtual void ClearColors() = 0;
  virtual void ClearFonts() = 0;
  // Registers a colour; duplicates and clNone are ignored.
  virtual void AddColor(vlx::model::TColor aColor) = 0;
  // The font number of the style's font name and charset (added when new).
  virtual int AddFontFromStyle(const vlx::model::TCustomZVFontInfo& aTextStyle) = 0;
  // The text part of a style template: its font name when valid (else "Arial", added only for a
  // root template), its charset when valid (else DEFAULT_CHARSET); -1 when nothing was added.
  virtual int AddFontFromStyleEx(const vlx::model::TCustomZVFontInfo& aTextStyle,
                                 vlx::model::TZVFontInfoProperties aValidProperties, bool aRoot) = 0;
  // A font by name and charset (marker fonts, equation fonts).
  virtual int AddFont(const QString& aFontName, vlx::model::TFontCharset aCharset) = 0;
  // The colour's number, -1 when absent.
  virtual int GetColorIndex(vlx::model::TColor aColor) const = 0;
  virtual int GetFontStyleIndex(const vlx::model::TCustomZVFontInfo& aTextStyle) const = 0;
  virtual int GetFontIndex(const QString& aFontName, vlx::model::TFontCharset aCharset) const = 0;
  // The style-sheet map of style-template mode: the template number behind each style-sheet entry.
  virtual void ClearStyleSheetMap() {}
  virtual void AddStyleSheetMap(int aStyleTemplateNo) {}
  // The first entry of the template; with aCharStyle, the linked character entry right after it
  // when there is one; -1 when absent.
  virtual int GetStyleSheetIndex(int aStyleTemplateNo, bool aCharStyle) const { return -1; }

  int AddFont(const vlx::model::TZVMarkerFont& aFont);
  int GetFontIndex(const vlx::model::TZVMarkerFont& aFont) const;
};

struct TZVRTFFontTableItem {
  QString FontName;
  vlx::model::TFontCharset Charset = vlx::model::DEFAULT_CHARSET;
};

// The fonts in table order (index = RTF font number).
class TZVRTFFontTable {
 public:
  int Count() const { return static_cast<int>(FItems.size()); }
  const TZVRTFFontTableItem& Get(int aIndex) const { return FItems.at(static_cast<std::size_t>(aIndex)); }
  void Put(int aIndex, const TZVRTFFontTableItem& aItem) { FItems.at(static_cast<std::size_t>(aIndex)) = aItem; }
  // The first entry with an equal lower-cased name and an equal charset, else -1.
  int Find(const QString& aFontName, vlx::model::TFontCharset aCharset) const;
  int AddUnique(const QString& aFontName, vlx::model::TFontCharset aCharset);
  void Clear() {
    FItems.clear();
    FLowerNames.clear();
  }

 private:
  std::vector<TZVRTFFontTableItem> FItems;
  std::vector<QString> FLowerNames;
};

class TZVRTFTables : public TCustomZVRTFTables {
 public:
  void ClearColors() override { FColorList.clear(); }
  void ClearFonts() override { FFontTable.Clear(); }
  void AddColor(vlx::model::TColor aColor) override;
  int AddFontFromStyle(const vlx::model::TCustomZVFontInfo& aTextStyle) override;
  int AddFontFromStyleEx(const vlx::model::TCustomZVFontInfo& aTextStyle,
                         vlx::model::TZVFontInfoProperties aValidProperties, bool aRoot) override;
  int AddFont(const QString& aFontName, vlx::model::TFontCharset aCharset) override {
    return FFontTable.AddUnique(aFontName, aCharset);
  }
  int GetColorIndex(vlx::model::TColor aColor) const override;
  int GetFontStyleIndex(const vlx::model::TCustomZVFontInfo& aTextStyle) const override;
  int GetFontIndex(const QString& aFontName, vlx::model::TFontCharset aCharset) const override {
    return FFontTable.Find(aFontName, aCharset);
  }
  void ClearStyleSheetMap() override { FStyleSheetMap.Clear(); }
  void AddStyleSheetMap(int aStyleTemplateNo) override { FStyleSheetMap.Add(aStyleTemplateNo); }
  int GetStyleSheetIndex(int aStyleTemplateNo, bool aCharStyle) const override;
  using TCustomZVRTFTables::AddFont;
  using TCustomZVRTFTables::GetFontIndex;

  const TZVRTFFontTable& FontTable() const { return FFontTable; }
  const std::vector<vlx::model::TColor>& ColorList() const { return FColorList; }
  const vlx::model::TZVIntegerList& StyleSheetMap() const { return FStyleSheetMap; }

 private:
  TZVRTFFontTable FFontTable;
  std::vector<vlx::model::TColor> FColorList;
  vlx::model::TZVIntegerList FStyleSheetMap;
};

}  // namespace vlx::formats

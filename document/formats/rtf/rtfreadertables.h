// What the RTF reader collects besides the group state: the font table, colour table, style sheet,
// list and list-override tables, and the picture and object being read.
#pragma once

#include <QByteArray>
#include <QString>
#include <memory>
#include <unordered_map>
#include <vector>

#include "document/formats/rtf/rtfreaderstate.h"
#include "document/model/zvcodepages.h"

namespace vlx::formats {

enum class TZVRTFFontFamily : std::uint8_t {
  rtf_ff_Default,
  rtf_ff_Roman,
  rtf_ff_Swiss,
  rtf_ff_Modern,
  rtf_ff_Script,
  rtf_ff_Decorative,
  rtf_ff_Symbol,
  rtf_ff_BiDi
};

struct TZVRTFFont {
  int Number = 0;
  QString Name;
  TZVRTFFontFamily Family{};
  vlx::model::TFontCharset Charset = vlx::model::DEFAULT_CHARSET;
};

class TZVRTFFontList {
 public:
  int Count() const { return static_cast<int>(FFonts.size()); }
  bool Valid(int aIndex) const { return aIndex >= 0 && aIndex < Count(); }
  TZVRTFFont& Get(int aIndex) { return FFonts[static_cast<std::size_t>(aIndex)]; }
  const TZVRTFFont& Get(int aIndex) const { return FFonts[static_cast<std::size_t>(aIndex)]; }
  TZVRTFFont& Add(int aNumber);
  TZVRTFFont& Last() { return FFonts.back(); }
  void Clear() { FFonts.clear(); }
  // Never negative, also for an empty table.
  int GetFontIndex(int aNumber, int aDefault) const;
  // "Arial Cyr" with charset 204 becomes "Arial" (and the other charset suffixes).
  void RemoveCharsetSuffixes();

 private:
  std::vector<TZVRTFFont> FFonts;
};

class TZVRTFColorList {
 public:
  int Count() const { return static_cast<int>(FColors.size()); }
  bool Valid(int aIndex) const { return aIndex >= 0 && aIndex < Count(); }
  TColor Get(int aIndex) const { return FColors[static_cast<std::size_t>(aIndex)]; }
  void Put(int aIndex, TColor aColor) { FColors[static_cast<std::size_t>(aIndex)] = aColor; }
  // Appends the automatic colour.
  void Add() { FColors.push_back(vlx::model::clWindowText); }
  void RemoveLast() {
    if (!FColors.empty()) FColors.pop_back();
  }
  void Clear() { FColors.clear(); }

 private:
  std::vector<TColor> FColors;
};

enum class TZVRTFStyleSheetType : std::uint8_t { rtf_sst_Char, rtf_sst_Par, rtf_sst_Sect, rtf_sst_Table };

class TZVRTFStyleSheetEntry {
 public:
  void Assign(const TZVRTFReaderState& aState);
  TZVRTFParaProperties ParaProps;
  TZVRTFCharProperties CharProps;
  bool Additive = false, Hidden = false;
  int Number = 0;
  TZVRTFStyleSheetType StyleType = TZVRTFStyleSheetType::rtf_sst_Char;
  int BasedOnIndex = -1, NextIndex = -1, LinkIndex = -1;
  int BasedOnNumber = -1, NextNumber = -1, LinkNumber = -1;
  QString Name;
  bool QuickAccess = false;
};

class TZVRTFStyleSheet {
 public:
  int Count() const { return static_cast<int>(FEntries.size()); }
  bool Valid(int aIndex) const { return aIndex >= 0 && aIndex < Count(); }
  TZVRTFStyleSheetEntry& Get(int aIndex) { return *FEntries[static_cast<std::size_t>(aIndex)]; }
  const TZVRTFStyleSheetEntry& Get(int aIndex) const { return *FEntries[static_cast<std::size_t>(aIndex)]; }
  TZVRTFStyleSheetEntry& Add();
  TZVRTFStyleSheetEntry& Last() { return *FEntries.back(); }
  void Clear();
  int GetEntry(int aNumber) const;
  int GetParaEntry(int aNumber);
  int GetCharEntry(int aNumber);
  void CalculateLinks();

 private:
  std::vector<std::unique_ptr<TZVRTFStyleSheetEntry>> FEntries;
  int FLastParaIndex = -1, FLastCharIndex = -1;
};

enum class TZVRTFLevelFollow97 : std::uint8_t { rtf_lf_Tab, rtf_lf_Space, rtf_lf_None };

class TZVRTFListLevel97 : public TZVRTFCustomMarkerProperties {
 public:
  TZVRTFListLevel97() { Reset(); }
  void Reset() override;
  void AssignDefinedProperties(const TZVRTFListLevel97& aSource);
  TZVRTFFlagSet<TZVRTFMarkerProp97> DefinedProperties97;
  bool OldStyle = false, Legal = false, NoRestart = false;
  QString Text;
  QByteArray Numbers;
  TZVRTFLevelFollow97 Follow = TZVRTFLevelFollow97::rtf_lf_Tab;
  int LeftIndentTw = 0, FirstIndentTw = 0, TabPosTw = -1000;
  bool FontSizeDefined = false, IndentsUpdated = false;
};

class TZVRTFList97 {
 public:
  int Count() const { return static_cast<int>(FLevels.size()); }
  // Below 9, missing levels are appended as copies of the last one, each 720 twips further in;
  // nullptr for an index outside 0..8 that does not exist.
  TZVRTFListLevel97* Get(int aIndex);
  TZVRTFListLevel97& AddLevel();
  TZVRTFListLevel97& LastLevel() { return *FLevels.back(); }
  int Id = 0, TemplateId = 0;
  bool Simple = false;
  bool LevelsCut = false;  // levels past the read limit were left out
  QByteArray Name;

 private:
  std::vector<std::unique_ptr<TZVRTFListLevel97>> FLevels;
};

class TZVRTFListTable97 {
 public:
  int Count() const { return static_cast<int>(FLists.size()); }
  bool Valid(int aIndex) const { return aIndex >= 0 && aIndex < Count(); }
  TZVRTFList97& Get(int aIndex) { return *FLists[static_cast<std::size_t>(aIndex)]; }
  TZVRTFList97& Add();
  TZVRTFList97& Last() { return *FLists.back(); }
  void Clear() {
    FLists.clear();
    FIds.clear();
    FIndexed = 0;
  }
  // The first list with the id, -1 when none; a hash lookup, so overrides cost the same however
  // many lists there are.
  int IndexOfId(int aId) const;

 private:
  std::vector<std::unique_ptr<TZVRTFList97>> FLists;
  // The first index of each id among the lists before the last (only the last one's id may still
  // change), filled as lists are added.
  mutable std::unordered_map<int, int> FIds;
  mutable int FIndexed = 0;
};

struct TZVRTFListOverrideLevel97 {
  bool UseStart = false, OverrideFormat = false;
  int Start = 1;
  bool Used = false;
  TZVRTFListLevel97& ListLevel() {
    if (!FListLevel) FListLevel = std::make_unique<TZVRTFListLevel97>();
    return *FListLevel;
  }

 private:
  std::unique_ptr<TZVRTFListLevel97> FListLevel;
};

class TZVRTFListOverride97 {
 public:
  int Count() const { return static_cast<int>(FLevels.size()); }
  TZVRTFListOverrideLevel97& Get(int aIndex) { return *FLevels[static_cast<std::size_t>(aIndex)]; }
  TZVRTFListOverrideLevel97& AddNew();
  TZVRTFListOverrideLevel97* GetLastLevel() { return FLevels.empty() ? nullptr : FLevels.back().get(); }
  bool HasFormatOverride() const;
  int ListIndex = -1, Number = 0, OverrideCount = 0;
  bool LevelsCut = false;  // levels past the read limit were left out

 private:
  std::vector<std::unique_ptr<TZVRTFListOverrideLevel97>> FLevels;
};

class TZVRTFListOverrideTable97 {
 public:
  int Count() const { return static_cast<int>(FOverrides.size()); }
  bool Valid(int aIndex) const { return aIndex >= 0 && aIndex < Count(); }
  TZVRTFListOverride97& Get(int aIndex) { return *FOverrides[static_cast<std::size_t>(aIndex)]; }
  TZVRTFListOverride97& Add();
  TZVRTFListOverride97& Last() { return *FOverrides.back(); }
  void Clear() {
    FOverrides.clear();
    FNumbers.clear();
    FIndexed = 0;
  }
  // The first override with the number, -1 when none; a hash lookup as TZVRTFListTable97::IndexOfId.
  int IndexOfNumber(int aNumber) const;

 private:
  std::vector<std::unique_ptr<TZVRTFListOverride97>> FOverrides;
  mutable std::unordered_map<int, int> FNumbers;
  mutable int FIndexed = 0;
};

enum class TZVRTFPictureType : std::uint8_t {
  rtf_pict_EMF,
  rtf_pict_PNG,
  rtf_pict_JPEG,
  rtf_pict_MacPict,
  rtf_pict_PmMetafile,
  rtf_pict_WMF,
  rtf_pict_DIB,
  rtf_pict_DDB
};

struct TZVRTFPicture {
  TZVRTFPictureType PicType = TZVRTFPictureType::rtf_pict_EMF;
  int MetafileMapMode = 0;
  int PicW = 0, PicH = 0, PicWGoalTw = 0, PicHGoalTw = 0;
  int PicScaleX = 100, PicScaleY = 100;
  int WBMWidthBytes = 0, WBMBitsPixel = 1, WBMPlanes = 1;
  bool MetafileWithBitmap = false, ShpPict = false;
  // The picture data; DIB data are kept after a 14-byte gap for the file header.
  QByteArray Data;
  int SuggestedWidthTw = 0, SuggestedHeightTw = 0;
};

enum class TZVRTFObjectType : std::uint8_t {
  rtf_obj_Emb,
  rtf_obj_Link,
  rtf_obj_AutLink,
  rtf_obj_Sub,
  rtf_obj_Pub,
  rtf_obj_ICEmb,
  rtf_obj_HTML,
  rtf_obj_OCX
};

struct TZVRTFObject {
  TZVRTFObjectType ObjType{};
  QByteArray Data;
  int WidthTw = 0, HeightTw = 0;
};

}  // namespace vlx::formats

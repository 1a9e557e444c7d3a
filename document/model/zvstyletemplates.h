// The style templates of a style sheet: the collection the sheet owns, and what the sheet asks of
// it to record which style properties deviate from their templates.
//
// This is the collection's frame only: the templates themselves (names, parents, masks, their text
// and paragraph properties, ZVST files) come with the style-template piece, which fills in this
// class. Until then the collection holds none; a style whose template is not found is measured
// against the defaults, as the template operations define for a missing template.
#pragma once

#include <QString>

#include "document/model/zvcolors.h"
#include "document/model/zvstyletypes.h"

namespace vlx::ini {
class TCustomIniFile;
}

namespace vlx::model {

class TZVStyle;
class TFontInfo;
class TParaInfo;

class TZVStyleTemplateCollection {
 public:
  TZVStyleTemplateCollection() = default;
  TZVStyleTemplateCollection(const TZVStyleTemplateCollection&) = delete;
  TZVStyleTemplateCollection& operator=(const TZVStyleTemplateCollection&) = delete;

  int Count() const { return 0; }
  void Clear() {}
  void Assign(const TZVStyleTemplateCollection& aSource) {}
  void ConvertToDifferentUnits(const TZVStyle& aZVStyle, TZVStyleUnits aOldUnits, TZVStyleUnits aNewUnits) {}
  // Re-resolves the parent and next references of the templates.
  void UpdateReferences() {}
  // Empties the style's ModifiedProperties, then adds what differs from its template (found by
  // StyleTemplateId) and, for text, its paragraph template (ParaStyleTemplateId); without
  // templates, what differs from the defaults.
  void UpdateModifiedTextStyleProperties(TFontInfo& aTextStyle) const;
  void UpdateModifiedParaStyleProperties(TParaInfo& aParaStyle) const;
  // "STItemCount", then the templates.
  void SaveToINI(vlx::ini::TCustomIniFile& aIni, const QString& aSection) const;
  void LoadFromINI(const vlx::ini::TCustomIniFile& aIni, const QString& aSection) { Clear(); }
};

}  // namespace vlx::model

// A sheet with an extra text and paragraph style, a two-level list and two templates, for the
// format tests that write a sheet and read it back.
#pragma once

#include "document/model/zvliststyles.h"
#include "document/model/zvparastyles.h"
#include "document/model/zvstyle.h"
#include "document/model/zvstyletemplates.h"
#include "document/model/zvtextstyles.h"

namespace vlx::testing {

// Adds entries of each style kind to aSheet and changes two of its plain settings, giving a round
// trip values that differ from one another. Entries are appended, so their indexes depend on what
// the sheet already holds, and a second call would add a second set. Normal must be created before
// the heading that names it as parent.
inline void FillSampleSheet(vlx::model::TZVStyle& aSheet) {
  using namespace vlx::model;
  aSheet.SpacesInTab = 4;
  aSheet.UseSound = false;
  TFontInfo& code = aSheet.TextStyles().AddFont(QStringLiteral("Courier New"), 9, clMaroon, clNone, {});
  // The quotes in the name check that a format escapes them.
  code.SetStyleName(QStringLiteral("Code \"inline\""));
  TParaInfo& quote = aSheet.ParaStyles().Add();
  quote.SetStyleName(QStringLiteral("Quote"));
  quote.SetLeftIndent(24);
  quote.SetSpaceAfter(6);
  quote.SetAlignment(TZVAlignment::zvaJustify);
  TZVListInfo& list = aSheet.ListStyles().Add();
  list.SetStyleName(QStringLiteral("Steps"));
  TZVListLevel& first = list.AddLevel();
  first.ListType = TZVListType::zvlstDecimal;
  first.FormatString = QStringLiteral("%0:s.");
  first.LeftIndent = 24;
  list.AddLevel().ListType = TZVListType::zvlstLowerAlpha;
  TZVStyleTemplate& normal = aSheet.StyleTemplates().Add();
  normal.SetName(QStringLiteral("Normal"));
  normal.ParaStyle().SetSpaceAfter(4);
  normal.SetValidParaProperties({TZVParaInfoProperty::zvpiSpaceAfter});
  TZVStyleTemplate& heading = aSheet.StyleTemplates().Add();
  heading.SetName(QStringLiteral("heading 1"));
  // Linked by id; normal is still used after another Add, so its reference must stay valid.
  heading.SetParentId(normal.Id());
  heading.TextStyle().SetSizeDouble(32);
  heading.ParaStyle().SetOutlineLevel(1);
  heading.SetValidTextProperties({TZVFontInfoProperty::zvfiSize});
}

}  // namespace vlx::testing

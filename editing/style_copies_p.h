// Style copies with one property changed, for the editor helper's conversions. Private to editing/.
#pragma once

#include "document/model/zvparastyles.h"
#include "document/model/zvstyle.h"
#include "document/model/zvtextstyles.h"

namespace vlx::editing {

// An equal text style, or a new non-standard copy, with one property changed.
template <class FSet>
int TextStyleWith(vlx::model::TZVStyle& aStyle, int aStyleNo, FSet aSet) {
  vlx::model::TFontInfos& styles = aStyle.TextStyles();
  if (aStyleNo < 0 || aStyleNo >= styles.Count()) return aStyleNo;
  vlx::model::TFontInfo copy(nullptr);
  copy.Assign(styles[aStyleNo]);
  aSet(copy);
  copy.SetStandard(false);
  return styles.FindSuchStyleEx(aStyleNo, copy, vlx::model::TZVFontInfoProperties::Full());
}

// The same for a paragraph style.
template <class FSet>
int ParaStyleWith(vlx::model::TZVStyle& aStyle, int aParaNo, FSet aSet) {
  vlx::model::TParaInfos& styles = aStyle.ParaStyles();
  if (aParaNo < 0 || aParaNo >= styles.Count()) return aParaNo;
  vlx::model::TParaInfo copy(nullptr);
  copy.Assign(styles[aParaNo]);
  aSet(copy);
  copy.SetStandard(false);
  return styles.FindSuchStyleEx(aParaNo, copy, vlx::model::TZVParaInfoProperties::Full());
}

}  // namespace vlx::editing

#include "document/model/zvstyletemplates.h"

#include "document/model/zvparastyles.h"
#include "document/model/zvtextstyles.h"
#include "platform/ini/inifile.h"

namespace vlx::model {

void TZVStyleTemplateCollection::UpdateModifiedTextStyleProperties(TFontInfo& aTextStyle) const {
  aTextStyle.SetModifiedProperties({});
  aTextStyle.IncludeModifiedProperties2(TZVFontInfoProperties::Full());
}

void TZVStyleTemplateCollection::UpdateModifiedParaStyleProperties(TParaInfo& aParaStyle) const {
  aParaStyle.SetModifiedProperties({});
  aParaStyle.IncludeModifiedProperties2(TZVParaInfoProperties::Full());
}

void TZVStyleTemplateCollection::SaveToINI(vlx::ini::TCustomIniFile& aIni, const QString& aSection) const {
  aIni.WriteInteger(aSection, QStringLiteral("STItemCount"), Count());
}

}  // namespace vlx::model

#include "document/model/zvliststyles.h"

#include "platform/ini/inifile.h"

namespace vlx::model {

TZVListInfo::TZVListInfo(TCustomZVInfos* aCollection) : TCustomZVInfo(aCollection) {
  InitStyleName(QStringLiteral("List Style"));
}

const vlx::componentstream::TClassInfo& TZVListInfo::Info() {
  static vlx::componentstream::TClassInfo info(QStringLiteral("TZVListInfo"), &TCustomZVInfo::Info());
  return info;
}

TZVListInfos::TZVListInfos(TZVStyle* aOwner)
    : TCustomZVInfos([](TCustomZVInfos* c) { return std::make_unique<TZVListInfo>(c); }, aOwner) {}

void TZVListInfos::SaveToINI(vlx::ini::TCustomIniFile& aIni, const QString& aSection) const {
  aIni.WriteInteger(aSection, QStringLiteral("ListCount"), Count());
}

void TZVListInfos::LoadFromINI(const vlx::ini::TCustomIniFile&, const QString&) { Clear(); }

void TZVListInfos::SaveCSSToStream(vlx::rtl::TStream&, const QByteArray&, int) const {}

}  // namespace vlx::model

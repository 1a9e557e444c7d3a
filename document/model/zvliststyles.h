// The list styles of a style sheet: the collection the sheet owns and streams with its other styles.
//
// This is the collection's frame only: the list style entry (levels, markers, fonts, pictures) comes
// with the list-style piece, which fills in the entry class and the per-entry forms below. Until then
// the collection holds no entries: its INI form is the count alone, its CSS nothing.
#pragma once

#include <QByteArray>
#include <QString>

#include "document/model/zvinfo.h"

namespace vlx::ini {
class TCustomIniFile;
}
namespace vlx::rtl {
class TStream;
}

namespace vlx::model {

class TZVListInfo : public TCustomZVInfo {
 public:
  explicit TZVListInfo(TCustomZVInfos* aCollection);
  static const vlx::componentstream::TClassInfo& Info();
  const vlx::componentstream::TClassInfo& StreamClass() const override { return Info(); }
  QString DefaultStyleName() const override { return QStringLiteral("List Style"); }
  void ConvertToDifferentUnits(const TZVStyle& aZVStyle, TZVStyleUnits aOldUnits, TZVStyleUnits aNewUnits) override {}
};

class TZVListInfos : public TCustomZVInfos {
 public:
  explicit TZVListInfos(TZVStyle* aOwner);

  // "ListCount", then the list styles.
  void SaveToINI(vlx::ini::TCustomIniFile& aIni, const QString& aSection) const;
  void LoadFromINI(const vlx::ini::TCustomIniFile& aIni, const QString& aSection);
  // The list classes of HTML output, under aTitle (written before the first rule only).
  void SaveCSSToStream(vlx::rtl::TStream& aStream, const QByteArray& aTitle, int aOptions) const;
};

}  // namespace vlx::model

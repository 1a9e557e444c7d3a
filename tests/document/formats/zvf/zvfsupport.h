// A document set up as the program sets up the editors that store topic bodies, and stream helpers.
#pragma once

#include <QByteArray>
#include <QStringList>
#include <memory>

#include "document/formats/zvf/zvfreader.h"
#include "document/formats/zvf/zvfwriter.h"
#include "document/model/zvroot.h"
#include "document/model/zvstyle.h"
#include "platform/rtl/streams.h"
#include "platform/rtl/warnings.h"

namespace vlx::testing {

// The stored-content options: binary, text and paragraph styles, unknown styles and large image
// indexes read as 0.
inline vlx::model::TZVFOptions StoredContentOptions() {
  using vlx::model::TZVFOption;
  return {TZVFOption::zvfoConvUnknownStylesToZero, TZVFOption::zvfoConvLargeImageIdxToZero, TZVFOption::zvfoSaveBinary,
          TZVFOption::zvfoSaveTextStyles, TZVFOption::zvfoSaveParaStyles};
}

struct TZvfDocument {
  vlx::model::TZVStyle Style;
  vlx::model::TZVRootData Data{&Style};

  explicit TZvfDocument(bool aStoredContent = true) {
    if (!aStoredContent) return;
    auto& p = *Data.RootProperties();
    p.ZVFOptions = StoredContentOptions();
    p.UseStyleTemplates = true;
    p.DocumentPixelsPerInch = 96;
  }
  vlx::model::TZVDataRootProperties& Props() { return *Data.RootProperties(); }

  QByteArray Save(bool aRoot = true) {
    vlx::rtl::TBytesStream out;
    ok = vlx::formats::SaveZVFToStream(Data, out, false, vlx::model::clNone, nullptr, nullptr, aRoot);
    return out.Bytes();
  }
  bool Load(const QByteArray& aBytes) {
    vlx::rtl::TBytesStream in(aBytes);
    vlx::model::TColor color = vlx::model::clNone;
    Warnings.Clear();
    return vlx::formats::LoadZVFFromStream(Data, in, color, nullptr, nullptr, Warnings);
  }
  bool Insert(const QByteArray& aBytes, int aIndex) {
    vlx::rtl::TBytesStream in(aBytes);
    vlx::model::TColor color = vlx::model::clNone;
    Warnings.Clear();
    return vlx::formats::InsertZVFFromStream(Data, in, aIndex, color, nullptr, nullptr, false, Warnings);
  }
  // The texts of the last read's warnings.
  QStringList WarningTexts() const {
    QStringList texts;
    for (const vlx::rtl::TReadWarning& w : Warnings.Items()) texts << w.Text;
    return texts;
  }
  bool ok = false;
  vlx::rtl::TReadWarnings Warnings;
};

}  // namespace vlx::testing

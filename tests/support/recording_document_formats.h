// A stand-in for the formats the model calls: records every call and puts the former formats back
// when it goes.
#pragma once

#include <QStringList>

#include "document/model/zvdata.h"
#include "platform/rtl/warnings.h"

namespace vlx::test {

// Takes the place of the model's document formats while it lives and turns each call into a line
// of text, kept in call order. The constructor installs the object and remembers the one it
// replaced, which the destructor puts back, so nested recorders must end in reverse order of
// creation.
class TRecordingDocumentFormats : public vlx::model::IZVDocumentFormats {
 public:
  TRecordingDocumentFormats() : FSaved(vlx::model::SetDocumentFormats(this)) {}
  ~TRecordingDocumentFormats() override { vlx::model::SetDocumentFormats(FSaved); }
  // A copy would put the former formats back when it ended, while the first recorder was still in
  // use.
  TRecordingDocumentFormats(const TRecordingDocumentFormats&) = delete;
  TRecordingDocumentFormats& operator=(const TRecordingDocumentFormats&) = delete;

  void AddTextNLW(vlx::model::TCustomZVData&, const QString& s, std::int32_t aStyleNo, std::int32_t aFirst,
                  std::int32_t aOther, bool aSingle, const QString& aTag) override {
    // Text "a", style 0, first 1, other 2, single true and tag "t" give "AddTextNLW a 0 1 2 1 t".
    FCalls << QStringLiteral("AddTextNLW %1 %2 %3 %4 %5 %6")
                  .arg(s)
                  .arg(aStyleNo)
                  .arg(aFirst)
                  .arg(aOther)
                  .arg(aSingle ? 1 : 0)
                  .arg(aTag);
  }
  void SaveZVF(vlx::model::TCustomZVData&, vlx::rtl::TStream&, const vlx::model::TZVPageSave* aPage) override {
    FCalls << (aPage ? QStringLiteral("SaveZVF page") : QStringLiteral("SaveZVF"));
  }
  bool LoadZVF(vlx::model::TCustomZVData&, vlx::rtl::TStream&) override {
    FCalls << QStringLiteral("LoadZVF");
    // Reports success without touching the stream or the document, so the caller carries on with
    // the data it had.
    return true;
  }
  bool LoadRTF(vlx::model::TCustomZVData&, vlx::rtl::TStream&, const QString& aFileName,
               vlx::rtl::TReadWarnings&) override {
    FCalls << QStringLiteral("LoadRTF ") + aFileName;
    return true;
  }

  const QStringList& Calls() const { return FCalls; }

 private:
  vlx::model::IZVDocumentFormats* FSaved;
  QStringList FCalls;
};

}  // namespace vlx::test

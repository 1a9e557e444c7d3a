// A stand-in for the whole-document operations of the formats: records every call and restores
// the table it replaced when it goes.
#pragma once

#include <QStringList>

#include "document/model/zvdata.h"

namespace vlx::test {

class TRecordingDocumentFormats {
 public:
  TRecordingDocumentFormats() : FSaved(vlx::model::DocumentFormats()) {
    using namespace vlx::model;
    TZVDocumentFormats& f = DocumentFormats();
    f.AddTextNLW = [this](TCustomZVData&, const QString& s, std::int32_t aStyleNo, std::int32_t aFirst,
                          std::int32_t aOther, bool aSingle, const QString& aTag) {
      FCalls << QStringLiteral("AddTextNLW %1 %2 %3 %4 %5 %6")
                    .arg(s)
                    .arg(aStyleNo)
                    .arg(aFirst)
                    .arg(aOther)
                    .arg(aSingle ? 1 : 0)
                    .arg(aTag);
    };
    f.Save = [this](TCustomZVData&, TZVDocOperation aOperation, vlx::rtl::TStream&, const void*) {
      FCalls << QStringLiteral("Save ") + Name(aOperation);
    };
    f.Load = [this](TCustomZVData&, TZVDocOperation aOperation, vlx::rtl::TStream&, const void*) {
      FCalls << QStringLiteral("Load ") + Name(aOperation);
      return true;
    };
  }
  ~TRecordingDocumentFormats() { vlx::model::DocumentFormats() = FSaved; }
  TRecordingDocumentFormats(const TRecordingDocumentFormats&) = delete;
  TRecordingDocumentFormats& operator=(const TRecordingDocumentFormats&) = delete;

  const QStringList& Calls() const { return FCalls; }

 private:
  static QString Name(vlx::model::TZVDocOperation aOperation) {
    static const char* const kNames[] = {"ZVF", "RTF", "DocX", "HTML", "Text"};
    return QString::fromLatin1(kNames[static_cast<int>(aOperation)]);
  }
  vlx::model::TZVDocumentFormats FSaved;
  QStringList FCalls;
};

}  // namespace vlx::test

#include "document/formats/docoperations.h"

#include <map>

#include "document/formats/text/textformat.h"
#include "document/formats/zvf/zvfformat.h"
#include "platform/rtl/exception.h"

namespace vlx::formats {

using vlx::model::TZVDocOperation;

namespace {

struct TEntry {
  TZVDocSaveProc Save;
  TZVDocLoadProc Load;
};

std::map<TZVDocOperation, TEntry>& Entries() {
  static std::map<TZVDocOperation, TEntry> entries;
  return entries;
}

}  // namespace

void SetDocumentOperation(TZVDocOperation aOperation, TZVDocSaveProc aSave, TZVDocLoadProc aLoad) {
  Entries()[aOperation] = TEntry{std::move(aSave), std::move(aLoad)};
}

void InstallBuiltInDocumentOperations() {
  static bool installed = false;
  if (installed) return;
  installed = true;
  RegisterZVFDocumentOperations();
  RegisterTextDocumentOperations();
  vlx::model::TZVDocumentFormats& table = vlx::model::DocumentFormats();
  table.AddTextNLW = [](vlx::model::TCustomZVData& aData, const QString& aStr, std::int32_t aStyleNo,
                        std::int32_t aFirstParaNo, std::int32_t aOtherParaNo, bool aDefAsSingleParagraph,
                        const QString& aTag) {
    AddTextNLW(aData, aStr, aStyleNo, aFirstParaNo, aOtherParaNo, aDefAsSingleParagraph, aTag);
  };
  table.Save = [](vlx::model::TCustomZVData& aData, TZVDocOperation aOperation, vlx::rtl::TStream& aStream,
                  const void* aOptions) {
    auto it = Entries().find(aOperation);
    if (it == Entries().end() || !it->second.Save)
      throw vlx::model::EZediVeruError(QStringLiteral("Saving in this format is not available"));
    it->second.Save(aData, aStream, aOptions);
  };
  table.Load = [](vlx::model::TCustomZVData& aData, TZVDocOperation aOperation, vlx::rtl::TStream& aStream,
                  const void* aOptions) {
    auto it = Entries().find(aOperation);
    if (it == Entries().end() || !it->second.Load)
      throw vlx::model::EZediVeruError(QStringLiteral("Loading this format is not available"));
    return it->second.Load(aData, aStream, aOptions);
  };
}

}  // namespace vlx::formats

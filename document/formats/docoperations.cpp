#include "document/formats/docoperations.h"

#include "document/formats/text/textformat.h"
#include "document/formats/zvf/zvfformat.h"
#include "platform/rtl/exception.h"

namespace vlx::formats {

using vlx::model::TCustomZVData;
using vlx::model::TZVDocOperation;

void SetDocumentOperation(TZVDocOperation aOperation, TZVDocSaveProc aSave, TZVDocLoadProc aLoad) {
  vlx::model::TZVDocumentFormats& table = vlx::model::DocumentFormats();
  // Each operation goes in front of what the table held; other operations pass through.
  if (aSave) {
    auto previous = table.Save;
    table.Save = [previous, aOperation, aSave](TCustomZVData& aData, TZVDocOperation anOperation,
                                               vlx::rtl::TStream& aStream, const void* aOptions) {
      if (anOperation == aOperation) return aSave(aData, aStream, aOptions);
      if (!previous) throw vlx::model::EZediVeruError(QStringLiteral("Saving in this format is not available"));
      previous(aData, anOperation, aStream, aOptions);
    };
  }
  if (aLoad) {
    auto previous = table.Load;
    table.Load = [previous, aOperation, aLoad](TCustomZVData& aData, TZVDocOperation anOperation,
                                               vlx::rtl::TStream& aStream, const void* aOptions) {
      if (anOperation == aOperation) return aLoad(aData, aStream, aOptions);
      if (!previous) throw vlx::model::EZediVeruError(QStringLiteral("Loading this format is not available"));
      return previous(aData, anOperation, aStream, aOptions);
    };
  }
}

void InstallBuiltInDocumentOperations() {
  static const bool installed = [] {
    RegisterZVFDocumentOperations();
    RegisterTextDocumentOperations();
    vlx::model::DocumentFormats().AddTextNLW = [](TCustomZVData& aData, const QString& aStr, std::int32_t aStyleNo,
                                                  std::int32_t aFirstParaNo, std::int32_t aOtherParaNo,
                                                  bool aDefAsSingleParagraph, const QString& aTag) {
      AddTextNLW(aData, aStr, aStyleNo, aFirstParaNo, aOtherParaNo, aDefAsSingleParagraph, aTag);
    };
    return true;
  }();
  (void)installed;
}

}  // namespace vlx::formats

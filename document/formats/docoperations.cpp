#include "document/formats/docoperations.h"

#include "document/formats/rtf/rtfimport.h"
#include "document/formats/text/textformat.h"
#include "document/formats/zvf/zvfformat.h"
#include "document/model/zvdata.h"

namespace vlx::formats {

using vlx::model::TCustomZVData;

namespace {

class TBuiltInDocumentFormats : public vlx::model::IZVDocumentFormats {
 public:
  void AddTextNLW(TCustomZVData& aData, const QString& aStr, std::int32_t aStyleNo, std::int32_t aFirstParaNo,
                  std::int32_t aOtherParaNo, bool aDefAsSingleParagraph, const QString& aTag) override {
    vlx::formats::AddTextNLW(aData, aStr, aStyleNo, aFirstParaNo, aOtherParaNo, aDefAsSingleParagraph, aTag);
  }
  void SaveZVF(TCustomZVData& aData, vlx::rtl::TStream& aStream, const vlx::model::TZVPageSave* aPage) override {
    SaveZVFSubDocument(aData, aStream, aPage);
  }
  bool LoadZVF(TCustomZVData& aData, vlx::rtl::TStream& aStream) override {
    return AppendZVFSubDocument(aData, aStream);
  }
  bool LoadRTF(TCustomZVData& aData, vlx::rtl::TStream& aStream, const QString& aFileName,
               vlx::rtl::TReadWarnings& aWarnings) override {
    InstallRTFReading();
    return LoadRTFIntoDocument(aData, aStream, aFileName, aWarnings);
  }
};

}  // namespace

void InstallBuiltInDocumentOperations() {
  static TBuiltInDocumentFormats formats;
  static const bool installed = [] {
    vlx::model::SetDocumentFormats(&formats);
    return true;
  }();
  (void)installed;
}

}  // namespace vlx::formats

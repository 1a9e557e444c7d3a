#include "document/formats/rtf/rtfformat.h"

#include "document/formats/registry.h"
#include "document/formats/rtf/rtfheaders.h"
#include "document/formats/rtf/rtfwriter.h"
#include "document/model/zvroot.h"

namespace vlx::formats {

using namespace vlx::model;

namespace {

// A root document with its headers and footers when its options ask for them; a sub-document alone.
void WriteRTF(TCustomZVData& aData, vlx::rtl::TStream& aStream, bool aSelectionOnly) {
  bool ok = false;
  if (aData.GetAbsoluteRootData() == &aData) {
    ok = SaveRootRTFToStream(aData, aStream, aSelectionOnly, clWindow);
  } else {
    TZVRTFSavingData saving;
    ok = SaveRTFToStream(aData, aStream, aSelectionOnly, 0, clWindow, saving, TZVRTFDocType::zvrtfdtMain, true, false);
  }
  if (!ok) throw EZediVeruError(QStringLiteral("The document could not be written as RTF"));
}

}  // namespace

void InstallRTFDocumentOperation() {
  static const bool installed = [] {
    auto previous = DocumentFormats().Save;
    DocumentFormats().Save = [previous](TCustomZVData& aData, TZVDocOperation aOperation, vlx::rtl::TStream& aStream,
                                        const void* aOptions) {
      if (aOperation == TZVDocOperation::zvdoRTF) {
        WriteRTF(aData, aStream, false);
        return;
      }
      if (!previous) throw EZediVeruError(QStringLiteral("Saving in this format is not available"));
      previous(aData, aOperation, aStream, aOptions);
    };
    return true;
  }();
  (void)installed;
}

void WithRTFOptionsOption(TCustomZVData& aData, const TZVFormatOptions& aOptions, const std::function<void()>& aWrite) {
  TZVDataRootProperties* props = aData.RootProperties();
  const TZVRTFOptions saved = props ? props->RTFOptions : TZVRTFOptions{};
  if (props && aOptions.Has(QStringLiteral("rtf-options")))
    props->RTFOptions = RTFOptionsFromInt(static_cast<unsigned>(aOptions.Int(QStringLiteral("rtf-options"), 0)));
  try {
    aWrite();
  } catch (...) {
    if (props) props->RTFOptions = saved;
    throw;
  }
  if (props) props->RTFOptions = saved;
}

void RegisterRTFFormats(TZVFormatRegistry& aRegistry) {
  InstallRTFDocumentOperation();
  aRegistry.Register(
      {.Name = QStringLiteral("rtf"),
       .Extensions = {QStringLiteral("rtf")},
       .Write =
           [](vlx::rtl::TStream& aStream, const TZVDocumentRef& aDocument, const TZVFormatOptions& aOptions) {
             TCustomZVData& data = *aDocument.Data;
             WithRTFOptionsOption(data, aOptions,
                                  [&] { WriteRTF(data, aStream, aOptions.Bool(QStringLiteral("selection"), false)); });
           },
       .NeedsDocument = true});
}

}  // namespace vlx::formats

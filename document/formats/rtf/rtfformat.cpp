#include "document/formats/rtf/rtfformat.h"

#include "document/formats/registry.h"
#include "document/formats/rtf/rtfheaders.h"
#include "document/formats/rtf/rtfimport.h"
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

void ReadRTF(vlx::rtl::TStream& aStream, TCustomZVData& aData, const TZVFormatOptions& aOptions) {
  auto* root = dynamic_cast<TZVRootData*>(&aData);
  std::unique_ptr<TZVRTFReaderProperties> local;
  TZVRTFReaderProperties* props = root ? static_cast<TZVRTFReaderProperties*>(root->GetRTFProperties()) : nullptr;
  if (!props) {
    local = std::make_unique<TZVRTFReaderProperties>(&aData);
    props = local.get();
  }
  if (aOptions.Bool(QStringLiteral("program"), false)) SetProgramRTFReadingSettings(*props);
  if (aOptions.Bool(QStringLiteral("winhelp"), false)) {
    props->SkipHiddenText = false;
    props->IgnoreNotes = false;
  }
  const QString savedBase = props->BasePath;
  if (aOptions.Has(QStringLiteral("base-path"))) props->BasePath = aOptions.Str(QStringLiteral("base-path"));
  const TZVRTFErrorCode code = props->ReadFromStream(aStream, aData, false);
  props->BasePath = savedBase;
  if (code != TZVRTFErrorCode::rtf_ec_OK) throw EZediVeruError(RTFErrorCodeName(code));
}

void RegisterRTFFormats(TZVFormatRegistry& aRegistry) {
  InstallRTFDocumentOperation();
  InstallRTFReading();
  aRegistry.Register(
      {.Name = QStringLiteral("rtf"),
       .Extensions = {QStringLiteral("rtf")},
       .Read = [](vlx::rtl::TStream& aStream, const TZVDocumentRef& aDocument,
                  const TZVFormatOptions& aOptions) { ReadRTF(aStream, *aDocument.Data, aOptions); },
       .Write =
           [](vlx::rtl::TStream& aStream, const TZVDocumentRef& aDocument, const TZVFormatOptions& aOptions) {
             TCustomZVData& data = *aDocument.Data;
             WithRTFOptionsOption(data, aOptions,
                                  [&] { WriteRTF(data, aStream, aOptions.Bool(QStringLiteral("selection"), false)); });
           },
       .NeedsDocument = true});
}

}  // namespace vlx::formats

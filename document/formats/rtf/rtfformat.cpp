#include "document/formats/rtf/rtfformat.h"

#include "document/formats/registry.h"
#include "document/formats/rtf/rtfheaders.h"
#include "document/formats/rtf/rtfimport.h"
#include "document/formats/rtf/rtfwriter.h"
#include "document/model/zvroot.h"
#include "platform/rtl/warnings.h"

namespace vlx::formats {

using namespace vlx::model;

namespace {

// A root document with its headers and footers when its options ask for them; a sub-document alone.
void WriteRTF(TCustomZVData& aData, vlx::rtl::TStream& aStream, const TZVRtfWriteOptions& aOptions) {
  bool ok = false;
  const TColor color = aOptions.Background.value_or(clWindow);
  if (aData.GetAbsoluteRootData() == &aData) {
    ok = SaveRootRTFToStream(aData, aStream, aOptions.Selection, color, aOptions.Path);
  } else {
    TZVRTFSavingData saving;
    saving.Path = aOptions.Path;
    ok = SaveRTFToStream(aData, aStream, aOptions.Selection, 0, color, saving, TZVRTFDocType::zvrtfdtMain, true, false);
  }
  if (!ok) throw EZediVeruError(QStringLiteral("The document could not be written as RTF"));
}

}  // namespace

void WithRTFOptionsOption(TCustomZVData& aData, const std::optional<unsigned>& aOptions,
                          const std::function<void()>& aWrite) {
  TZVDataRootProperties* props = aData.RootProperties();
  const TZVRTFOptions saved = props ? props->RTFOptions : TZVRTFOptions{};
  if (props && aOptions) props->RTFOptions = RTFOptionsFromInt(*aOptions);
  try {
    aWrite();
  } catch (...) {
    if (props) props->RTFOptions = saved;
    throw;
  }
  if (props) props->RTFOptions = saved;
}

std::optional<unsigned> RTFOptionsOption(const TZVFormatOptions& aText) {
  if (!aText.Has(QStringLiteral("rtf-options"))) return std::nullopt;
  return static_cast<unsigned>(aText.Int(QStringLiteral("rtf-options"), 0));
}

void ReadRTF(vlx::rtl::TStream& aStream, TCustomZVData& aData, const TZVRtfReadOptions& aOptions,
             vlx::rtl::TReadWarnings& aWarnings) {
  auto* root = dynamic_cast<TZVRootData*>(&aData);
  std::unique_ptr<TZVRTFReaderProperties> local;
  TZVRTFReaderProperties* props = root ? static_cast<TZVRTFReaderProperties*>(root->GetRTFProperties()) : nullptr;
  if (!props) {
    local = std::make_unique<TZVRTFReaderProperties>(&aData);
    props = local.get();
  }
  if (aOptions.Program) SetProgramRTFReadingSettings(*props);
  if (aOptions.WinHelp) {
    props->SkipHiddenText = false;
    props->IgnoreNotes = false;
  }
  const QString savedBase = props->BasePath;
  if (aOptions.BasePath) props->BasePath = *aOptions.BasePath;
  const TZVRTFErrorCode code = props->ReadFromStream(aStream, aData, false);
  props->BasePath = savedBase;
  aWarnings.Append(props->Warnings);
  if (code == TZVRTFErrorCode::rtf_ec_Exception && props->Failure) std::rethrow_exception(props->Failure);
  if (code != TZVRTFErrorCode::rtf_ec_OK) throw EZediVeruError(RTFErrorCodeName(code));
}

void RegisterRTFFormats(TZVFormatRegistry& aRegistry) {
  InstallRTFReading();
  aRegistry.Register(
      {.Name = QStringLiteral("rtf"),
       .Extensions = {QStringLiteral("rtf")},
       .Read =
           [](vlx::rtl::TStream& aStream, const TZVDocumentRef& aDocument, const TZVReadOptions& aOptions,
              vlx::rtl::TReadWarnings& aWarnings) {
             ReadRTF(aStream, *aDocument.Data, ZVOptionsAs<TZVRtfReadOptions>(aOptions), aWarnings);
           },
       .Write =
           [](vlx::rtl::TStream& aStream, const TZVDocumentRef& aDocument, const TZVWriteOptions& aOptions) {
             const auto options = ZVOptionsAs<TZVRtfWriteOptions>(aOptions);
             TCustomZVData& data = *aDocument.Data;
             WithRTFOptionsOption(data, options.RTFOptions, [&] { WriteRTF(data, aStream, options); });
           },
       .ReadOptions = [](const TZVFormatOptions& aText) -> TZVReadOptions {
         TZVRtfReadOptions options{.Program = aText.Bool(QStringLiteral("program"), false),
                                   .WinHelp = aText.Bool(QStringLiteral("winhelp"), false)};
         if (aText.Has(QStringLiteral("base-path"))) options.BasePath = aText.Str(QStringLiteral("base-path"));
         return options;
       },
       .WriteOptions = [](const TZVFormatOptions& aText) -> TZVWriteOptions {
         return TZVRtfWriteOptions{.RTFOptions = RTFOptionsOption(aText),
                                   .Selection = aText.Bool(QStringLiteral("selection"), false)};
       },
       .NeedsDocument = true});
}

}  // namespace vlx::formats

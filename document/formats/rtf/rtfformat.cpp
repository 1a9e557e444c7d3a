/*
 * Connects the RTF writer and reader to the format registry through one entry with callbacks for
 * reading, writing, inserting and turning text keys into options. A write swaps the root's RTF
 * options for the length of the save, then picks the root save with headers or the plain save. A
 * read or insert takes the reader settings kept by the root document, or a temporary set when
 * there is none, applies the caller's options to them and runs the import. A whole read turns
 * result codes into exceptions, while an insert lets exceptions through and reports completeness
 * in its result.
 */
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
  // Identity with the absolute root decides the route: headers and footers are looked up on a
  // root's properties, so a cell or note document goes straight to the plain writer.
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
  // Without root properties the default value is a mere filler, since both restoring branches test
  // props again.
  const TZVRTFOptions saved = props ? props->RTFOptions : TZVRTFOptions{};
  if (props && aOptions) props->RTFOptions = RTFOptionsFromInt(*aOptions);
  try {
    aWrite();
  } catch (...) {
    // Restored by hand on this path because the exception must reach the caller with the
    // document's own options already back in place.
    if (props) props->RTFOptions = saved;
    throw;
  }
  if (props) props->RTFOptions = saved;
}

std::optional<unsigned> RTFOptionsOption(const TZVFormatOptions& aText) {
  // Absent and zero differ: no key leaves the document's own options in force, while "rtf-options"
  // given as 0 replaces them with the options made from 0.
  if (!aText.Has(QStringLiteral("rtf-options"))) return std::nullopt;
  return static_cast<unsigned>(aText.Int(QStringLiteral("rtf-options"), 0));
}

namespace {

// The reader of aData's root document (a cell reads with its table's), else aLocal made for aData.
TZVRTFReaderProperties& ReaderOf(TCustomZVData& aData, std::unique_ptr<TZVRTFReaderProperties>& aLocal) {
  // The returned reference may point into aLocal, so the caller has to keep that pointer alive as
  // long as it uses the reader.
  if (auto* root = dynamic_cast<TZVRootData*>(aData.GetAbsoluteRootData()))
    if (auto* props = static_cast<TZVRTFReaderProperties*>(root->GetRTFProperties())) return *props;
  aLocal = std::make_unique<TZVRTFReaderProperties>(&aData);
  return *aLocal;
}

// Later blocks override earlier ones. With Program and WinHelp both set, IgnoreNotes first becomes
// true and then false, so notes are read. Without Settings the reader keeps its present values.
void ApplyReadOptions(TZVRTFReaderProperties& aProps, const TZVRtfReadOptions& aOptions) {
  if (const auto& settings = aOptions.Settings) {
    aProps.TextStyleMode =
        settings->AddTextStyles ? TZVReaderStyleMode::zvrsAddIfNeeded : TZVReaderStyleMode::zvrsUseClosest;
    aProps.ParaStyleMode =
        settings->AddParaStyles ? TZVReaderStyleMode::zvrsAddIfNeeded : TZVReaderStyleMode::zvrsUseClosest;
    aProps.IgnoreNotes = settings->IgnoreNotes;
    aProps.BasePathLinks = settings->BasePathLinks;
    aProps.AutoHideTableGridLines = settings->AutoHideTableGridLines;
  }
  if (aOptions.Program) SetProgramRTFReadingSettings(aProps);
  if (aOptions.WinHelp) {
    aProps.SkipHiddenText = false;
    aProps.IgnoreNotes = false;
  }
}

// The options' base path for one read; the reader's own again afterwards, also when the read raises.
class TBasePathScope {
 public:
  // The saved path is copied before the body can change it, because FSaved is set in the
  // initialiser list.
  TBasePathScope(TZVRTFReaderProperties& aProps, const std::optional<QString>& aBasePath)
      : FProps(aProps), FSaved(aProps.BasePath) {
    if (aBasePath) FProps.BasePath = *aBasePath;
  }
  ~TBasePathScope() { FProps.BasePath = FSaved; }
  TBasePathScope(const TBasePathScope&) = delete;
  TBasePathScope& operator=(const TBasePathScope&) = delete;

 private:
  TZVRTFReaderProperties& FProps;
  QString FSaved;
};

// As the editor inserts at its caret: the exceptions of the read pass through.
TZVInsertion InsertRTF(vlx::rtl::TStream& aStream, TCustomZVData& aData, int aIndex, const TZVRtfReadOptions& aOptions,
                       vlx::rtl::TReadWarnings& aWarnings) {
  std::unique_ptr<TZVRTFReaderProperties> local;
  TZVRTFReaderProperties& props = ReaderOf(aData, local);
  ApplyReadOptions(props, aOptions);
  TBasePathScope base(props, aOptions.BasePath);
  int index = aIndex;
  // index goes in as the caret position and comes back as the first inserted item, or -1 when
  // nothing was inserted.
  props.InsertFromStreamEd(aStream, aData, index);
  aWarnings.Append(props.Warnings);
  return {.Index = index, .Complete = props.Succeeded()};
}

}  // namespace

void ReadRTF(vlx::rtl::TStream& aStream, TCustomZVData& aData, const TZVRtfReadOptions& aOptions,
             vlx::rtl::TReadWarnings& aWarnings) {
  auto* root = dynamic_cast<TZVRootData*>(&aData);
  std::unique_ptr<TZVRTFReaderProperties> local;
  TZVRTFReaderProperties* props = root ? static_cast<TZVRTFReaderProperties*>(root->GetRTFProperties()) : nullptr;
  if (!props) {
    local = std::make_unique<TZVRTFReaderProperties>(&aData);
    props = local.get();
  }
  ApplyReadOptions(*props, aOptions);
  TZVRTFErrorCode code;
  {
    TBasePathScope base(*props, aOptions.BasePath);
    // Insert mode is off, so an empty root document counts as a fresh load and also takes page
    // settings from the file.
    code = props->ReadFromStream(aStream, aData, false);
  }
  aWarnings.Append(props->Warnings);
  // Rethrowing the stored exception keeps its type and message; the remaining codes have no
  // exception behind them and are reported by name.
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
             // The lambda captures by reference, which holds because WithRTFOptionsOption runs it
             // before it returns.
             WithRTFOptionsOption(data, options.RTFOptions, [&] { WriteRTF(data, aStream, options); });
           },
       .Insert =
           [](vlx::rtl::TStream& aStream, const TZVDocumentRef& aDocument, int aIndex, const TZVReadOptions& aOptions,
              vlx::rtl::TReadWarnings& aWarnings) {
             return InsertRTF(aStream, *aDocument.Data, aIndex, ZVOptionsAs<TZVRtfReadOptions>(aOptions), aWarnings);
           },
       .ReadOptions = [](const TZVFormatOptions& aText) -> TZVReadOptions {
         // Settings cannot be given by text keys and stays unset here, so ApplyReadOptions leaves
         // the style modes alone unless "program" is on.
         TZVRtfReadOptions options{.Program = aText.Bool(QStringLiteral("program"), false),
                                   .WinHelp = aText.Bool(QStringLiteral("winhelp"), false)};
         // Set just when the key is there: an empty path given on purpose replaces the reader's
         // own path, a missing key does not.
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

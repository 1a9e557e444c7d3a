#include "document/formats/zvf/zvfformat.h"

#include "document/formats/docoperations.h"
#include "document/formats/registry.h"
#include "document/formats/zvf/zvfreader.h"
#include "document/formats/zvf/zvfwriter.h"
#include "platform/rtl/streams.h"

namespace vlx::formats {

using namespace vlx::model;

namespace {

// Applies the writer's options to the root for one write, and restores them.
class TOptionsScope {
 public:
  TOptionsScope(TCustomZVData& aData, const TZVFormatOptions& aOptions) : FProps(aData.RootProperties()) {
    if (!FProps) return;
    FSaved = FProps->ZVFOptions;
    Apply(aOptions, QStringLiteral("binary"), TZVFOption::zvfoSaveBinary);
    Apply(aOptions, QStringLiteral("stylenames"), TZVFOption::zvfoUseStyleNames);
    Apply(aOptions, QStringLiteral("pictures"), TZVFOption::zvfoSavePicturesBody);
  }
  ~TOptionsScope() {
    if (FProps) FProps->ZVFOptions = FSaved;
  }
  TOptionsScope(const TOptionsScope&) = delete;
  TOptionsScope& operator=(const TOptionsScope&) = delete;

 private:
  void Apply(const TZVFormatOptions& aOptions, const QString& aKey, TZVFOption aOption) {
    if (!aOptions.Has(aKey)) return;
    if (aOptions.Bool(aKey, false)) FProps->ZVFOptions.Include(aOption);
    else FProps->ZVFOptions.Exclude(aOption);
  }
  TZVDataRootProperties* FProps;
  TZVFOptions FSaved;
};

void Read(TCustomZVData& aData, vlx::rtl::TStream& aStream) {
  TColor color = clNone;
  if (!LoadZVFFromStream(aData, aStream, color, nullptr, nullptr))
    throw vlx::rtl::EReadError(QStringLiteral("The ZVF data cannot be read"));
}

// A document of its own is written with the document-level records; a sub-document (a cell, a
// note) without them.
void Write(TCustomZVData& aData, vlx::rtl::TStream& aStream) {
  if (!SaveZVFToStream(aData, aStream, false, clNone, nullptr, nullptr, aData.GetAbsoluteRootData() == &aData))
    throw vlx::rtl::EWriteError(QStringLiteral("The ZVF data cannot be written"));
}

}  // namespace

void RegisterZVFFormats(TZVFormatRegistry& aRegistry) {
  aRegistry.Register(
      {.Name = QStringLiteral("zvf"),
       .Extensions = {QStringLiteral("zvf")},
       .Read = [](vlx::rtl::TStream& aStream, const TZVDocumentRef& aDocument,
                  const TZVFormatOptions&) { Read(*aDocument.Data, aStream); },
       .Write =
           [](vlx::rtl::TStream& aStream, const TZVDocumentRef& aDocument, const TZVFormatOptions& aOptions) {
             TOptionsScope scope(*aDocument.Data, aOptions);
             Write(*aDocument.Data, aStream);
           },
       .NeedsDocument = true});
}

void RegisterZVFDocumentOperations() {
  SetDocumentOperation(
      TZVDocOperation::zvdoZVF,
      // Options, when given, are the page of a printable copy to save (a TZVPageSave).
      [](TCustomZVData& aData, vlx::rtl::TStream& aStream, const void* aOptions) {
        if (!aOptions) return Write(aData, aStream);
        if (!SaveZVFPageToStream(aData, aStream, *static_cast<const TZVPageSave*>(aOptions), false))
          throw vlx::rtl::EWriteError(QStringLiteral("The ZVF data cannot be written"));
      },
      [](TCustomZVData& aData, vlx::rtl::TStream& aStream, const void*) {
        TZVFReadResult result;
        TColor color = clNone;
        return ReadZVFStream(aData, aStream, aData.ItemCount(), -1, false, true, false, color, nullptr, nullptr,
                             result);
      });
}

}  // namespace vlx::formats

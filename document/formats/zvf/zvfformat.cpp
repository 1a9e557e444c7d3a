/*
 * Puts the "zvf" handlers into the format registry and gives the model two entry points for
 * sub-documents. The handlers turn typed options into calls of the ZVF reader and writer. Failure
 * is then reported in two ways: reading and writing raise an exception, while inserting and
 * appending hand the outcome back as a value. Options of one write travel through the root's own
 * ZVFOptions, so they are changed before the write and put back after it.
 */
#include "document/formats/zvf/zvfformat.h"

#include "document/formats/registry.h"
#include "document/formats/zvf/zvfreader.h"
#include "document/formats/zvf/zvfwriter.h"
#include "platform/rtl/streams.h"
#include "platform/rtl/warnings.h"

namespace vlx::formats {

using namespace vlx::model;

namespace {

// Applies the writer's options to the root for one write, and restores them.
class TOptionsScope {
 public:
  // Without root properties nothing is applied and nothing restored. The whole option set is
  // copied before the first Apply, since each Apply changes it in place.
  TOptionsScope(TCustomZVData& aData, const TZVZvfWriteOptions& aOptions) : FProps(aData.RootProperties()) {
    if (!FProps) return;
    FSaved = FProps->ZVFOptions;
    Apply(aOptions.Binary, TZVFOption::zvfoSaveBinary);
    Apply(aOptions.StyleNames, TZVFOption::zvfoUseStyleNames);
    Apply(aOptions.Pictures, TZVFOption::zvfoSavePicturesBody);
  }
  // Runs during stack unwinding too, so a write that raises EWriteError still leaves the document
  // with its former options.
  ~TOptionsScope() {
    if (FProps) FProps->ZVFOptions = FSaved;
  }
  // A copy would restore the saved set a second time, possibly over later changes.
  TOptionsScope(const TOptionsScope&) = delete;
  TOptionsScope& operator=(const TOptionsScope&) = delete;

 private:
  // Three cases: no value keeps the document's own setting, true switches the option on, false
  // switches it off.
  void Apply(const std::optional<bool>& aValue, TZVFOption aOption) {
    if (!aValue) return;
    if (*aValue) FProps->ZVFOptions.Include(aOption);
    else FProps->ZVFOptions.Exclude(aOption);
  }
  TZVDataRootProperties* FProps;
  TZVFOptions FSaved;
};

void Read(TCustomZVData& aData, vlx::rtl::TStream& aStream, vlx::rtl::TReadWarnings& aWarnings,
          const TZVZvfReadOptions& aOptions = {}) {
  TColor color = clNone;
  // With InsertAt the items go in before that index; without it the stream replaces the document.
  // The colour is an output that the calls require and that is not used here.
  const bool ok =
      aOptions.InsertAt
          ? InsertZVFFromStream(aData, aStream, *aOptions.InsertAt, color, nullptr, nullptr, false, aWarnings)
          : LoadZVFFromStream(aData, aStream, color, nullptr, nullptr, aWarnings);
  if (!ok) throw vlx::rtl::EReadError(QStringLiteral("The ZVF data cannot be read"));
}

// A document of its own is written with the document-level records; a sub-document (a cell, a
// note) without them.
void Write(TCustomZVData& aData, vlx::rtl::TStream& aStream, const std::optional<TZVZvfRange>& aSelection = {}) {
  const bool root = aData.GetAbsoluteRootData() == &aData;
  bool ok = false;
  if (aSelection) {
    TZVFSaveRange range;
    range.StartItemNo = aSelection->StartItemNo;
    range.StartOffs = aSelection->StartOffs;
    range.EndItemNo = aSelection->EndItemNo;
    range.EndOffs = aSelection->EndOffs;
    ok = SaveZVFRangeToStream(aData, aStream, range, root);
  } else {
    ok = SaveZVFToStream(aData, aStream, false, clNone, nullptr, nullptr, root);
  }
  if (!ok) throw vlx::rtl::EWriteError(QStringLiteral("The ZVF data cannot be written"));
}

// As the editor inserts at its caret; a read that fails leaves what it inserted before.
TZVInsertion Insert(TCustomZVData& aData, vlx::rtl::TStream& aStream, int aIndex, vlx::rtl::TReadWarnings& aWarnings) {
  TColor color = clNone;
  TZVFReadResult result;
  const bool ok =
      ReadZVFStream(aData, aStream, aIndex, -1, false, false, true, color, nullptr, nullptr, result, aWarnings);
  // When nothing was inserted, result.Index is passed over and the caller gets its own index back.
  // Complete can be false together with the index of inserted items, after a read that broke off
  // midway.
  return {.Index = result.ZVFInserted ? result.Index : aIndex, .Complete = ok};
}

// Keeps "key absent" apart from "false". Without the key "binary", for example, the result is
// empty and TOptionsScope leaves the document's own setting alone.
std::optional<bool> BoolOption(const TZVFormatOptions& aOptions, const QString& aKey) {
  if (!aOptions.Has(aKey)) return std::nullopt;
  return aOptions.Bool(aKey, false);
}

}  // namespace

void RegisterZVFFormats(TZVFormatRegistry& aRegistry) {
  aRegistry.Register(
      {.Name = QStringLiteral("zvf"),
       .Extensions = {QStringLiteral("zvf")},
       .Read =
           [](vlx::rtl::TStream& aStream, const TZVDocumentRef& aDocument, const TZVReadOptions& aOptions,
              vlx::rtl::TReadWarnings& aWarnings) {
             Read(*aDocument.Data, aStream, aWarnings, ZVOptionsAs<TZVZvfReadOptions>(aOptions));
           },
       .Write =
           [](vlx::rtl::TStream& aStream, const TZVDocumentRef& aDocument, const TZVWriteOptions& aOptions) {
             const auto options = ZVOptionsAs<TZVZvfWriteOptions>(aOptions);
             // Write takes no options besides the selection, so this object has to live until
             // Write returns.
             TOptionsScope scope(*aDocument.Data, options);
             Write(*aDocument.Data, aStream, options.Selection);
           },
       .Insert =
           [](vlx::rtl::TStream& aStream, const TZVDocumentRef& aDocument, int aIndex, const TZVReadOptions&,
              vlx::rtl::TReadWarnings& aWarnings) { return Insert(*aDocument.Data, aStream, aIndex, aWarnings); },
       .WriteOptions = [](const TZVFormatOptions& aText) -> TZVWriteOptions {
         return TZVZvfWriteOptions{.Binary = BoolOption(aText, QStringLiteral("binary")),
                                   .StyleNames = BoolOption(aText, QStringLiteral("stylenames")),
                                   .Pictures = BoolOption(aText, QStringLiteral("pictures"))};
       },
       .NeedsDocument = true});
}

void SaveZVFSubDocument(TCustomZVData& aData, vlx::rtl::TStream& aStream, const TZVPageSave* aPage) {
  // Without a page the whole sub-document goes through Write, which raises by itself. The page
  // branch has to turn a false result into the same exception.
  if (!aPage) return Write(aData, aStream);
  if (!SaveZVFPageToStream(aData, aStream, *aPage, false))
    throw vlx::rtl::EWriteError(QStringLiteral("The ZVF data cannot be written"));
}

bool AppendZVFSubDocument(TCustomZVData& aData, vlx::rtl::TStream& aStream) {
  TZVFReadResult result;
  TColor color = clNone;
  // Inside a read (a table cell) the warnings go to that read's list.
  vlx::rtl::TReadWarnings warnings;
  // Appends by inserting at ItemCount(), behind the last item. A failed read is returned as false,
  // not raised.
  return ReadZVFStream(aData, aStream, aData.ItemCount(), -1, false, true, false, color, nullptr, nullptr, result,
                       warnings);
}

}  // namespace vlx::formats

// Fuzz target for the ZVF reader: any input ends the read with true or false, never a crash, a
// hang or a sanitizer report; what was read is written back and read again.
// CTest replays corpus/zvf_reader/ through replay_main.cpp; longer runs use libFuzzer (ARCHITECTURE.md).
#include <cstddef>
#include <cstdint>

#include "document/formats/zvf/zvfreader.h"
#include "document/formats/zvf/zvfwriter.h"
#include "document/model/zvgraphics.h"
#include "document/model/zvliststyles.h"
#include "document/model/zvroot.h"
#include "document/model/zvstyle.h"
#include "document/model/zvtable.h"
#include "platform/rtl/streams.h"
#include "platform/rtl/warnings.h"

namespace {

using namespace vlx::model;
using namespace vlx::formats;

class TImages : public IZVImageList {
 public:
  // The picture list handler below answers only tag 7, so a stored tag of 7 gets a list of three
  // images and other tags get null: the reader meets both cases.
  int Tag() const override { return 7; }
  int Count() const override { return 3; }
};

// Loads the bytes, saves whatever document came out, loads that text into a second document, then
// feeds the raw bytes to the sized loader.
void ReadAndWrite(const QByteArray& aBytes, TZVFOptions aOptions, bool aTemplates) {
  TZVStyle style;
  TZVRootData data(&style);
  TImages images;
  TZVDataRootProperties& props = *data.RootProperties();
  props.ZVFOptions = aOptions;
  props.UseStyleTemplates = aTemplates;
  // The second document gets a copy of this handler, which still refers to images. That holds
  // because the second document is declared later and so destroyed first.
  data.RootEvents()->OnZVFImageListNeeded = [&images](int aTag) -> IZVImageList* {
    return aTag == 7 ? &images : nullptr;
  };
  // Hands over a new, empty bitmap for each picture asked for, whatever its name.
  data.RootEvents()->OnZVFPictureNeeded = [](const QString&, TCustomZVItemInfo*, int, int, bool) {
    return std::unique_ptr<TZVGraphic>(std::make_unique<TZVBitmap>());
  };
  vlx::rtl::TBytesStream in(aBytes);
  TColor color = clNone;
  TZVFBackground background;
  TZVLayoutInfo layout;
  vlx::rtl::TReadWarnings warnings;
  // The result is ignored on purpose: a refused read may leave a partly filled document, and that
  // must be saved below as well.
  LoadZVFFromStream(data, in, color, &background, &layout, warnings);
  vlx::rtl::TBytesStream out;
  // Saving has no excuse to fail, even after a failed load, so false counts as a finding.
  if (!SaveZVFToStream(data, out, false, color, &background, &layout, true)) __builtin_trap();
  TZVStyle style2;
  TZVRootData again(&style2);
  again.RootProperties()->ZVFOptions = aOptions;
  again.RootEvents()->OnZVFImageListNeeded = data.RootEvents()->OnZVFImageListNeeded;
  again.RootEvents()->OnZVFPictureNeeded = data.RootEvents()->OnZVFPictureNeeded;
  vlx::rtl::TBytesStream back(out.Bytes());
  warnings.Clear();
  // Null for background and layout covers the load where the caller wants neither.
  LoadZVFFromStream(again, back, color, nullptr, nullptr, warnings);
  // Starts from the fuzz input again, not from the saved bytes, and loads into a document that
  // already has content. Only the library's own exceptions are accepted here.
  vlx::rtl::TBytesStream sized(aBytes);
  try {
    vlx::model::LoadZVFWithSizeFromStream(again, sized);
  } catch (const vlx::rtl::Exception&) {}
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* aData, std::size_t aSize) {
  const QByteArray bytes(reinterpret_cast<const char*>(aData), qsizetype(aSize));
  // The two calls split the options so that styles with templates, and pictures, background,
  // layout and document properties without them, are read apart.
  ReadAndWrite(bytes,
               {TZVFOption::zvfoConvUnknownStylesToZero, TZVFOption::zvfoConvLargeImageIdxToZero,
                TZVFOption::zvfoSaveBinary, TZVFOption::zvfoSaveTextStyles, TZVFOption::zvfoSaveParaStyles},
               true);
  ReadAndWrite(bytes,
               {TZVFOption::zvfoSavePicturesBody, TZVFOption::zvfoSaveControlsBody, TZVFOption::zvfoLoadBack,
                TZVFOption::zvfoLoadLayout, TZVFOption::zvfoLoadDocProperties, TZVFOption::zvfoSaveDocProperties,
                TZVFOption::zvfoSaveLayout, TZVFOption::zvfoSaveBack, TZVFOption::zvfoCanChangeUnits,
                TZVFOption::zvfoIgnoreUnknownPicFmt, TZVFOption::zvfoLoadDocObjects, TZVFOption::zvfoSaveDocObjects},
               false);
  return 0;
}

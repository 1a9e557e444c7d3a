// The set-up every reader of the ZVF fixture corpus shares: a sheet with a two-level list
// "Bullets" of a fixed identifier, picture and control bodies stored, pictures and backgrounds
// without bodies answered with a 2 x 2 white picture, image list 7 of three images.
#pragma once

#include <QImage>

#include "document/model/zvenvironment.h"
#include "document/model/zvgraphics.h"
#include "document/model/zvliststyles.h"
#include "document/model/zvroot.h"
#include "document/model/zvstyle.h"

namespace vlx::testing {

class TCorpusImages : public vlx::model::IZVImageList {
 public:
  int Tag() const override { return 7; }
  int Count() const override { return 3; }
};

inline void SetUpCorpusDocument(vlx::model::TZVStyle& aStyle, vlx::model::TZVRootData& aData, bool aBinary) {
  using namespace vlx::model;
  static TCorpusImages images;
  SetZVEnvironment(std::make_shared<TZVSeededEnvironment>());  // every corpus list gets one identifier
  TZVListInfo& list = aStyle.ListStyles().Add();
  list.ListID();
  list.SetStyleName(QStringLiteral("Bullets"));
  list.Levels().AddItem();
  list.Levels().AddItem();
  TZVDataRootProperties& props = *aData.RootProperties();
  props.ZVFOptions = {TZVFOption::zvfoSavePicturesBody, TZVFOption::zvfoSaveControlsBody};
  if (aBinary) props.ZVFOptions.Include(TZVFOption::zvfoSaveBinary);
  props.DocumentPixelsPerInch = 96;
  aData.RootEvents()->OnZVFImageListNeeded = [](int aTag) -> IZVImageList* { return aTag == 7 ? &images : nullptr; };
  aData.RootEvents()->OnZVFPictureNeeded = [](const QString&, TCustomZVItemInfo*, int, int, bool) {
    QImage image(2, 2, QImage::Format_RGB32);
    image.fill(Qt::white);
    auto png = std::make_unique<TZVPngImage>();
    png->SetImage(image);
    return std::unique_ptr<TZVGraphic>(std::move(png));
  };
}

}  // namespace vlx::testing

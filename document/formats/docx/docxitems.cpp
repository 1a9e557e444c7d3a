#include "document/formats/docx/docxitems.h"

#include <QBuffer>
#include <QImage>

#include "document/formats/docx/docxsavingdata.h"
#include "document/formats/html/htmlhelpers.h"
#include "document/formats/html/stylecss.h"
#include "document/model/zvdata.h"
#include "document/model/zvitems.h"
#include "document/model/zvliststyles.h"
#include "document/model/zvstyle.h"
#include "platform/rtl/streams.h"

namespace vlx::formats {

using namespace vlx::model;

void TZVDocXSavingData::AddGraphic(const TZVGraphic& aGraphic, const QString& aFileName) {
  if (!FPackage || aGraphic.Empty() || !FPackage->AddPart(QStringLiteral("word/media/") + aFileName, aGraphic.Data()))
    throw EZediVeruError(QStringLiteral("Error while saving image to DocX"));
}

void TZVDocXSavingData::AddImageListImage(const IZVImageList& aImageList, int aImageIndex, QString& aRelId,
                                          QString& aFileName) {
  aRelId.clear();
  aFileName.clear();
  if (aImageIndex < 0 || aImageIndex >= aImageList.Count()) return;
  QByteArray bytes;
  QBuffer buffer(&bytes);
  buffer.open(QIODevice::WriteOnly);
  if (!aImageList.Image(aImageIndex).save(&buffer, "PNG")) return;
  const QString name = QStringLiteral("bullet%1.png").arg(++FBulletCount);
  if (!FPackage || !FPackage->AddPart(QStringLiteral("word/media/") + name, bytes))
    throw EZediVeruError(QStringLiteral("Error while saving image to DocX"));
  CurCatalogImages << name;
  aFileName = name;
  aRelId = QStringLiteral("prId%1").arg(CurCatalogImages.size());
}

namespace {

void SaveBreak(const TCustomZVItemInfo& aItem, TZVDocXItemContext& c) {
  const auto& br = static_cast<const TZVBreakItemInfo&>(aItem);
  const TZVStyle* style = const_cast<TCustomZVData&>(c.Data).GetZVStyle();
  QByteArray fill, extra;
  if (br.Style == TZVBreakStyle::zvbs3d) {
    fill = "\"#a0a0a0\"";
  } else {
    fill = br.Color == clNone ? QByteArray("\"#000000\"") : HtmlColorStrA(br.Color, true).toLower();
    extra = " o:hrnoshade=\"t\"";
  }
  const int no = c.SavingData ? c.SavingData->HRNumber++ : 0;
  const QByteArray height = style ? GetCSSSize(*style, br.LineWidth) : QByteArray::number(br.LineWidth) + "px";
  c.Stream.WriteBytes("<w:pict><v:rect id=\"hr" + QByteArray::number(no) + "\" style=\"width:0;height:" + height +
                      "\" o:hralign=\"center\" o:hrstd=\"t\"" + extra + " o:hr=\"t\" fillcolor=" + fill +
                      " stroked=\"f\"/></w:pict>");
}

}  // namespace

void RegisterDocXItemKinds(TZVDocXItemWriters& aTable) {
  aTable.Register(zvsBreak, {.SaveOOXML = SaveBreak});
  aTable.Register(
      zvsTab, {.SaveOOXML = [](const TCustomZVItemInfo&, TZVDocXItemContext& c) { c.Stream.WriteBytes("<w:tab/>"); }});
}

}  // namespace vlx::formats

#include "document/formats/docx/docxdocparts.h"

#include <QSet>

#include "document/formats/docx/docxpackage.h"
#include "document/formats/docx/ooxmlhelpers.h"
#include "document/formats/docx/styleooxml.h"
#include "document/formats/rtf/rtftables.h"
#include "document/formats/rtf/rtfwriter.h"
#include "document/model/zvdata.h"
#include "document/model/zvparastyles.h"
#include "document/model/zvroot.h"
#include "document/model/zvstyle.h"
#include "document/model/zvstyletemplates.h"
#include "document/model/zvtextstyles.h"
#include "platform/rtl/streams.h"

namespace vlx::formats {

using vlx::model::TCustomZVData;
using vlx::model::TZVDocParameters;
using vlx::model::TZVRTFOption;

namespace {

// The parameters to save: only with the document-parameter option and when they exist.
const TZVDocParameters* SavedDocParameters(TCustomZVData& aData) {
  if (!HasRTFOption(RTFOptionsOf(aData), TZVRTFOption::zvrtfSaveDocParameters)) {
    return nullptr;
  }
  return aData.GetDocParameters(false);
}

bool HasCoreProperties(const TZVDocParameters& p) {
  return !p.Author.isEmpty() || !p.Title.isEmpty() || !p.Comments.isEmpty();
}

using vlx::model::TZVDocXSaveArea;
using vlx::model::TZVStyleTemplate;
using vlx::model::TZVStyleTemplateKind;

// The extra markup the document's handler adds at a place of a part (none without one).
QByteArray ExtraCode(TCustomZVData& aData, TZVDocXSaveArea aArea, const void* aObject, int aIndex1) {
  vlx::model::TZVDataRootEvents* events = aData.RootEvents();
  return events ? events->GetExtraDocXCode(aArea, aObject, aIndex1, -1) : QByteArray();
}

QByteArray PartNum(int aValue) { return QByteArray::number(aValue); }

// Name, quick access, base, next, link and the extra code, in that order.
QByteArray CommonElements(TCustomZVData& aData, const TZVStyleTemplate& t, bool aCharForm) {
  const vlx::model::TZVStyleTemplateCollection& collection = *t.Collection();
  const int i = t.Index();
  QString name = t.Name();
  if (aCharForm && t.Kind() == TZVStyleTemplateKind::zvstkParaText) {
    name = collection.MakeNameUnique(name + QStringLiteral(" Text"));
  }
  QByteArray xml = "<w:name w:val=\"" + OoxmlText(name) + "\"/>";
  if (t.QuickAccess()) {
    xml += "<w:qFormat/>";
  }
  const TZVStyleTemplate* parent = t.Parent();
  QByteArray base;
  if (!aCharForm) {
    if (parent) {
      base = PartNum(parent->Index());
    }
  } else if (t.Kind() == TZVStyleTemplateKind::zvstkText) {
    base = parent ? "c" + PartNum(parent->Index()) : "def";
  } else {
    base = parent && parent != collection.NormalStyleTemplate() ? "c" + PartNum(parent->Index()) : "def";
  }
  if (!base.isEmpty()) {
    xml += "<w:basedOn w:val=\"" + base + "\"/>";
  }
  if (t.Next() && (t.Kind() == TZVStyleTemplateKind::zvstkPara ||
                   (t.Kind() == TZVStyleTemplateKind::zvstkParaText && !aCharForm))) {
    xml += "<w:next w:val=\"" + PartNum(t.Next()->Index()) + "\"/>";
  }
  if (t.Kind() == TZVStyleTemplateKind::zvstkParaText) {
    xml += "<w:link w:val=\"" + (aCharForm ? PartNum(i) : "c" + PartNum(i)) + "\"/>";
  }
  return xml + ExtraCode(aData, TZVDocXSaveArea::zv_docxs_StyleTemplate, &t, i);
}

QByteArray RunProperties(TCustomZVData& aData, const TZVStyleTemplate& t, const vlx::model::TZVStyle& aSheet) {
  const QByteArray props = GetOOXMLStr(t.TextStyle(), aSheet, t.ValidTextProperties()) +
                           ExtraCode(aData, TZVDocXSaveArea::zv_docxs_StyleTemplateText, &t, t.Index());
  return props.isEmpty() ? QByteArray() : "<w:rPr>" + props + "</w:rPr>";
}

const char* const kDefaultCharacterStyle =
    "<w:style w:type=\"character\" w:default=\"1\" w:styleId=\"def\"><w:name w:val=\"Default Paragraph "
    "Font\"/><w:uiPriority w:val=\"1\"/><w:semiHidden/><w:unhideWhenUsed/></w:style>";

// Word keeps one name space for paragraph and character styles.
class TUniqueStyleNames {
 public:
  QString Take(const QString& aName) {
    QString name = aName.trimmed().isEmpty() ? QStringLiteral("Style") : aName.trimmed();
    for (int n = 2; FTaken.contains(name.toLower()); ++n) name = aName.trimmed() + u' ' + QString::number(n);
    FTaken.insert(name.toLower());
    return name;
  }

 private:
  QSet<QString> FTaken;
};

// The sheet's styles: each holds what differs from the document defaults, as the body does.
QByteArray SheetStyles(const vlx::model::TZVStyle& aSheet) {
  using vlx::model::TZVFontInfoProperties;
  using vlx::model::TZVParaInfoProperties;
  TUniqueStyleNames names;
  names.Take(QStringLiteral("Normal"));
  QByteArray xml;
  for (int i = 0; i < aSheet.ParaStyles().Count(); ++i) {
    const vlx::model::TParaInfo& para = aSheet.ParaStyles()[i];
    const QString name = i == 0 ? QStringLiteral("Normal")
                         : para.IsHeading(9)
                             ? names.Take(QStringLiteral("heading ") + QString::number(para.OutlineLevel()))
                             : names.Take(para.StyleName().isEmpty() ? para.DefaultStyleName() : para.StyleName());
    const QByteArray props =
        GetOOXMLStr(para, aSheet, 0, nullptr, para.CalculateModifiedProperties2(TZVParaInfoProperties::Full()));
    xml += "<w:style w:type=\"paragraph\"" + QByteArray(i == 0 ? " w:default=\"1\"" : "") + " w:styleId=\"" +
           SheetParaStyleId(i) + "\"><w:name w:val=\"" + OoxmlText(name) + "\"/>" +
           (i == 0 || para.IsHeading(9) ? "<w:qFormat/>" : "") +
           (props.isEmpty() ? QByteArray() : "<w:pPr>" + props + "</w:pPr>") + "</w:style>";
  }
  xml += kDefaultCharacterStyle;
  for (int i = 0; i < aSheet.TextStyles().Count(); ++i) {
    const vlx::model::TFontInfo& text = aSheet.TextStyles()[i];
    const QByteArray props =
        GetOOXMLStr(text, aSheet, text.CalculateModifiedProperties2(TZVFontInfoProperties::Full()));
    xml += "<w:style w:type=\"character\" w:styleId=\"" + SheetTextStyleId(i) + "\"><w:name w:val=\"" +
           OoxmlText(names.Take(text.StyleName())) + "\"/><w:basedOn w:val=\"def\"/>" +
           (props.isEmpty() ? QByteArray() : "<w:rPr>" + props + "</w:rPr>") + "</w:style>";
  }
  return xml;
}

}  // namespace

bool SavesSheetStyles(TCustomZVData& aData) {
  const vlx::model::TZVDataRootProperties* root = aData.RootProperties();
  const vlx::model::TZVStyle* sheet = aData.GetZVStyle();
  return root && root->UseStyleTemplates && sheet && sheet->StyleTemplates().Count() == 0;
}

QByteArray SheetParaStyleId(int aParaNo) { return aParaNo == 0 ? QByteArray("0") : "p" + PartNum(aParaNo); }
QByteArray SheetTextStyleId(int aStyleNo) { return "t" + PartNum(aStyleNo); }

void SaveOOXMLStylesToStream(TCustomZVData& aData, vlx::rtl::TStream& aStream) {
  QByteArray xml = QByteArray(DocXXmlDeclaration) + "<w:styles " + OoxmlNamespaceDecls({"r", "w"}) +
                   "><w:docDefaults><w:pPrDefault><w:pPr><w:spacing w:after=\"0\" w:before=\"0\" w:line=\"240\" "
                   "w:lineRule=\"auto\"/><w:widowControl w:val=\"0\"/></w:pPr></w:pPrDefault><w:rPrDefault><w:rPr>" +
                   OoxmlRFonts(QStringLiteral("Arial")) +
                   "<w:sz w:val=\"20\"/><w:szCs w:val=\"20\"/></w:rPr></w:rPrDefault></w:docDefaults>";
  vlx::model::TZVStyle* sheet = aData.GetZVStyle();
  const vlx::model::TZVDataRootProperties* root = aData.RootProperties();
  if (sheet && SavesSheetStyles(aData)) {
    xml += SheetStyles(*sheet);
  } else if (!sheet || !root || !root->UseStyleTemplates) {
    xml +=
        "<w:style w:type=\"paragraph\" w:default=\"1\" w:styleId=\"0\"><w:name "
        "w:val=\"Normal\"/><w:qFormat/></w:style>";
  } else {
    const vlx::model::TZVStyleTemplateCollection& templates = sheet->StyleTemplates();
    bool defaultWritten = false;
    for (int i = 0; i < templates.Count(); ++i) {
      const TZVStyleTemplate& t = templates[i];
      if (t.Kind() != TZVStyleTemplateKind::zvstkPara && !defaultWritten) {
        xml += kDefaultCharacterStyle;
        defaultWritten = true;
      }
      if (t.Kind() != TZVStyleTemplateKind::zvstkText) {
        xml += "<w:style w:type=\"paragraph\"" +
               QByteArray(&t == templates.NormalStyleTemplate() ? " w:default=\"1\"" : "") + " w:styleId=\"" +
               PartNum(i) + "\">" + CommonElements(aData, t, false);
        const QByteArray para = GetOOXMLStr(t.ParaStyle(), *sheet, 0, t.Parent() ? t.Parent()->GetTabs() : nullptr,
                                            t.ValidParaProperties()) +
                                ExtraCode(aData, TZVDocXSaveArea::zv_docxs_StyleTemplatePara, &t, i);
        if (!para.isEmpty()) {
          xml += "<w:pPr>" + para + "</w:pPr>";
        }
        xml += RunProperties(aData, t, *sheet) + "</w:style>";
      }
      if (t.Kind() != TZVStyleTemplateKind::zvstkPara) {
        xml += "<w:style w:type=\"character\" w:styleId=\"c" + PartNum(i) + "\">" + CommonElements(aData, t, true) +
               RunProperties(aData, t, *sheet) + "</w:style>";
      }
    }
  }
  aStream.WriteBytes(xml + "</w:styles>");
}

void SaveOOXMLFontTableToStream(TCustomZVData& aData, vlx::rtl::TStream& aStream) {
  TZVRTFTables tables;
  std::unique_ptr<vlx::model::TZVIntegerList> templateFonts;
  MakeFontTable(aData, tables, nullptr, templateFonts);
  QByteArray xml = QByteArray(DocXXmlDeclaration) + "<w:fonts " + OoxmlNamespaceDecls({"r", "w"}) + ">";
  const TZVRTFFontTable& fonts = tables.FontTable();
  for (int i = 0; i < fonts.Count(); ++i) {
    const TZVRTFFontTableItem& font = fonts.Get(i);
    xml += "<w:font w:name=\"" + OoxmlText(font.FontName) + "\"><w:charset w:val=\"" +
           QByteArray::number(font.Charset, 16).rightJustified(2, '0').toUpper() + "\"/></w:font>";
  }
  aStream.WriteBytes(xml + "</w:fonts>");
}

bool SaveOOXMLDocumentSettingsToStream(TCustomZVData& aData, vlx::rtl::TStream& aStream, bool aSaveColor) {
  QByteArray xml =
      QByteArray(DocXXmlDeclaration) + "<w:settings " + OoxmlNamespaceDecls({"o", "r", "m", "v", "w10", "w"}) + ">";
  if (const TZVDocParameters* p = SavedDocParameters(aData)) {
    const char* mode = "";
    switch (p->ZoomMode) {
      case vlx::model::TZVZoomMode::zvzmFullPage: mode = " w:val=\"fullPage\""; break;
      case vlx::model::TZVZoomMode::zvzmPageWidth: mode = " w:val=\"bestFit\""; break;
      case vlx::model::TZVZoomMode::zvzmCustom: break;
    }
    xml += "<w:zoom" + QByteArray(mode) + " w:percent=\"" + QByteArray::number(p->ZoomPercent) + "\"/>";
    if (p->MirrorMargins) {
      xml += "<w:mirrorMargins/>";
    }
    if (p->FacingPages) {
      xml += "<w:evenAndOddHeaders/>";
    }
  }
  if (aSaveColor) {
    xml += "<w:displayBackgroundShape/>";
  }
  xml += ExtraCode(aData, TZVDocXSaveArea::zv_docxs_Settings, nullptr, -1);
  xml +=
      "<w:compat><w:compatSetting w:name=\"compatibilityMode\" w:uri=\"http://schemas.microsoft.com/office/word\" "
      "w:val=\"15\"/></w:compat></w:settings>";
  aStream.WriteBytes(xml);
  return true;
}

bool SaveOOXMLCorePropertiesToStream(TCustomZVData& aData, vlx::rtl::TStream& aStream) {
  const QByteArray extra = ExtraCode(aData, TZVDocXSaveArea::zv_docxs_CoreProperties, nullptr, -1);
  const TZVDocParameters* p = SavedDocParameters(aData);
  if (p && !HasCoreProperties(*p)) p = nullptr;
  if (!p && extra.isEmpty()) {
    return false;
  }
  QByteArray xml = QByteArray(DocXXmlDeclaration) + "<cp:coreProperties " + OoxmlNamespaceDecls({"cp", "dc"}) + ">";
  if (!p) {
    aStream.WriteBytes(xml + extra + "</cp:coreProperties>");
    return true;
  }
  if (!p->Author.isEmpty()) {
    xml += "<dc:creator>" + OoxmlText(p->Author) + "</dc:creator>";
  }
  if (!p->Title.isEmpty()) {
    xml += "<dc:title>" + OoxmlText(p->Title) + "</dc:title>";
  }
  if (!p->Comments.isEmpty()) {
    QString comments = p->Comments;
    comments.replace(QStringLiteral("_x"), QStringLiteral("_x005f_x"));
    xml += "<dc:description>" + OoxmlMultilineText(comments) + "</dc:description>";
  }
  aStream.WriteBytes(xml + extra + "</cp:coreProperties>");
  return true;
}

}  // namespace vlx::formats

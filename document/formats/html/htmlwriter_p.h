// What the two HTML document writers share: the state of one call and the pieces both write
// (declarations, anchors, hyperlink tags, text items, notes sections, header and footer).
#pragma once

#include <QByteArray>
#include <QString>
#include <functional>
#include <memory>
#include <vector>

#include "document/formats/html/htmlwriter.h"
#include "document/formats/html/listcss.h"
#include "document/model/zvroot.h"
#include "platform/rtl/streams.h"

namespace vlx::model {
class TZVMarkerItemInfo;
}

namespace vlx::formats::htmlwriter {

using namespace vlx::model;

// One call of a writer over one document.
struct TSaveCall {
  TCustomZVData& Data;
  vlx::rtl::TStream& Out;
  TZVStyle& Style;
  TZVDataRootEvents* Events;
  bool CSS;
  unsigned O;
  QString Path, ImagesPrefix;
  TColor Color;
  TColor& CurrentFileColor;
  int& ImgSaveNo;
  TZVHTMLBulletList* Bullets;
  TZVHTMLListCSSList* ListBullets;
  TCustomZVData* Header = nullptr;
  TCustomZVData* Footer = nullptr;
  std::unique_ptr<TZVHTMLBulletList> OwnBullets{};
  std::unique_ptr<TZVHTMLListCSSList> OwnListBullets{};
  TZVMarkerItemInfo* OpenMarker = nullptr;
  // Style number of the open paragraph element, -1 when none.
  int OpenPara = -1;
  bool OpenDiv = false;
  bool OpenLI = false;
  // The open li is wrapped in a div (the writer without CSS).
  bool WrappedLI = false;
  // Per list level: 0, or the li left open around the deeper list (1, 2 when wrapped in a div).
  std::vector<char> ParentLI{};
  QByteArray OpenElement{};
  int CPCounter = 0;
  bool Progress = false;
  int ProgressPercent = 0;

  bool Has(TZVSaveOption aOption) const { return HasSaveOption(O, aOption); }
  void Write(const QByteArray& s) { Out.WriteBytes(s); }
  void Line(const QByteArray& s) { Out.WriteBytes(s + "\r\n"); }
  QByteArray Encode(const QString& s) const { return EncodeHTMLText(s, O, &Style); }
};

// The charset of the head: "UTF-8", else the name of text style 0's character set.
QByteArray HeadCharset(const TSaveCall& c);
// The XML declaration line of XHTML.
void WriteXMLDeclaration(TSaveCall& c);
// The escaped text of the title element.
QByteArray TitleText(const TSaveCall& c, const QString& aTitle);
void WriteExtraCode(TSaveCall& c, TZVHTMLSaveArea aArea, bool aLeadingSpace = false);
// The application's extra code of a paragraph start or end, encoded for the page.
QByteArray ParaCode(TSaveCall& c, int aItemNo, bool aParaStart);
// The header and footer of a root document under zvsoHeaderFooter (empty ones count as none).
void ChooseHeaderFooter(TSaveCall& c);
// "<br clear=all>".
QByteArray SeparatorLine(const TSaveCall& c);
QByteArray AnchorTag(const TSaveCall& c, const QString& aName);
void WriteCheckpoint(TSaveCall& c, int aItemNo, const QString& aPrefix);
void WritePendingCheckpoint(TSaveCall& c, const QString& aPrefix);
// "<a ...>" of a hyperlink item with aAttr (a class or style; may be empty); empty when the item
// has neither target nor extras.
QByteArray HyperlinkTag(TSaveCall& c, int aItemNo, const QByteArray& aAttr);
// The title attribute of the item's hint, encoded; empty for none.
QByteArray HintAttribute(TSaveCall& c, int aItemNo);
// The content of a text item, or of an item written through its own writer.
void WriteTextItem(TSaveCall& c, int aItemNo, std::int32_t aTextStyle);
void WriteItemItself(TSaveCall& c, int aItemNo);
// The footnote, endnote and sidenote sections of a root document.
void WriteNotesSections(TSaveCall& c);
// Closes the open list levels.
void CloseList(TSaveCall& c);
// The tags from the open list marker's levels to aNext's (nullptr: closing all); a nested list
// stays inside the li it follows, which closes after it.
void MoveListTo(TSaveCall& c, TZVMarkerItemInfo* aNext);
// True when aNext opens a deeper level of the open list: the open li then stays open.
bool NestsInOpenItem(const TSaveCall& c, const TZVMarkerItemInfo& aNext);
// Leaves the open li open as the parent of a deeper list.
void KeepItemAsParent(TSaveCall& c);
void ProgressStart(TSaveCall& c);
void ProgressStep(TSaveCall& c, int aItemNo);
void ProgressEnd(TSaveCall& c);
// The element of a paragraph style: "h1".."h6" for headings, else "p".
QByteArray ParaElement(const TSaveCall& c, int aParaNo);
bool IsHeadingPara(const TSaveCall& c, int aParaNo);
// A whole save with buffering: the parts run into one growing buffer that is copied to aStream at
// the end, also when a part fails (the result is then false).
bool RunSave(vlx::rtl::TStream& aStream, const std::function<void(vlx::rtl::TStream&)>& aParts);

// What the writers with and without CSS share around their own head, paragraphs and items: the
// parts the first-, middle- and last-only options choose, the body between header and footer with
// the bullet list and progress of the outermost call, and the closing.
class TDocumentWriter {
 public:
  TDocumentWriter(TSaveCall& aCall, const QString& aCPPrefix) : c(aCall), FCPPrefix(aCPPrefix) {}
  virtual ~TDocumentWriter() = default;
  // Progress ends also when a part fails.
  void Run();

 protected:
  virtual void Head() = 0;
  virtual void SubDocument(TCustomZVData& aDoc) = 0;
  virtual void BeforeItems() {}
  virtual void Item(int aItemNo) = 0;
  // Closes what the last item left open.
  virtual void AfterItems() = 0;

  TSaveCall& c;
  QString FCPPrefix;

 private:
  void Body();
  void Closing();
};

// The arguments of one save that become its TSaveCall.
struct TSaveArgs {
  bool CSS;
  unsigned Options;
  QString Path, ImagesPrefix;
  TColor Color;
  TColor& CurrentFileColor;
  int& ImgSaveNo;
  TZVHTMLBulletList* Bullets;
  TZVHTMLListCSSList* ListBullets;
};
// One save of aData into aStream by the writer aMake builds over the call; false without a style
// sheet or on failure.
bool SaveDocument(TCustomZVData& aData, vlx::rtl::TStream& aStream, const TSaveArgs& aArgs,
                  const std::function<std::unique_ptr<TDocumentWriter>(TSaveCall&)>& aMake);
// A save into a new file, given the file's folder; false on any failure.
bool SaveDocumentFile(const QString& aFileName,
                      const std::function<bool(vlx::rtl::TStream& aStream, const QString& aFolder)>& aSave);

}  // namespace vlx::formats::htmlwriter

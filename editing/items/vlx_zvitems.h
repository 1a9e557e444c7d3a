// The program's own document items: library references (variables, movies, documents, HTML code,
// snippets), invisible and conditional markers, the topic separators of generated documents, the
// page-number fields of paginated output, and the image-map and barcode pictures.
//
// Every class has the two constructors of its kind: (document) is what the item registry calls when
// it loads an item (the registry then sets the stored style number, so -130 stays -130), and the
// (document, text, text style) or (document, picture, alignment) form is what the program calls.
// RegisterVlxItemClasses enters them in the model's registry in the start-up order; their forms in
// the output formats come from RegisterVlxItemWriters (vlx_zvitems_writers.cpp).
//
// The item tag binds an item to a library item: the library item id, optionally followed by "#/",
// a hyperlink string and "\#" (only variables carry that part). Inside a report context (a report
// build runs, or the document is drawn by the page layout for print) most items take no room and
// draw nothing.
#pragma once

#include <QString>
#include <memory>

#include "document/model/zvitems.h"
#include "document/model/zvlabel.h"

namespace vlx::data {
class TVlxProjectScope;
}

namespace vlx::services {
class IVlxCliServiceGraphics;
class IVlxCliServiceStrings;
}  // namespace vlx::services

namespace vlx::editing {

// Style numbers of the program's items.
inline constexpr std::int32_t vlxsLibVariable = -210;
inline constexpr std::int32_t vlxsLibMovie = -120;
inline constexpr std::int32_t vlxsLibMovieOld = -130;
inline constexpr std::int32_t vlxsLibDocument = -90;
inline constexpr std::int32_t vlxsLibHtmlCode = -50;
inline constexpr std::int32_t vlxsLibSnippet = -230;
inline constexpr std::int32_t vlxsInvisible = -270;
inline constexpr std::int32_t vlxsTopicBeginner = -280;
inline constexpr std::int32_t vlxsTopicSeparator = -290;
inline constexpr std::int32_t vlxsConditional = -170;
inline constexpr std::int32_t vlxsTocNumber = -310;
inline constexpr std::int32_t vlxsPageNumber = -330;
inline constexpr std::int32_t vlxsTotalPagesNumber = -350;
inline constexpr std::int32_t vlxsImageMap = -390;
inline constexpr std::int32_t vlxsBarCode = -510;
inline constexpr std::int32_t vlxsLegacyV2Anchor = -250;

// The hint of a reference whose library item is gone.
extern const QString VlxDeletedItemHint;
extern const QString VlxDeletedItemDescription;

// The common base: a label drawn in a text style, with the services resolved at creation, the
// hints the editor shows and the tag's two parts.
class TVlxZVItemBase : public vlx::model::TZVLabelItemInfo {
 public:
  explicit TVlxZVItemBase(vlx::model::TCustomZVData* aZVData);
  TVlxZVItemBase(vlx::model::TCustomZVData* aZVData, const QString& aText, std::int32_t aTextStyleNo);
  ~TVlxZVItemBase() override;
  std::unique_ptr<vlx::model::TCustomZVItemInfo> NewInstance(vlx::model::TCustomZVData* aZVData) const override;
  QString ItemClassName() const override { return QStringLiteral("TVlxZVItemBase"); }

  // Empty for the base.
  virtual QString HintText() const { return {}; }
  virtual QString HintDescription() const { return {}; }

  // A click selects the item.
  bool GetBoolValue(vlx::model::TZVItemBoolProperty aProp) const override;

  // The tag without its hyperlink part (everything from the first "#/" to the last "\#" removed):
  // the library item id.
  QString GetTagAsString() const;
  // The part between the first "#/" and the last "\#"; empty without one.
  QString GetTargetAsString() const;
  // Value given at 96 pixels per inch, at aPixelsPerInch (MulDiv rounding).
  static int ScaleToDocumentDpi(int aValue, int aPixelsPerInch);

  // The label's painting through PaintText.
  void Paint(int aX, int aY, vlx::canvas::IZVCanvas& aCanvas, vlx::model::TZVItemDrawStates aState,
             const vlx::model::TZVDrawLineInfo& aDli, vlx::model::TCustomZVData* aZVData) override;

 protected:
  // The text inside the rectangle (the label's drawing for the base).
  virtual void PaintText(int aX, int aY, vlx::canvas::IZVCanvas& aCanvas, vlx::model::TZVItemDrawStates aState,
                         const vlx::model::TZVDrawLineInfo& aDli, vlx::model::TCustomZVData* aZVData);
  // The placeholder of a library reference: the graphics service's frame with the class's colours.
  void DrawLibraryItemFrame(vlx::canvas::IZVCanvas& aCanvas, int aX, int aY, vlx::model::TZVItemDrawStates aState,
                            std::int32_t aLineColor, std::int32_t aBackColor, int anIconIndex);
  // The parent document's report context.
  bool InReportContext() const;

  std::shared_ptr<vlx::services::IVlxCliServiceGraphics> FSvcGraphics;
  std::shared_ptr<vlx::services::IVlxCliServiceStrings> FSvcStrings;
};

// --- library references ---

class TVlxZVItemFromLib : public TVlxZVItemBase {
 public:
  using TVlxZVItemBase::TVlxZVItemBase;
  // The label's after-loading work, then the library item's current caption as the text.
  void AfterLoading(vlx::model::TZVLoadFormat aFileFormat) override;
  // Empty in a report context; else the cached hint, or the deleted-item texts.
  QString HintText() const override;
  QString HintDescription() const override;
};

class TVlxZVItemLibVariable : public TVlxZVItemFromLib {
 public:
  explicit TVlxZVItemLibVariable(vlx::model::TCustomZVData* aZVData);
  TVlxZVItemLibVariable(vlx::model::TCustomZVData* aZVData, const QString& aText, std::int32_t aTextStyleNo);
  std::unique_ptr<vlx::model::TCustomZVItemInfo> NewInstance(vlx::model::TCustomZVData* aZVData) const override;
  QString ItemClassName() const override { return QStringLiteral("TVlxZVItemLibVariable"); }
  // A link exactly when the tag has a non-empty target.
  bool GetBoolValueEx(vlx::model::TZVItemBoolPropertyEx aProp, const vlx::model::TZVStyle& aZVStyle) const override;
  // The library item's content as text.
  QString GetVariableValue() const;

 protected:
  void PaintText(int aX, int aY, vlx::canvas::IZVCanvas& aCanvas, vlx::model::TZVItemDrawStates aState,
                 const vlx::model::TZVDrawLineInfo& aDli, vlx::model::TCustomZVData* aZVData) override;
};

// The framed placeholders (movie, document, HTML code, snippet): no room in a report context.
class TVlxZVItemLibPlaceholder : public TVlxZVItemFromLib {
 public:
  using TVlxZVItemFromLib::TVlxZVItemFromLib;
  int GetWidth(const vlx::model::TZVStyle* aZVStyle, int aPixelsPerInch) const override;
  int GetHeight(const vlx::model::TZVStyle* aZVStyle, int aPixelsPerInch) const override;
  int GetMinWidth(const vlx::model::TZVScreenAndDevice* aSad, vlx::canvas::IZVCanvas* aCanvas,
                  vlx::model::TCustomZVData* aZVData) const override;
  bool GetBoolValueEx(vlx::model::TZVItemBoolPropertyEx aProp, const vlx::model::TZVStyle& aZVStyle) const override;
  void Paint(int aX, int aY, vlx::canvas::IZVCanvas& aCanvas, vlx::model::TZVItemDrawStates aState,
             const vlx::model::TZVDrawLineInfo& aDli, vlx::model::TCustomZVData* aZVData) override;
  void OnDocWidthChange(int aDocWidth, vlx::model::TZVDrawLineInfo& aDli, vlx::canvas::IZVCanvas* aCanvas,
                        vlx::model::TCustomZVData* aZVData, const vlx::model::TZVScreenAndDevice* aSad, int& aHShift,
                        int& aDesc, vlx::model::TZVDocWidthChangeStates aState) override;

 protected:
  // The placeholder's size in style units at 96 pixels per inch, and its colours and icon.
  virtual int PlaceholderWidth() const { return 320; }
  virtual int PlaceholderHeight() const { return 80; }
  virtual std::int32_t LineColor() const = 0;
  virtual std::int32_t BackColor() const = 0;
  virtual int IconIndex() const = 0;
};

class TVlxZVItemLibMovie : public TVlxZVItemLibPlaceholder {
 public:
  explicit TVlxZVItemLibMovie(vlx::model::TCustomZVData* aZVData);
  TVlxZVItemLibMovie(vlx::model::TCustomZVData* aZVData, const QString& aText, std::int32_t aTextStyleNo);
  std::unique_ptr<vlx::model::TCustomZVItemInfo> NewInstance(vlx::model::TCustomZVData* aZVData) const override;
  QString ItemClassName() const override { return QStringLiteral("TVlxZVItemLibMovie"); }

 protected:
  int PlaceholderWidth() const override;
  int PlaceholderHeight() const override;
  std::int32_t LineColor() const override { return 0xC0C0C0; }
  std::int32_t BackColor() const override { return 0xEEEEEE; }
  int IconIndex() const override { return 33; }
};

class TVlxZVItemLibDocument : public TVlxZVItemLibPlaceholder {
 public:
  explicit TVlxZVItemLibDocument(vlx::model::TCustomZVData* aZVData);
  TVlxZVItemLibDocument(vlx::model::TCustomZVData* aZVData, const QString& aText, std::int32_t aTextStyleNo);
  std::unique_ptr<vlx::model::TCustomZVItemInfo> NewInstance(vlx::model::TCustomZVData* aZVData) const override;
  QString ItemClassName() const override { return QStringLiteral("TVlxZVItemLibDocument"); }

 protected:
  std::int32_t LineColor() const override { return 0xF1B39B; }
  std::int32_t BackColor() const override { return 0xF3EDE8; }
  int IconIndex() const override { return 29; }
};

class TVlxZVItemLibHtmlCode : public TVlxZVItemLibPlaceholder {
 public:
  explicit TVlxZVItemLibHtmlCode(vlx::model::TCustomZVData* aZVData);
  TVlxZVItemLibHtmlCode(vlx::model::TCustomZVData* aZVData, const QString& aText, std::int32_t aTextStyleNo);
  std::unique_ptr<vlx::model::TCustomZVItemInfo> NewInstance(vlx::model::TCustomZVData* aZVData) const override;
  QString ItemClassName() const override { return QStringLiteral("TVlxZVItemLibHtmlCode"); }

 protected:
  std::int32_t LineColor() const override { return 0xB0DCD4; }
  std::int32_t BackColor() const override { return 0xDEF6F5; }
  int IconIndex() const override { return 31; }
};

class TVlxZVItemLibSnippet : public TVlxZVItemLibPlaceholder {
 public:
  explicit TVlxZVItemLibSnippet(vlx::model::TCustomZVData* aZVData);
  TVlxZVItemLibSnippet(vlx::model::TCustomZVData* aZVData, const QString& aText, std::int32_t aTextStyleNo);
  std::unique_ptr<vlx::model::TCustomZVItemInfo> NewInstance(vlx::model::TCustomZVData* aZVData) const override;
  QString ItemClassName() const override { return QStringLiteral("TVlxZVItemLibSnippet"); }

 protected:
  std::int32_t LineColor() const override { return 0xF19BD9; }
  std::int32_t BackColor() const override { return 0xF3E8EE; }
  int IconIndex() const override { return 25; }
};

// --- markers ---

// Takes no room and writes nothing.
class TVlxZVItemInvisible : public TVlxZVItemBase {
 public:
  explicit TVlxZVItemInvisible(vlx::model::TCustomZVData* aZVData);
  TVlxZVItemInvisible(vlx::model::TCustomZVData* aZVData, const QString& aText, std::int32_t aTextStyleNo);
  std::unique_ptr<vlx::model::TCustomZVItemInfo> NewInstance(vlx::model::TCustomZVData* aZVData) const override;
  QString ItemClassName() const override { return QStringLiteral("TVlxZVItemInvisible"); }
  int GetWidth(const vlx::model::TZVStyle*, int) const override { return 0; }
  int GetHeight(const vlx::model::TZVStyle*, int) const override { return 0; }
  int GetMinWidth(const vlx::model::TZVScreenAndDevice*, vlx::canvas::IZVCanvas*,
                  vlx::model::TCustomZVData*) const override {
    return 0;
  }
  bool GetBoolValueEx(vlx::model::TZVItemBoolPropertyEx aProp, const vlx::model::TZVStyle& aZVStyle) const override;
  void Paint(int, int, vlx::canvas::IZVCanvas&, vlx::model::TZVItemDrawStates, const vlx::model::TZVDrawLineInfo&,
             vlx::model::TCustomZVData*) override {}
  void OnDocWidthChange(int aDocWidth, vlx::model::TZVDrawLineInfo& aDli, vlx::canvas::IZVCanvas* aCanvas,
                        vlx::model::TCustomZVData* aZVData, const vlx::model::TZVScreenAndDevice* aSad, int& aHShift,
                        int& aDesc, vlx::model::TZVDocWidthChangeStates aState) override;
};

// The start of a topic in a generated paginated document; text = topic id.
class TVlxZVItemInvisibleTopicBeginner : public TVlxZVItemInvisible {
 public:
  explicit TVlxZVItemInvisibleTopicBeginner(vlx::model::TCustomZVData* aZVData);
  TVlxZVItemInvisibleTopicBeginner(vlx::model::TCustomZVData* aZVData, const QString& aText, std::int32_t aTextStyleNo);
  std::unique_ptr<vlx::model::TCustomZVItemInfo> NewInstance(vlx::model::TCustomZVData* aZVData) const override;
  QString ItemClassName() const override { return QStringLiteral("TVlxZVItemInvisibleTopicBeginner"); }
  // While a generator runs and the document is a report's: the run's current topic := the text.
  // Printing and the RTF and DOCX forms call it; they write nothing.
  void FollowCurrentTopic() const;
};

// The end of a topic in a generated document; text = topic id.
class TVlxZVItemInvisibleTopicSeparator : public TVlxZVItemInvisible {
 public:
  explicit TVlxZVItemInvisibleTopicSeparator(vlx::model::TCustomZVData* aZVData);
  TVlxZVItemInvisibleTopicSeparator(vlx::model::TCustomZVData* aZVData, const QString& aText,
                                    std::int32_t aTextStyleNo);
  std::unique_ptr<vlx::model::TCustomZVItemInfo> NewInstance(vlx::model::TCustomZVData* aZVData) const override;
  QString ItemClassName() const override { return QStringLiteral("TVlxZVItemInvisibleTopicSeparator"); }
};

// A conditional-section marker: the operation ("IF", "IF NOT", "ELSE", "END") is the label text,
// the condition (build tags, comma-separated) the tag; both stored upper-cased by their setters.
// Shown as a small rounded box in Arial 10; never written to any output.
class TVlxZVItemConditional : public TVlxZVItemBase {
 public:
  explicit TVlxZVItemConditional(vlx::model::TCustomZVData* aZVData);
  TVlxZVItemConditional(vlx::model::TCustomZVData* aZVData, const QString& aText, std::int32_t aTextStyleNo);
  std::unique_ptr<vlx::model::TCustomZVItemInfo> NewInstance(vlx::model::TCustomZVData* aZVData) const override;
  QString ItemClassName() const override { return QStringLiteral("TVlxZVItemConditional"); }

  QString Operation() const { return Text(); }
  void SetOperation(const QString& aValue);
  QString Condition() const { return Tag; }
  void SetCondition(const QString& aValue);
  QString HintText() const override;

  int GetWidth(const vlx::model::TZVStyle* aZVStyle, int aPixelsPerInch) const override;
  int GetHeight(const vlx::model::TZVStyle* aZVStyle, int aPixelsPerInch) const override;
  int GetMinWidth(const vlx::model::TZVScreenAndDevice* aSad, vlx::canvas::IZVCanvas* aCanvas,
                  vlx::model::TCustomZVData* aZVData) const override;
  bool GetBoolValueEx(vlx::model::TZVItemBoolPropertyEx aProp, const vlx::model::TZVStyle& aZVStyle) const override;
  void Paint(int aX, int aY, vlx::canvas::IZVCanvas& aCanvas, vlx::model::TZVItemDrawStates aState,
             const vlx::model::TZVDrawLineInfo& aDli, vlx::model::TCustomZVData* aZVData) override;
  void OnDocWidthChange(int aDocWidth, vlx::model::TZVDrawLineInfo& aDli, vlx::canvas::IZVCanvas* aCanvas,
                        vlx::model::TCustomZVData* aZVData, const vlx::model::TZVScreenAndDevice* aSad, int& aHShift,
                        int& aDesc, vlx::model::TZVDocWidthChangeStates aState) override;

 protected:
  void PaintText(int aX, int aY, vlx::canvas::IZVCanvas& aCanvas, vlx::model::TZVItemDrawStates aState,
                 const vlx::model::TZVDrawLineInfo& aDli, vlx::model::TCustomZVData* aZVData) override;

 private:
  // Width and height of the box at a resolution (0 x 0 in a report context).
  void BoxSize(int aPixelsPerInch, int& aWidth, int& aHeight) const;
};

// An anchor of documents stored by an older version: a plain program item.
class TVlxZVItemLegacyV2Anchor : public TVlxZVItemBase {
 public:
  explicit TVlxZVItemLegacyV2Anchor(vlx::model::TCustomZVData* aZVData);
  TVlxZVItemLegacyV2Anchor(vlx::model::TCustomZVData* aZVData, const QString& aText, std::int32_t aTextStyleNo);
  std::unique_ptr<vlx::model::TCustomZVItemInfo> NewInstance(vlx::model::TCustomZVData* aZVData) const override;
  QString ItemClassName() const override { return QStringLiteral("TVlxZVItemLegacyV2Anchor"); }
};

// The separator between topics in the one-document HTML export (not registered: it keeps the
// label's -200 and lives only in the export document). Text = topic id + "-CS" or "-CE".
class TVlxZVItemHtmlSepar : public TVlxZVItemBase {
 public:
  explicit TVlxZVItemHtmlSepar(vlx::model::TCustomZVData* aZVData);
  TVlxZVItemHtmlSepar(vlx::model::TCustomZVData* aZVData, const QString& aText, std::int32_t aTextStyleNo);
  std::unique_ptr<vlx::model::TCustomZVItemInfo> NewInstance(vlx::model::TCustomZVData* aZVData) const override;
  QString ItemClassName() const override { return QStringLiteral("TVlxZVItemHtmlSepar"); }
};

// --- page-number fields ---

class TVlxZVPageFieldBase : public TVlxZVItemBase {
 public:
  using TVlxZVItemBase::TVlxZVItemBase;
  // Used by the table-of-contents number only.
  QString TopicId;
  QString TopicHelpId;
  QString PageNumber;
  // The shown number from the running report generator ('' outside a report build).
  virtual void UpdateText() {}
};

// The page number closing a line of the generated table of contents; three extra ZVF lines.
class TVlxZVTocNumberItem : public TVlxZVPageFieldBase {
 public:
  explicit TVlxZVTocNumberItem(vlx::model::TCustomZVData* aZVData);
  TVlxZVTocNumberItem(vlx::model::TCustomZVData* aZVData, const QString& aText, std::int32_t aTextStyleNo);
  std::unique_ptr<vlx::model::TCustomZVItemInfo> NewInstance(vlx::model::TCustomZVData* aZVData) const override;
  QString ItemClassName() const override { return QStringLiteral("TVlxZVTocNumberItem"); }
  void DumpProperties(vlx::model::TZVDumpWriter& aWriter) const override;
  // From another table-of-contents item: the three fields only; else as a label.
  void Assign(const vlx::model::TCustomZVItemInfo& aSource) override;
  // "vlxtopicid", "vlxtopichelpid", "vlxpagenb" (exact); other names go to the label.
  bool SetExtraCustomProperty(const QByteArray& aPropName, const QString& aValue) override;
  void GetExtraZVFProperties(vlx::model::TZVFExtraLines& aLines) const override;
};

// The current page number.
class TVlxZVPageNumberItem : public TVlxZVPageFieldBase {
 public:
  explicit TVlxZVPageNumberItem(vlx::model::TCustomZVData* aZVData);
  TVlxZVPageNumberItem(vlx::model::TCustomZVData* aZVData, const QString& aText, std::int32_t aTextStyleNo);
  std::unique_ptr<vlx::model::TCustomZVItemInfo> NewInstance(vlx::model::TCustomZVData* aZVData) const override;
  QString ItemClassName() const override { return QStringLiteral("TVlxZVPageNumberItem"); }
  // CurrentPageNumber + 1 of a running report generator, else ''.
  void UpdateText() override;
  int GetMinWidth(const vlx::model::TZVScreenAndDevice* aSad, vlx::canvas::IZVCanvas* aCanvas,
                  vlx::model::TCustomZVData* aZVData) const override;
  void Paint(int aX, int aY, vlx::canvas::IZVCanvas& aCanvas, vlx::model::TZVItemDrawStates aState,
             const vlx::model::TZVDrawLineInfo& aDli, vlx::model::TCustomZVData* aZVData) override;
};

// The total page count.
class TVlxZVTotalPagesNumberItem : public TVlxZVPageNumberItem {
 public:
  explicit TVlxZVTotalPagesNumberItem(vlx::model::TCustomZVData* aZVData);
  TVlxZVTotalPagesNumberItem(vlx::model::TCustomZVData* aZVData, const QString& aText, std::int32_t aTextStyleNo);
  std::unique_ptr<vlx::model::TCustomZVItemInfo> NewInstance(vlx::model::TCustomZVData* aZVData) const override;
  QString ItemClassName() const override { return QStringLiteral("TVlxZVTotalPagesNumberItem"); }
  // TotalPageNumber of a running report generator, else ''.
  void UpdateText() override;
};

// --- pictures of library items ---

// A picture item whose tag and name are the library item id; not resizable by the user.
class TVlxZVItemImageMap : public vlx::model::TZVGraphicItemInfo {
 public:
  explicit TVlxZVItemImageMap(vlx::model::TCustomZVData* aZVData);
  TVlxZVItemImageMap(vlx::model::TCustomZVData* aZVData, std::unique_ptr<vlx::model::TZVGraphic> aImage,
                     vlx::model::TZVVAlign aVAlign);
  std::unique_ptr<vlx::model::TCustomZVItemInfo> NewInstance(vlx::model::TCustomZVData* aZVData) const override;
  QString ItemClassName() const override { return QStringLiteral("TVlxZVItemImageMap"); }
  // The map's areas as HTML from an image-map text; aXhtml ends each area with "/>". Topic links
  // reach their pages through the project (none without one).
  static QString ConvertImageMapTextToHtml(const QString& anImageMapText, bool aXhtml = false,
                                           const vlx::data::TVlxProjectScope* aProject = nullptr);
};

class TVlxZVItemBarCode : public vlx::model::TZVGraphicItemInfo {
 public:
  explicit TVlxZVItemBarCode(vlx::model::TCustomZVData* aZVData);
  TVlxZVItemBarCode(vlx::model::TCustomZVData* aZVData, std::unique_ptr<vlx::model::TZVGraphic> aImage,
                    vlx::model::TZVVAlign aVAlign);
  std::unique_ptr<vlx::model::TCustomZVItemInfo> NewInstance(vlx::model::TCustomZVData* aZVData) const override;
  QString ItemClassName() const override { return QStringLiteral("TVlxZVItemBarCode"); }
};

// Enters the fifteen classes under their sixteen numbers, in the start-up order (-130 last, as a
// second number of the movie class). A number held by another class raises the registry's error.
void RegisterVlxItemClasses();
// The forms of the program's items in the HTML, RTF, DOCX, text and ZVF item tables.
void RegisterVlxItemWriters();

}  // namespace vlx::editing

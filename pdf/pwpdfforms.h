// The document-level extras of the extended engine: form fields, the five document scripts,
// page open and close actions, and custom XMP metadata properties.
#pragma once

#include <QString>
#include <memory>

#include "pdf/pwfont.h"
#include "pdf/pwpdfannot.h"
#include "pdf/pwpdfsign.h"

namespace vlx::pdf {

// Field flags (Ff) and widget flags (F) of a form field: bits of TpwAcroFieldPreferences.
enum TpwAcroFieldPreferencesType : unsigned {
  afpReadOnly = 1u << 0,
  afpRequired = 1u << 1,
  afpNoExport = 1u << 2,
  afpInvisible = 1u << 3,
  afpHidden = 1u << 4,
  afpPrint = 1u << 5,
  afpNoPrint = 1u << 6,
  afpNoZoom = 1u << 7,
  afpNoRotate = 1u << 8,
  afpNoView = 1u << 9,
  afpReadOnlyAnnots = 1u << 10,
  afpLocked = 1u << 11,
  afpToggleNoView = 1u << 12
};
using TpwAcroFieldPreferences = unsigned;

// A form field. The class itself names no field type: the engine takes only the field types
// derived from it.
class TpwPDFFormField {
 public:
  virtual ~TpwPDFFormField() = default;
  // The field flags (Ff) and the widget's annotation flags (F, starting at 4).
  unsigned FieldFlags() const;
  unsigned WidgetFlags() const;
  void SetFieldName(const QString& aName) { FFieldName = aName; }
  void SetBackgroundColor(std::int32_t aColor) { FBackgroundColor = aColor; }
  void SetFont(const TFont& aFont) { FFont = aFont; }
  void SetRect(const TpwRect& aRect) { FRect = aRect; }

  QString FFieldName;
  QString FDefaultValue;
  TpwAcroFieldPreferences FPreferences = 0;
  std::int32_t FBorderColor = 0;
  std::int32_t FBackgroundColor = 0xFFFFFF;
  // Measurement unit relative to the content band until the engine takes the field; then engine
  // units on the page.
  TpwRect FRect;
  QString FValue;
  TFont FFont;
  QString FAltFeildName;
  bool FVisible = true;
  int FPageNo = 0;
  int FFontIndex = -1;
};

// A signature field; signed when it is the engine's own signature field.
class TpwPDFFormSignatureField : public TpwPDFFormField {
 public:
  TpwSignature FSignature;
  bool FEnable = false;
};

// JavaScript the viewer runs before closing, before and after saving and printing.
class TpwDocEventJSAction {
 public:
  QString BeforeClose, BeforeSave, AfterSave, BeforePrint, AfterPrint;
  bool IsEmpty() const;
  void Clear();
};

// Actions run when a page is opened and closed; owns both.
class TpwPageEventAction {
 public:
  int PageNo = -1;
  std::unique_ptr<TpwAnnotAction> OpenAction;
  std::unique_ptr<TpwAnnotAction> CloseAction;
};

enum class TpwCustomDocInfoSchema {
  schAdobePDF,
  schBasic,
  schDublinCore,
  schJobTicket,
  schRightsManagement,
  schPagedText
};

// One custom metadata property: a name (an XML name) and its value in a schema.
class TpwPDFCustomDocInfo {
 public:
  TpwCustomDocInfoSchema Schema = TpwCustomDocInfoSchema::schAdobePDF;
  QString URI = QStringLiteral("http://ns.adobe.com/pdf/1.3/");
  QString Name;
  QString Value;
};

}  // namespace vlx::pdf

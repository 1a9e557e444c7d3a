// The extended engine's extras: form fields with the interactive form dictionary, the document
// scripts, page open and close actions, custom XMP metadata, the signature set-up at document
// start and the CCITT encoder of bilevel images.
#include "pdf/pwpdfforms.h"

#include <QRegularExpression>

#include "pdf/pwpdfccitt.h"
#include "pdf/pwpdfengine.h"
#include "pdf/pwpdffont.h"
#include "platform/rtl/assertion.h"

namespace vlx::pdf {

using namespace content;

namespace {

// Prefix and namespace of a custom metadata schema.
std::pair<const char*, const char*> SchemaNamespace(TpwCustomDocInfoSchema aSchema) {
  switch (aSchema) {
    case TpwCustomDocInfoSchema::schBasic: return {"xmp", "http://ns.adobe.com/xap/1.0/"};
    case TpwCustomDocInfoSchema::schDublinCore: return {"dc", "http://purl.org/dc/elements/1.1/"};
    case TpwCustomDocInfoSchema::schJobTicket: return {"xmpBJ", "http://ns.adobe.com/xap/1.0/bj/"};
    case TpwCustomDocInfoSchema::schRightsManagement: return {"xmpRights", "http://ns.adobe.com/xap/1.0/rights/"};
    case TpwCustomDocInfoSchema::schPagedText: return {"xmpTPg", "http://ns.adobe.com/xap/1.0/t/pg/"};
    // A schema without its own case gets the PDF namespace, so callers can use the returned pair
    // without a null check.
    default: return {"pdf", "http://ns.adobe.com/pdf/1.3/"};
  }
}

// Text for an XML element: markup characters escaped, characters XML cannot hold dropped, UTF-8.
QByteArray XmlText(const QString& aText) {
  QString text;
  // Walking code points rather than UTF-16 units keeps a character beyond U+FFFF in one piece.
  // Tab, line feed and carriage return are the only characters below 0x20 that stay, so "A",
  // U+0001, "B" becomes "AB".
  for (const char32_t c : aText.toUcs4()) {
    if (c < 0x20 && c != 0x09 && c != 0x0A && c != 0x0D) continue;
    if (c == 0xFFFE || c == 0xFFFF) continue;
    text += QString::fromUcs4(&c, 1);
  }
  return text.toHtmlEscaped().toUtf8();
}

// The name is checked without a prefix: a colon is refused because CustomMetadataDescriptions puts
// the schema's prefix and the colon in front itself. An empty name, a leading digit or a space
// inside also fails, since the name is written unescaped as an element tag.
bool IsXmlName(const QString& aName) {
  static const QRegularExpression kName(QStringLiteral("^[\\p{L}_][\\p{L}\\p{N}._-]*$"));
  return kName.match(aName).hasMatch();
}

}  // namespace

// ---------------------------------------------------------------------------------------------
// Holder objects

unsigned TpwPDFFormField::FieldFlags() const {
  // The bits follow the field flags of the PDF format, not the values of the preferences: required
  // and no-export together give 2 | 4 = 6.
  unsigned flags = 0;
  if (FPreferences & afpReadOnly) flags |= 1;
  if (FPreferences & afpRequired) flags |= 2;
  if (FPreferences & afpNoExport) flags |= 4;
  return flags;
}

unsigned TpwPDFFormField::WidgetFlags() const {
  // Starts with the print bit set, so a widget prints even when afpPrint is not among the
  // preferences. Read-only and locked give 4 | 64 | 128 = 196.
  unsigned flags = 4;
  const std::pair<unsigned, unsigned> map[] = {{afpReadOnly, 64}, {afpInvisible, 1}, {afpHidden, 2},
                                               {afpPrint, 4},     {afpNoZoom, 8},    {afpNoRotate, 16},
                                               {afpNoView, 32},   {afpLocked, 128},  {afpToggleNoView, 256}};
  for (const auto& [preference, flag] : map)
    if (FPreferences & preference) flags |= flag;
  return flags;
}

bool TpwDocEventJSAction::IsEmpty() const {
  return BeforeClose.isEmpty() && BeforeSave.isEmpty() && AfterSave.isEmpty() && BeforePrint.isEmpty() &&
         AfterPrint.isEmpty();
}

// Assigning a fresh object resets every member at once, and the object itself stays where it is,
// so the engine's pointer to it remains valid.
void TpwDocEventJSAction::Clear() { *this = TpwDocEventJSAction(); }

// ---------------------------------------------------------------------------------------------
// Taking the extras

TpwExPDFEngine::TpwExPDFEngine() : FDocEventJSAction(std::make_unique<TpwDocEventJSAction>()) {}

TpwExPDFEngine::~TpwExPDFEngine() = default;

void TpwExPDFEngine::SetDocEventJSAction(std::unique_ptr<TpwDocEventJSAction> aAction) {
  // A null argument keeps the present object. FDocEventJSAction is thus never null, which
  // StartDocumentOutput and WriteObjectsBeforeCatalog rely on when they use it unchecked.
  if (aAction) FDocEventJSAction = std::move(aAction);
}

void TpwExPDFEngine::AddFormItem(std::unique_ptr<TpwPDFFormField> aField) {
  if (!aField || !IsDocumentStarted()) return;
  // The base class names no field type: its widget would be no valid annotation.
  if (!dynamic_cast<TpwPDFFormSignatureField*>(aField.get())) {
    AddWarning(QStringLiteral("The form field \"%1\" has no field type and is left out").arg(aField->FFieldName));
    return;
  }
  // All refusals come before the object number is taken, so a field left out leaves no number
  // without an object.
  if (!PlaceInContentBand(aField->FRect)) return;
  // The number is reserved now because the page's annotation list refers to the field when the
  // page is written, while the field's body follows only in WriteFormFields.
  const int objNo = NewObjectNumber();
  // The field belongs to the page that is open now; CollectPageAnnotations later finds it by this
  // number.
  aField->FPageNo = CurrentPage();
  aField->FFontIndex = FieldFontIndex(aField->FFont);
  FPDFFormFields.emplace_back(objNo, std::move(aField));
}

void TpwExPDFEngine::AddCustomDocInfo(std::unique_ptr<TpwPDFCustomDocInfo> aCustomDocInfo) {
  if (!aCustomDocInfo || !IsDocumentStarted()) return;
  if (!IsXmlName(aCustomDocInfo->Name)) {
    AddWarning(
        QStringLiteral("The metadata property \"%1\" has no valid XML name and is left out").arg(aCustomDocInfo->Name));
    return;
  }
  FCstDocInfoList.push_back(std::move(aCustomDocInfo));
}

void TpwExPDFEngine::AddPageEventAction(std::unique_ptr<TpwPageEventAction> aPageEventAction) {
  if (!aPageEventAction || !IsDocumentStarted()) return;
  const int page = aPageEventAction->PageNo;
  // The caller names the page, and a second action object for the same page replaces the first. It
  // has to arrive before that page is written, because GetPageEntries looks it up then.
  FPageEventActionList[page] = std::move(aPageEventAction);
}

// ---------------------------------------------------------------------------------------------
// Document and pages

void TpwExPDFEngine::StartDocumentOutput() {
  // Extras and scripts belong to one document. Whatever was set before the start is dropped here,
  // so scripts have to be set after it.
  ReleaseExtras();
  FDocEventJSAction->Clear();
  TpwCustomPDFEngine::StartDocumentOutput();
  if (!DigitalSignature.Enabled) return;
  try {
    SetUpSignature();
  } catch (...) {
    // The base class has already begun the document when the signature set-up throws, so the
    // document is marked as failed before the exception goes on to the caller.
    FailDocument();
    throw;
  }
}

void TpwExPDFEngine::EndDocumentOutput() {
  try {
    TpwCustomPDFEngine::EndDocumentOutput();
  } catch (...) {
    // The extras are released on failure too, otherwise fields and object numbers of this document
    // would reach the next one.
    ReleaseExtras();
    throw;
  }
  ReleaseExtras();
}

void TpwExPDFEngine::ReleaseExtras() {
  FAnnotList.clear();
  FPDFFormFields.clear();
  FCstDocInfoList.clear();
  FPageEventActionList.clear();
  // Zero means "no such object": GetCatalogEntries writes a reference only for a number above
  // zero.
  FAcroForms = FCstDocInfo = FDocEventJS = 0;
}

void TpwExPDFEngine::CollectPageAnnotations() {
  for (const auto& [objNo, annotation] : FAnnotList)
    if (annotation->PageNo == CurrentPage()) AddPageAnnotation(objNo);
  for (const auto& [objNo, field] : FPDFFormFields)
    if (field->FPageNo == CurrentPage()) AddPageAnnotation(objNo);
}

// The result starts with the action's type name because the caller puts it straight after "/S ".
// An empty result stands for an action that cannot be written, and the caller then leaves out its
// entry.
QByteArray TpwExPDFEngine::PageActionText(const TpwAnnotAction& aAction, int aPageObjNo) {
  if (const auto* go = dynamic_cast<const TpwAnnotGoToAction*>(&aAction)) {
    // Pages are written as they end: only this page and earlier ones can be targets.
    const QByteArray destination = GoToDestination(*go);
    return destination.isEmpty() ? QByteArray() : "/GoTo " + destination;
  }
  if (const auto* uri = dynamic_cast<const TpwAnnotLinkAction*>(&aAction))
    return "/URI /URI <" + UriHex(uri->URI, aPageObjNo) + ">";
  return {};
}

QByteArray TpwExPDFEngine::GetPageEntries(int aPageObjNo) {
  QByteArray text = TpwCustomPDFEngine::GetPageEntries(aPageObjNo);
  const auto found = FPageEventActionList.find(CurrentPage());
  if (found == FPageEventActionList.end()) return text;
  const TpwPageEventAction& actions = *found->second;
  if (!actions.OpenAction && !actions.CloseAction) return text;
  text += "/AA << ";
  if (actions.OpenAction)
    if (const QByteArray t = PageActionText(*actions.OpenAction, aPageObjNo); !t.isEmpty())
      text += "/O <</S " + t + ">>";
  if (actions.CloseAction)
    if (const QByteArray t = PageActionText(*actions.CloseAction, aPageObjNo); !t.isEmpty())
      text += "/C <</S " + t + ">>";
  return text + " >>";
}

void TpwExPDFEngine::WriteObjectsBeforeCatalog() {
  for (const auto& [objNo, annotation] : FAnnotList) WriteObject(AnnotationBody(*annotation, objNo), objNo, true);
  // A widget number still at zero at this point means that the page chosen for the signature never
  // came, so the document cannot be signed as asked.
  if (SignDoc() && SignatureWidgetObjNo() == 0)
    throw EPDFSignatureError(QStringLiteral("The signature field's page %1 is not in the document, which has %2 pages")
                                 .arg(SignaturePageNumber())
                                 .arg(PageObjectCount()));
  // A signed document needs the form dictionary even without form fields, since its signature is
  // listed there.
  if (!FPDFFormFields.empty() || SignDoc()) {
    // The number is set before the body is built: the default appearance string is encrypted with
    // it, and the catalog refers to it afterwards.
    FAcroForms = NewObjectNumber();
    WriteFormFields();
  }
  // For PDF/A the number stays zero, so GetCatalogEntries adds no /Metadata entry here.
  if (!FCstDocInfoList.empty() && !IsPDFA()) {
    FCstDocInfo = NewObjectNumber();
    WriteCustomMetadata();
  }
  if (!FDocEventJSAction->IsEmpty()) {
    FDocEventJS = NewObjectNumber();
    WriteDocumentScripts();
  }
}

QByteArray TpwExPDFEngine::GetCatalogEntries() {
  QByteArray text = TpwCustomPDFEngine::GetCatalogEntries();
  if (FAcroForms > 0) text += " /AcroForm " + Ref(FAcroForms);
  if (FCstDocInfo > 0) text += " /Metadata " + Ref(FCstDocInfo);
  if (FDocEventJS > 0) text += " /AA " + Ref(FDocEventJS);
  return text;
}

void TpwExPDFEngine::WriteFormFields() {
  QByteArray fields, fonts;
  for (std::size_t i = 0; i < FPDFFormFields.size(); ++i) {
    const auto& [objNo, field] = FPDFFormFields[i];
    QByteArray body;
    const int page = field->FPageNo;
    const TpwRect& r = field->FRect;
    const TpwPageInfo* info = PageInfo(page);
    VLX_ASSERT(info);
    // The index counts all fields from zero, named ones included: an unnamed field in third place
    // becomes "Signature2".
    const QString name =
        field->FFieldName.isEmpty() ? QStringLiteral("Signature%1").arg(qulonglong(i)) : field->FFieldName;
    // Field and widget annotation share one dictionary, which is why the page's annotation list
    // and /Fields can both refer to the same object number.
    body = "/Type /Annot /Subtype /Widget /Rect [ " + N(ToPageX(r.Left)) + ' ' + N(ToPageY(page, r.Top)) + ' ' +
           N(ToPageX(r.Right)) + ' ' + N(ToPageY(page, r.Bottom)) + " ] /P " + Ref(info->ObjNo) +
           "/FT /Sig /Ff 0 /MK <<>> /T " + PdfString(name, objNo) + " /F " + QByteArray::number(field->WidgetFlags());
    WriteObject(body + content::kCrLf, objNo, true);
    fields += Ref(objNo) + ' ';
    // A font shared by fields is named once: a key twice in a dictionary is an error.
    const QByteArray font = " /F" + QByteArray::number(field->FFontIndex) + ' ' +
                            Ref(FontTable()[std::size_t(field->FFontIndex)]->FontInfo().FfiFontObjRef);
    // The leading space and the space after the index make the search match whole entries: " /F1 "
    // is not found inside " /F12 ".
    if (!fonts.contains(font)) fonts += font;
  }
  // The document's own signature is a field too: readers find it through this list.
  if (SignDoc()) fields += Ref(SignatureWidgetObjNo()) + ' ';
  QByteArray body = "/Fields [" + fields + "]/NeedAppearances false";
  if (!FPDFFormFields.empty()) {
    // The first field's font at 12 points in black serves as the default for the whole form. Its
    // name must be a key of the /DR font list written beside it.
    const QByteArray appearance = "/F" + QByteArray::number(FPDFFormFields.front().second->FFontIndex) + " 12 Tf 0 g";
    body += "/DA <" + EncryptedHex(appearance, FAcroForms) + ">/DR << /Font <<" + fonts + ">> >>";
  } else {
    body += " /DR " + Ref(5);
  }
  // The value joins two bits: 1 says that signatures exist, 2 that the file may only be changed by
  // appending.
  if (SignDoc()) body += "/SigFlags 3";
  WriteObject(body + content::kCrLf, FAcroForms, true);
}

void TpwExPDFEngine::WriteDocumentScripts() {
  const TpwDocEventJSAction& js = *FDocEventJSAction;
  const std::pair<const char*, const QString*> scripts[] = {{"/WP", &js.BeforePrint},
                                                            {"/DP", &js.AfterPrint},
                                                            {"/WS", &js.BeforeSave},
                                                            {"/DS", &js.AfterSave},
                                                            {"/WC", &js.BeforeClose}};
  QByteArray body;
  // Empty scripts get no key. WriteObjectsBeforeCatalog calls this only when at least one script
  // has text, so the dictionary is not empty.
  for (const auto& [key, script] : scripts)
    if (!script->isEmpty())
      body += key + QByteArray(" << /S /JavaScript/JS ") + PdfString(*script, FDocEventJS) + " >>" + content::kCrLf;
  WriteObject(body, FDocEventJS, true);
}

QByteArray TpwExPDFEngine::CustomMetadataDescriptions() {
  QByteArray text;
  // Each property gets a description element of its own that declares its prefix, so properties of
  // different schemas, or several of one, can follow each other freely. The Dublin Core property
  // "title" becomes the element dc:title.
  for (const auto& item : FCstDocInfoList) {
    const auto [prefix, uri] = SchemaNamespace(item->Schema);
    const QByteArray name = QByteArray(prefix) + ':' + item->Name.toUtf8();
    text += "<rdf:Description rdf:about=''\r\nxmlns:" + QByteArray(prefix) + "='" + uri + "'>\r\n<" + name + '>' +
            XmlText(item->Value) + "</" + name + ">\r\n</rdf:Description>\r\n\r\n";
  }
  return text;
}

void TpwExPDFEngine::WriteCustomMetadata() {
  const QByteArray packet =
      "<?xpacket begin='' id='W5M0MpCehiHzreSzNTczkc9d'?>\r\n"
      "<x:xmpmeta xmlns:x='adobe:ns:meta/'>\r\n"
      "<rdf:RDF xmlns:rdf='http://www.w3.org/1999/02/22-rdf-syntax-ns#' "
      "xmlns:iX='http://ns.adobe.com/iX/1.0/'>\r\n\r\n" +
      CustomMetadataDescriptions() + "</rdf:RDF>\r\n</x:xmpmeta>\r\n<?xpacket end='w'?>";
  // Uncompressed; encrypted only because readers decrypt every stream of an encrypted file.
  const QByteArray data = EncryptStreamData(packet, FCstDocInfo);
  // The length is that of the data after encryption, which can differ from the packet's. The last
  // argument leaves the object open, so the stream and the closing "endobj" are written by hand
  // below.
  WriteObject("/Type /Metadata\r\n/Subtype /XML\r\n/Length " + QByteArray::number(data.size()) + content::kCrLf,
              FCstDocInfo, false);
  WriteRaw("stream\r\n" + data + "\r\nendstream\r\nendobj\r\n");
}

std::unique_ptr<QByteArray> TpwExPDFEngine::EncodeMonochromeImage(const QImage& aBitmap, TpwOutputImageFormat aFormat) {
  // Every format other than ifCCITT3 is encoded as T.6.
  return std::make_unique<QByteArray>(aFormat == TpwOutputImageFormat::ifCCITT3 ? EncodeCcittT4(aBitmap)
                                                                                : EncodeCcittT6(aBitmap));
}

}  // namespace vlx::pdf

// The forms of labels, sequences, page fields, notes, boxes and equations: each fixture document
// written as HTML (with CSS), RTF (the paragraphs of a nested save), the DOCX runs and text, each a
// golden file beside the fixture's dump under tests/document/golden/fields/<format>/.
#include <gtest/gtest.h>

#include <functional>

#include "document/formats/docx/docxitemwriters.h"
#include "document/formats/docx/docxsavingdata.h"
#include "document/formats/docx/ooxmlhelpers.h"
#include "document/formats/html/htmlitems.h"
#include "document/formats/html/htmlitemwriters.h"
#include "document/formats/rtf/rtfsavingdata.h"
#include "document/formats/rtf/rtftables.h"
#include "document/formats/rtf/rtfwriter.h"
#include "document/formats/text/textformat.h"
#include "document/formats/text/textitemwriters.h"
#include "document/formats/zip/zippacker.h"
#include "document/model/zvbox.h"
#include "document/model/zvdump.h"
#include "document/model/zvmathitem.h"
#include "document/model/zvpagefield.h"
#include "document/model/zvroot.h"
#include "document/model/zvtextstyles.h"
#include "platform/rtl/streams.h"
#include "tests/document/golden/golden.h"

using namespace vlx::model;
using namespace vlx::formats;
using vlx::testing::MatchesGolden;

namespace {

// VLX_FIELD_GOLDENS must be a string literal from the build settings, because QStringLiteral
// accepts nothing else. The arguments "rtf" and "labels.rtf" give the path <root>/rtf/labels.rtf.
QString FieldGolden(const QString& aFormat, const QString& aFile) {
  return QStringLiteral(VLX_FIELD_GOLDENS) + u'/' + aFormat + u'/' + aFile;
}

// Style is declared before Data because Data is constructed with its address. Members are
// destroyed in reverse order, so the style also outlives the document that refers to it.
struct Doc {
  TZVStyle Style;
  TZVRootData Data{&Style};
  Doc() { Style.ResetTextStyles(); }
  // Hands the item to the document and returns a plain pointer, so a fixture can still set
  // properties on an item that is already in place. The default paragraph number of -1 continues
  // the current paragraph, while 0 starts a new one.
  template <class T>
  T* Add(std::unique_ptr<T> aItem, std::int32_t aParaNo = -1) {
    // Taken before the move, which leaves aItem empty. The document owns the item from then on, so
    // the pointer must not be deleted or used after the Doc is gone.
    T* item = aItem.get();
    item->ParaNo = aParaNo;
    Data.AddItem({}, std::move(aItem));
    return item;
  }
  void Text(const QString& s, std::int32_t aParaNo = 0) { Data.AddNL(s, 0, aParaNo); }
};

// Builds the item without adding it, so a fixture can set FormatString before Add passes it on.
std::unique_ptr<TZVSeqItemInfo> Seq(Doc& d, const QString& aName, TZVSeqType aType = TZVSeqType::zvseqDecimal,
                                    int aStart = 0, bool aReset = false) {
  return std::make_unique<TZVSeqItemInfo>(&d.Data, aName, aType, 0, aStart, aReset);
}

// Each fixture shows one set of rules.
using TFixture = std::function<void(Doc&)>;

void PageFields(Doc& d) {
  d.Text(QStringLiteral("Page "));
  d.Add(std::make_unique<TZVPageNumberItemInfo>(&d.Data));
  // The -1 keeps this text on the line of the page number. "Dashed " below uses the default of 0
  // and so opens the second paragraph.
  d.Text(QStringLiteral(" of "), -1);
  d.Add(std::make_unique<TZVPageCountItemInfo>(&d.Data, TZVPageNumberType::zvpntUpperRoman, 0));
  d.Text(QStringLiteral("Dashed "));
  d.Add(std::make_unique<TZVPageNumberItemInfo>(&d.Data, TZVPageNumberType::zvpntDecimalDash, 1));
  d.Add(std::make_unique<TZVPageNumberItemInfo>(&d.Data, TZVPageNumberType::zvpntUpperAlpha, 0));
}

// Fig, fig and FIG differ only in case, so the goldens record how the counters treat the case of a
// name.
void Sequences(Doc& d) {
  d.Text(QStringLiteral("Figures "));
  d.Add(Seq(d, QStringLiteral("Fig")));
  d.Add(Seq(d, QStringLiteral("fig")));
  d.Add(Seq(d, QStringLiteral("Table"), TZVSeqType::zvseqUpperAlpha));
  // Restarts the sequence at 5 in the middle of the paragraph. The Fig item after it shows how
  // counting goes on from there.
  d.Add(Seq(d, QStringLiteral("FIG"), TZVSeqType::zvseqDecimal, 5, true));
  d.Add(Seq(d, QStringLiteral("Fig")));
  auto roman = Seq(d, QStringLiteral("r"), TZVSeqType::zvseqLowerRoman);
  roman->FormatString = QStringLiteral("(%s)");
  d.Text(QStringLiteral("Roman "));
  d.Add(std::move(roman));
  d.Add(Seq(d, QStringLiteral("r"), TZVSeqType::zvseqLowerRoman));
  auto pattern = Seq(d, QStringLiteral("p"));
  // Percent codes other than the %s used above, followed by characters that HTML and XML reserve,
  // so that both the pattern handling and the escaping show in the goldens.
  pattern->FormatString = QStringLiteral("%d%n%x <&>");
  d.Add(std::move(pattern));
  d.Add(Seq(d, QString()));
  // Runs after the last sequence item is in, because a number depends on the items before it and
  // on any restart among them.
  d.Data.GetSeqList(false)->RecalcCounters(0, true);
}

// The order matters outside this function: NotesOnlyInMainRtfDocuments fetches the first footnote
// as item 1, right after the opening text at item 0.
void Footnotes(Doc& d) {
  d.Text(QStringLiteral("Text"));
  auto* f = d.Add(std::make_unique<TZVFootnoteItemInfo>(&d.Data, 0, 0, false));
  // A note's text lives in a document of its own. The reference item repeats the note's mark at
  // the start of it, and the text added with -1 follows on the same line.
  f->Document().AddItem({}, std::make_unique<TZVNoteReferenceItemInfo>(&f->Document()));
  f->Document().AddNL(QStringLiteral(" The first note."), 0, -1);
  d.Text(QStringLiteral(" and more"), -1);
  auto* custom = d.Add(std::make_unique<TZVFootnoteItemInfo>(&d.Data, 0, 0, false));
  custom->FormatString = QStringLiteral("*");
  // The format string changed after the item was added, so the display string has to be worked out
  // again here.
  custom->CalcDisplayString();
  custom->Document().AddNL(QStringLiteral("Starred."), 0, 0);
  auto* e = d.Add(std::make_unique<TZVEndnoteItemInfo>(&d.Data, 0, 0, false));
  e->Document().AddItem({}, std::make_unique<TZVNoteReferenceItemInfo>(&e->Document()));
  e->Document().AddNL(QStringLiteral(" An endnote."), 0, -1);
  // Follows the starred note, so its number shows whether a note with a custom mark counts in the
  // numbering. Like the starred one, it has no reference item inside.
  d.Add(std::make_unique<TZVFootnoteItemInfo>(&d.Data, 0, 0, false))->Document().AddNL(QStringLiteral("Third."), 0, 0);
}

void SidenoteHalfPage(Doc& d) {
  d.Text(QStringLiteral("Side"));
  auto* s = d.Add(std::make_unique<TZVSidenoteItemInfo>(&d.Data, 0, 0, false));
  // Box settings of a sidenote are given here as name and value strings, the route a loaded
  // property takes, where TextBox sets the typed fields directly.
  s->SetExtraCustomProperty("boxwidthtype", QStringLiteral("1"));
  s->SetExtraCustomProperty("boxwidth", QStringLiteral("50000"));
  s->SetExtraCustomProperty("boxhanchor", QStringLiteral("1"));
  s->SetExtraCustomProperty("boxhposkind", QStringLiteral("2"));
  s->SetExtraCustomProperty("boxhoffs", QStringLiteral("25000"));
  s->Document().AddItem({}, std::make_unique<TZVNoteReferenceItemInfo>(&s->Document()));
  s->Document().AddNL(QStringLiteral(" Beside the text."), 0, -1);
}

void TextBox(Doc& d) {
  d.Text(QStringLiteral("Box"));
  auto* t = d.Add(std::make_unique<TZVTextBoxItemInfo>(&d.Data));
  TZVBoxProperties& p = t->BoxProperties;
  p.WidthType = TZVBoxWidthType::zvbwtAbsolute;
  p.Width = 200;
  p.HeightType = TZVBoxHeightType::zvbhtAbsolute;
  p.Height = 80;
  p.VAlign = TTextLayout::tlCenter;
  p.Border.SetStyle(TZVBorderStyle::zvbDouble);
  p.Border.SetColor(clNavy);
  p.Background.SetColor(0x00FFFF);
  // The two axes use different kinds of position, a percentage across and an alignment down, so
  // one fixture covers both forms in each writer.
  t->BoxPosition.HorizontalPositionKind = TZVFloatPositionKind::zvfpkPercentPosition;
  t->BoxPosition.HorizontalOffset = 10000;
  t->BoxPosition.VerticalAnchor = TZVVerticalAnchor::zvvanParagraph;
  t->BoxPosition.VerticalPositionKind = TZVFloatPositionKind::zvfpkAlignment;
  t->BoxPosition.VerticalAlignment = TZVFloatVerticalAlignment::zvfpvalCenter;
  t->BoxPosition.PositionInText = TZVFloatPositionInText::zvpitBelowText;
  t->Document().AddNL(QStringLiteral("Inside"), 0, 0);
  // Notes nested in the box follow rules of their own. NotesInsideATextBoxInDocx builds this same
  // fixture and checks how many of each kind the DOCX writer counts.
  t->Document().AddItem({}, std::make_unique<TZVFootnoteItemInfo>(&t->Document(), 0, 0, false));
  t->Document().AddItem({}, std::make_unique<TZVEndnoteItemInfo>(&t->Document(), 0, 0, false));
}

void Labels(Doc& d) {
  d.Text(QStringLiteral("Labels "));
  auto* spaced = d.Add(std::make_unique<TZVLabelItemInfo>(&d.Data, 1, QStringLiteral("boxed")));
  spaced->Spacing = 2;
  spaced->BorderWidth = 1;
  spaced->BorderColor = clRed;
  // The text holds angle brackets, an ampersand and quotes, so a writer that leaves out its
  // escaping changes the golden.
  auto* wide = d.Add(std::make_unique<TZVLabelItemInfo>(&d.Data, 0, QStringLiteral("mid <&> \"q\"")));
  wide->SetMinWidth(80);
  wide->SetAlignment(TAlignment::taCenter);
  wide->OuterVSpacing = -1;
  auto* floating = d.Add(std::make_unique<TZVLabelItemInfo>(&d.Data, 0, QStringLiteral("float")));
  floating->VAlign = TZVVAlign::zvvaRight;
  auto* hidden = d.Add(std::make_unique<TZVLabelItemInfo>(&d.Data, 0, QStringLiteral("hidden")));
  hidden->Hidden = true;
}

void Equation(Doc& d) {
  d.Text(QStringLiteral("E = "));
  auto* m = d.Add(std::make_unique<TZVMathItemInfo>(&d.Data));
  m->SetText(QStringLiteral("m c^2"));
}

// The name is both the stem of the golden files and the test's name suffix, so it must be unique
// and made of letters, digits or underscores, as GoogleTest requires. A new entry needs goldens in
// each of the four format folders.
const std::pair<const char*, TFixture> kFixtures[] = {
    {"pagefields", PageFields}, {"sequences", Sequences}, {"footnotes", Footnotes}, {"sidenote", SidenoteHalfPage},
    {"textbox", TextBox},       {"labels", Labels},       {"equation", Equation}};

// Text items are written here as plain UTF-8 without escaping, and just the other items pass
// through the item writers. Top-level fixture text must therefore stay free of markup characters.
QByteArray Html(Doc& d) {
  vlx::rtl::TBytesStream out;
  out.WriteBytes("<div>\n");
  for (int i = 0; i < d.Data.ItemCount(); ++i) {
    const TCustomZVItemInfo* item = d.Data.GetItem(i);
    if (item->IsTextItem()) {
      out.WriteBytes(item->ItemText.toUtf8() + "\n");
      continue;
    }
    TZVHTMLItemContext c{.Stream = out, .Data = d.Data, .ItemNo = i};
    // Makes the item writers produce UTF-8, the encoding this function uses for the text between
    // them.
    c.SaveOptions = SaveOptionBit(TZVSaveOption::zvsoUTF8);
    SaveItemToHTML(item->StyleNo, *item, c);
    out.WriteBytes("\n");
  }
  out.WriteBytes("</div>\n");
  return out.Bytes();
}

// The steps build on each other: fonts first, with the style-to-font map kept in sd, then the
// other tables, and the document last, since its body refers to table entries by index.
QByteArray Rtf(Doc& d) {
  TZVRTFTables tables;
  TZVRTFSavingData sd(&tables);
  std::unique_ptr<TZVIntegerList> templateToFont;
  MakeFontTable(d.Data, tables, &sd.StyleToFont, templateToFont);
  MakeRTFTables(d.Data, &tables, &sd.ListOverrideOffsetsList1, true);
  FillRTFTables(d.Data, tables, &sd.ListOverrideOffsetsList1);
  vlx::rtl::TBytesStream out;
  // EXPECT is used because ASSERT returns without a value and would not compile in a function that
  // returns bytes.
  EXPECT_TRUE(SaveRTFToStream(d.Data, out, false, 0, clNone, sd, TZVRTFDocType::zvrtfdtMain, false, false));
  return out.Bytes() + "\r\n";
}

// A run per item as the DOCX document writer makes it: before-run, the run with the item's run
// properties, after-run; a paragraph per paragraph; the notes' streams at the end.
void DocxParagraphs(TCustomZVData& aData, vlx::rtl::TStream& aOut, TZVDocXSavingData& aSd, bool aHidden) {
  for (int i = 0; i < aData.ItemCount(); ++i) {
    const TCustomZVItemInfo* item = aData.GetItem(i);
    // The first item opens a paragraph, and a later item that does not continue its predecessor
    // closes one and opens the next. Items with paragraph numbers 0, -1, 0 give two paragraphs,
    // the first holding two items. The last one is closed after the loop.
    if (i == 0 || !item->SameAsPrev()) aOut.WriteBytes(i == 0 ? "<w:p>" : "</w:p>\n<w:p>");
    if (item->IsTextItem()) {
      // Without xml:space="preserve" a reader may drop the outer spaces of texts such as " of ".
      aOut.WriteBytes("<w:r><w:t xml:space=\"preserve\">" + OoxmlText(item->ItemText) + "</w:t></w:r>");
      continue;
    }
    TZVDocXItemContext c{.Stream = aOut, .Data = aData, .ItemNo = i, .SavingData = &aSd, .HiddenParent = aHidden};
    SaveItemToOOXMLBeforeRun(item->StyleNo, *item, c);
    const QByteArray props = ItemAdditionalOOXMLRunProperties(item->StyleNo, *item, c);
    // The run's content goes to a buffer first, because its properties must precede it inside w:r
    // and because whether a run is needed is known only once the content is written.
    vlx::rtl::TBytesStream run;
    TZVDocXItemContext rc{.Stream = run, .Data = aData, .ItemNo = i, .SavingData = &aSd, .HiddenParent = aHidden};
    SaveItemToOOXML(item->StyleNo, *item, rc);
    // An item with neither content nor properties gets no run, so an empty w:r never appears.
    // Properties alone are enough for one.
    if (!run.Bytes().isEmpty() || !props.isEmpty())
      aOut.WriteBytes("<w:r>" + (props.isEmpty() ? QByteArray() : "<w:rPr>" + props + "</w:rPr>") + run.Bytes() +
                      "</w:r>");
    SaveItemToOOXMLAfterRun(item->StyleNo, *item, c);
  }
  // An empty document opened no paragraph, so there is none to close.
  if (aData.ItemCount() > 0) aOut.WriteBytes("</w:p>");
}

QByteArray Docx(Doc& d) {
  // The zip gives the saving data a package to write parts into. Its bytes are not part of the
  // result, which holds the body and the notes.
  vlx::rtl::TBytesStream archive;
  TZVZipPacker zip;
  zip.CreateZipInStream(&archive);
  TZVDocXSavingData sd(&zip);
  // Item writers call back here for the content of notes and boxes, which makes DocxParagraphs
  // recursive. The lambda holds sd by reference while being stored in it, so sd must not be copied
  // or moved.
  sd.SaveSubDocument = [&sd](TCustomZVData& aData, vlx::rtl::TStream& aOut, bool aHidden) {
    DocxParagraphs(aData, aOut, sd, aHidden);
  };
  vlx::rtl::TBytesStream out;
  DocxParagraphs(d.Data, out, sd, false);
  out.WriteBytes("\n");
  // Read after the body, because saving the note items is what fills these streams.
  if (!sd.FootnotesStream.isEmpty()) out.WriteBytes("<w:footnotes>" + sd.FootnotesStream + "</w:footnotes>\n");
  if (!sd.EndnotesStream.isEmpty()) out.WriteBytes("<w:endnotes>" + sd.EndnotesStream + "</w:endnotes>\n");
  return out.Bytes();
}

QByteArray Text(Doc& d) {
  QString text;
  for (int i = 0; i < d.Data.ItemCount(); ++i) {
    const TCustomZVItemInfo* item = d.Data.GetItem(i);
    TZVTextItemContext c{.Data = d.Data, .ItemNo = i};
    text += item->IsTextItem() ? item->ItemText : ItemAsText(item->StyleNo, *item, c);
    // Marks the end of each item, so an item with no text still shows as two bars in a row.
    text += u'|';
  }
  return (text + u'\n').toUtf8();
}

class FieldForms : public ::testing::TestWithParam<std::pair<const char*, TFixture>> {};

TEST_P(FieldForms, EveryFormMatchesItsGolden) {
  const QString name = QLatin1String(GetParam().first);
  Doc d;
  GetParam().second(d);
  // Taken before a writer runs, so the dump describes the fixture as built even if a writer alters
  // an item. The four writers then share the one document, in the order of the table below.
  const QByteArray dump = ModelDumpText(d.Style, &d.Data).toUtf8();
  const std::pair<const char*, std::function<QByteArray(Doc&)>> forms[] = {
      {"html", Html}, {"rtf", Rtf}, {"docx", Docx}, {"text", Text}};
  // Runs parallel to forms, so both need the same order. DOCX output is stored as .xml because it
  // is bare run markup and not a package.
  const char* const extensions[] = {"html", "rtf", "xml", "txt"};
  for (int f = 0; f < 4; ++f) {
    const QString format = QLatin1String(forms[f].first);
    EXPECT_TRUE(MatchesGolden(FieldGolden(format, name + u'.' + QLatin1String(extensions[f])), forms[f].second(d)));
    EXPECT_TRUE(MatchesGolden(FieldGolden(format, name + QStringLiteral(".model.txt")), dump));
  }
}

INSTANTIATE_TEST_SUITE_P(Fixtures, FieldForms, ::testing::ValuesIn(kFixtures),
                         [](const auto& aInfo) { return std::string(aInfo.param.first); });

// The parameterized suite is registered as Fixtures/FieldForms, so the plain tests here can share
// its name.
TEST(FieldForms, NotesInsideATextBoxInDocx) {
  Doc d;
  TextBox(d);
  TZVDocXSavingData sd;
  sd.SaveSubDocument = [&sd](TCustomZVData& aData, vlx::rtl::TStream& aOut, bool aHidden) {
    DocxParagraphs(aData, aOut, sd, aHidden);
  };
  vlx::rtl::TBytesStream out;
  DocxParagraphs(d.Data, out, sd, false);
  EXPECT_EQ(sd.FootnoteIndex, 0);  // no footnote inside a text box
  EXPECT_EQ(sd.EndnoteIndex, 2);   // the endnote, once per form of the box
  EXPECT_FALSE(sd.CurInTextBox);
}

TEST(FieldForms, NotesOnlyInMainRtfDocuments) {
  Doc d;
  Footnotes(d);
  TZVRTFTables tables;
  TZVRTFSavingData sd(&tables);
  for (auto type : {TZVRTFDocType::zvrtfdtHeaderFooter, TZVRTFDocType::zvrtfdtNote, TZVRTFDocType::zvrtfdtTextBox}) {
    vlx::rtl::TBytesStream out;
    // ItemNo must agree with the item passed below: item 1 of this fixture is its first footnote.
    TZVRTFItemContext c{.Stream = out, .Data = d.Data, .ItemNo = 1, .SavingData = &sd, .DocType = type};
    SaveItemToRTF(zvsFootnote, *d.Data.GetItem(1), c);
    EXPECT_TRUE(out.Bytes().isEmpty());
  }
}

TEST(FieldForms, PlainTextDocumentWritesEndnotesAfterTheText) {
  Doc d;
  d.Text(QStringLiteral("x"));
  auto* e = d.Add(std::make_unique<TZVEndnoteItemInfo>(&d.Data, 0, 0, false));
  e->Document().AddNL(QStringLiteral("note"), 0, 0);
  vlx::rtl::TBytesStream out;
  ASSERT_TRUE(SaveTextToStreamW(d.Data, {}, out, 9, false, false, false, false, true));
  // The stream holds two bytes per UTF-16 unit, hence half the byte count as the length.
  const QString text =
      QString::fromUtf16(reinterpret_cast<const char16_t*>(out.Bytes().constData()), out.Bytes().size() / 2);
  // The mark stands in the line as [i], and the note's text follows a separator line. Checking
  // just the end leaves open what precedes the x.
  EXPECT_TRUE(text.endsWith(QStringLiteral("x[i]\r\n---\r\nnote"))) << text.toStdString();
}

}  // namespace

// The editor control's clipboard forms: a table with a picture copied and pasted keeps its dump,
// RTF and HTML data import, the forms are taken in their order, and pasted data naming a local file
// reads nothing.
#include "editing/editor/zediveru_clipboard.h"

#include <gtest/gtest.h>

#include <QBuffer>
#include <QDir>
#include <QFile>
#include <QImage>
#include <QTemporaryDir>
#include <QUrl>

#include "document/model/zvdump.h"
#include "document/model/zvgraphics.h"
#include "document/model/zvitems.h"
#include "document/model/zvtable.h"
#include "editing/editor/zediveru.h"
#include "tests/editing/clipboard_memory.h"

namespace vlx::editing {
namespace {

using namespace vlx::model;

// Solid image of the given size encoded as PNG. The tests recognise a picture later by its size,
// so each picks dimensions of its own, such as 7 by 4 or 9 by 9.
QByteArray PngBytes(int aWidth, int aHeight) {
  QImage image(aWidth, aHeight, QImage::Format_RGB32);
  image.fill(Qt::darkMagenta);
  QByteArray bytes;
  QBuffer buffer(&bytes);
  buffer.open(QIODevice::WriteOnly);
  image.save(&buffer, "PNG");
  return bytes;
}

std::unique_ptr<TZVGraphic> Png(int aWidth, int aHeight) {
  auto png = std::make_unique<TZVPngImage>();
  png->LoadFromBytes(PngBytes(aWidth, aHeight));
  return png;
}

// Clipboard HTML with its "Version:" header (extra header lines aLines) whose offsets frame aHtml.
QByteArray ClipboardHtml(const QByteArray& aHtml, const QByteArray& aLines = {}) {
  // Each placeholder is ten characters, as wide as the padded number that replaces it, so filling
  // in the offsets moves nothing. Without aLines the header is 55 bytes, so "<p>from a
  // browser</p>" (21 bytes) gets StartHTML 0000000055 and EndHTML 0000000076. The header is
  // measured with aLines included.
  const QByteArray header = "Version:0.9\r\nStartHTML:SSSSSSSSSS\r\nEndHTML:EEEEEEEEEE\r\n" + aLines;
  QByteArray data = header + aHtml;
  data.replace("SSSSSSSSSS", QByteArray::number(header.size()).rightJustified(10, '0'));
  data.replace("EEEEEEEEEE", QByteArray::number(data.size()).rightJustified(10, '0'));
  return data;
}

// An editor with a style of its own, so two of them share nothing but the clipboard. Style is
// declared before Edit because Edit keeps its address: it is built first and destroyed last.
struct TClipboardEditor {
  TZVStyle Style;
  TCustomZediVeruEdit Edit{&Style};
  TClipboardEditor() {
    // The list names no option for HTML, yet the table test expects Copy to give that form too.
    Edit.SetOptions({TZVOption::zvoAllowSelection, TZVOption::zvoAutoCopyUnicodeText, TZVOption::zvoAutoCopyZVF,
                     TZVOption::zvoAutoCopyImage, TZVOption::zvoAutoCopyRTF});
  }
  QString Dump() { return ModelDumpText(Style, &Edit.RVData()); }
  // Reads the text by selecting the whole document, so the caller's selection is lost; call it
  // once the pasting is done.
  QString AllText() {
    Edit.SelectAll();
    return Edit.GetSelText();
  }
  int Pictures() {
    int n = 0;
    Edit.RVData().EnumItems([&](TCustomZVData& aData, int aItemNo, bool&) {
      if (dynamic_cast<TZVGraphicItemInfo*>(aData.GetItem(aItemNo))) ++n;
    });
    return n;
  }
};

// Puts a clipboard in memory behind the editors for the length of one test. Every test gets a new
// fixture, so Forms starts empty, and TearDown unsets the pointer before the member it points to
// is destroyed.
class EditorClipboard : public ::testing::Test {
 protected:
  void SetUp() override { SetEditorClipboard(&Clipboard); }
  void TearDown() override { SetEditorClipboard(nullptr); }
  TMemoryClipboard Clipboard;
};

TEST_F(EditorClipboard, ATableWithAPictureCopiedAndPastedKeepsItsDump) {
  TClipboardEditor source;
  TCustomZVData& data = source.Edit.RVData();
  auto table = std::make_unique<TZVTableItemInfo>(1, 2, &data);
  // Cleared first, so that what the test adds is item 0 of the cell, where the check after the
  // paste looks for the picture.
  table->Cells(0, 0)->Clear();
  table->Cells(0, 0)->AddNL(QStringLiteral("left"), 0, 0);
  TZVTableCellData* cell = table->Cells(0, 1);
  cell->Clear();
  // The item is constructed with the cell that will hold it, not with the document around the
  // table.
  cell->AddItem(QStringLiteral("pic"), std::make_unique<TZVGraphicItemInfo>(cell, Png(7, 4), TZVVAlign::zvvaBaseline));
  data.AddItem(QString(), std::move(table));
  source.Edit.SelectItem(0);
  ASSERT_TRUE(source.Edit.Copy());
  for (const char* form : {kZVFMimeType, kRTFMimeType, kHTMLMimeType, kTextMimeType})
    EXPECT_FALSE(Clipboard.Forms.value(QString::fromLatin1(form)).isEmpty()) << form;

  TClipboardEditor target;
  target.Edit.UndoLimit = -1;
  // Taken before the paste, as the state a single Undo has to bring back, styles included.
  const QString empty = target.Dump();
  ASSERT_TRUE(target.Edit.Paste());
  EXPECT_EQ(target.Dump(), source.Dump());
  ASSERT_TRUE(target.Edit.Undo());  // one step
  EXPECT_EQ(target.Dump(), empty);
  ASSERT_TRUE(target.Edit.Redo());
  // The picture travels with its body.
  auto* pasted = dynamic_cast<TZVTableItemInfo*>(target.Edit.RVData().GetItem(0));
  ASSERT_TRUE(pasted);
  auto* picture = dynamic_cast<TZVGraphicItemInfo*>(pasted->Cells(0, 1)->GetItem(0));
  ASSERT_TRUE(picture && picture->Image());
  EXPECT_EQ(picture->Image()->Width(), 7);
  // From inside a cell, with its styles.
  ASSERT_TRUE(source.Edit.EditCell(0, 0, 0));
  // With cell (0, 0) being edited, SelectAll stays inside it: the text form below is exactly
  // "left", with nothing of the table or the picture cell.
  source.Edit.SelectAll();
  ASSERT_TRUE(source.Edit.Copy());
  EXPECT_EQ(Clipboard.Forms.value(QString::fromLatin1(kTextMimeType)), QByteArray("left"));
  TClipboardEditor other;
  ASSERT_TRUE(other.Edit.Paste());
  EXPECT_EQ(other.AllText(), QStringLiteral("left"));
}

TEST_F(EditorClipboard, APictureSelectedAloneAlsoGoesAsAPicture) {
  TClipboardEditor source;
  TCustomZVData& data = source.Edit.RVData();
  data.AddItem(QStringLiteral("pic"), std::make_unique<TZVGraphicItemInfo>(&data, Png(3, 2), TZVVAlign::zvvaBaseline));
  source.Edit.SelectItem(0);
  ASSERT_TRUE(source.Edit.Copy());
  // Only the picture is selected here, so the clipboard also holds it as PNG; decoding those bytes
  // gives back the 3 by 2 size.
  const QByteArray png = Clipboard.Forms.value(QString::fromLatin1(kImageMimeType));
  ASSERT_FALSE(png.isEmpty());
  EXPECT_EQ(QImage::fromData(png, "PNG").size(), QSize(3, 2));
}

TEST_F(EditorClipboard, FormsArePastedInTheirOrder) {
  TClipboardEditor source;
  source.Edit.RVData().AddNL(QStringLiteral("stored"), 0, 0);
  source.Edit.SelectAll();
  ASSERT_TRUE(source.Edit.Copy());
  // Taken from a real copy, as the stored form carries more than its text; the cases below reuse
  // it after Clipboard.Forms is replaced.
  const QByteArray zvf = Clipboard.Forms.value(QString::fromLatin1(kZVFMimeType));
  struct TCase {
    const char* Name;
    TZVClipboardForms Forms;
    QString Text;
    int Pictures;
  };
  const QString zvfType = QString::fromLatin1(kZVFMimeType), rtfType = QString::fromLatin1(kRTFMimeType),
                htmlType = QString::fromLatin1(kHTMLMimeType), imageType = QString::fromLatin1(kImageMimeType),
                textType = QString::fromLatin1(kTextMimeType);
  // Each case offers forms with different content, so the text shows which one was taken. Together
  // they put the stored form before RTF and text, RTF before HTML, and both HTML and a picture
  // before text; no case sets HTML against a picture. A stored form that can't be read doesn't end
  // the paste: the next usable form is tried.
  const TCase cases[] = {
      {"ours first", {{zvfType, zvf}, {rtfType, "{\\rtf1 rich}"}, {textType, "plain"}}, QStringLiteral("stored"), 0},
      {"RTF before HTML", {{rtfType, "{\\rtf1 Hello {\\b bold}\\par}"}, {htmlType, "<p>html</p>"}},
       QStringLiteral("Hello bold"), 0},
      {"HTML", {{htmlType, "<p>Hello <b>world</b></p>"}, {textType, "plain"}}, QStringLiteral("Hello world"), 0},
      {"clipboard HTML", {{htmlType, ClipboardHtml("<p>from a browser</p>")}}, QStringLiteral("from a browser"), 0},
      {"a picture", {{imageType, PngBytes(2, 2)}, {textType, "plain"}}, QString(), 1},
      {"damaged ours gives way", {{zvfType, "-8 1 3\r\nnot a stored form"}, {textType, "plain"}},
       QStringLiteral("plain"), 0},
      {"text", {{textType, "one\r\ntwo"}}, QStringLiteral("one\r\ntwo"), 0},
  };
  for (const TCase& c : cases) {
    TClipboardEditor target;
    Clipboard.Forms = c.Forms;
    EXPECT_TRUE(target.Edit.Paste()) << c.Name;
    // Trimming drops a paragraph end that an import may leave at the edges; the line break inside
    // "one\r\ntwo" is still compared.
    EXPECT_EQ(target.AllText().trimmed(), c.Text) << c.Name;
    EXPECT_EQ(target.Pictures(), c.Pictures) << c.Name;
  }
}

TEST_F(EditorClipboard, OneFormAloneIsPastedOnRequest) {
  const QString rtfType = QString::fromLatin1(kRTFMimeType), textType = QString::fromLatin1(kTextMimeType),
                imageType = QString::fromLatin1(kImageMimeType);
  // Written with text first, while PasteForms must list RTF first.
  Clipboard.Forms = {{textType, "plain words"}, {rtfType, "{\\rtf1 rich {\\b bold}\\par}"}};
  TClipboardEditor target;
  EXPECT_EQ(target.Edit.PasteForms(), (QStringList{rtfType, textType})) << "in the order Paste takes them";
  EXPECT_FALSE(target.Edit.PasteForm(imageType)) << "a form the clipboard lacks";
  // The refused request must leave the document equal to that of a new editor.
  EXPECT_EQ(target.Dump(), TClipboardEditor().Dump());
  // As text: the text form, though the rich one comes first.
  ASSERT_TRUE(target.Edit.PasteForm(textType));
  EXPECT_EQ(target.AllText().trimmed(), QStringLiteral("plain words"));
  // A second editor, since the first already holds the plain words.
  TClipboardEditor rich;
  ASSERT_TRUE(rich.Edit.PasteForm(rtfType));
  EXPECT_EQ(rich.AllText().trimmed(), QStringLiteral("rich bold"));
  // With no clipboard set, there are no forms to list and a request for one fails instead of
  // crashing.
  SetEditorClipboard(nullptr);
  EXPECT_TRUE(rich.Edit.PasteForms().isEmpty());
  EXPECT_FALSE(rich.Edit.PasteForm(textType));
}

// The picture file really exists and is readable, so a reference that was followed would show up
// as an image 9 wide.
TEST_F(EditorClipboard, PastedDataNamingALocalFileReadsNothing) {
  QTemporaryDir dir;
  ASSERT_TRUE(dir.isValid());
  const QString file = dir.filePath(QStringLiteral("secret.png"));
  {
    QFile out(file);
    ASSERT_TRUE(out.open(QIODevice::WriteOnly));
    // The closing brace destroys the QFile, which flushes and closes it, so the picture is
    // complete on disk before the first paste.
    out.write(PngBytes(9, 9));
  }
  const QByteArray path = QDir::toNativeSeparators(file).toUtf8();
  // The trailing slash makes this a folder when a relative name is resolved: "secret.png" then
  // leads to the file inside it.
  const QByteArray folder = QUrl::fromLocalFile(dir.path() + u'/').toString().toUtf8();
  // Names the file twice, by relative name and by full file URL, to cover both ways of reaching
  // it.
  const QByteArray fragment = "<p>x<img src=\"secret.png\"><img src=\"" + QUrl::fromLocalFile(file).toString().toUtf8() + "\"></p>";
  struct TCase {
    const char* Name;
    const char* Type;
    QByteArray Data;
  };
  const TCase cases[] = {
      {"RTF picture field", kRTFMimeType,
       "{\\rtf1 x{\\field{\\*\\fldinst INCLUDEPICTURE \"" + path + "\" \\\\d}{\\fldrslt}}"
       "{\\field{\\*\\fldinst INCLUDEPICTURE \"secret.png\" \\\\d}{\\fldrslt}}\\par}"},
      {"clipboard HTML with its source folder", kHTMLMimeType, ClipboardHtml(fragment, "SourceURL:" + folder + "\r\n")},
      {"HTML", kHTMLMimeType, fragment},
  };
  for (const TCase& c : cases) {
    TClipboardEditor target;
    Clipboard.Forms = {{QString::fromLatin1(c.Type), c.Data}};
    target.Edit.Paste();
    // Paste's own result isn't checked; the leading "x" proves the content arrived, so a count of
    // zero can't come from a paste that did nothing.
    EXPECT_TRUE(target.AllText().startsWith(u'x')) << c.Name;
    int loaded = 0;
    target.Edit.RVData().EnumItems([&](TCustomZVData& aData, int aItemNo, bool&) {
      auto* picture = dynamic_cast<TZVGraphicItemInfo*>(aData.GetItem(aItemNo));
      // A picture item may remain for the reference; only one holding the 9 wide image counts as
      // loaded.
      if (picture && picture->Image() && picture->Image()->Width() == 9) ++loaded;
    });
    EXPECT_EQ(loaded, 0) << c.Name;
  }
}

TEST_F(EditorClipboard, NothingToCopyOrPaste) {
  TClipboardEditor e;
  e.Edit.RVData().AddNL(QStringLiteral("text"), 0, 0);
  // Offsets count from 1, so 2 is the place after the first letter: pasting "more" into "text"
  // there gives "tmoreext".
  e.Edit.SetCaret(0, 2);
  EXPECT_FALSE(e.Edit.Copy());  // no selection
  EXPECT_FALSE(e.Edit.CanPaste());
  EXPECT_FALSE(e.Edit.Paste());
  Clipboard.Forms = {{QString::fromLatin1(kTextMimeType), "more"}};
  // The clipboard now holds text, so the refusal comes from ReadOnly alone; the same paste works
  // once it is cleared.
  e.Edit.ReadOnly = true;
  EXPECT_FALSE(e.Edit.Paste());
  e.Edit.ReadOnly = false;
  EXPECT_TRUE(e.Edit.Paste());
  EXPECT_EQ(e.Edit.RVData().GetItem(0)->ItemText, QStringLiteral("tmoreext"));
  // Cut takes the selection away after copying it.
  e.Edit.SetSelection(0, 1, 0, 2);
  // Offsets 1 to 2 cover just the first "t", which goes to the clipboard and leaves "moreext".
  EXPECT_TRUE(e.Edit.Cut());
  EXPECT_EQ(Clipboard.Forms.value(QString::fromLatin1(kTextMimeType)), QByteArray("t"));
  EXPECT_EQ(e.Edit.RVData().GetItem(0)->ItemText, QStringLiteral("moreext"));
}

}  // namespace
}  // namespace vlx::editing

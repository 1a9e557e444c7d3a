// The format registry, the item writer tables and the golden pairs of the style INI formats.
#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include "document/formats/html/htmlitemwriters.h"
#include "document/formats/registry.h"
#include "document/formats/text/textitemwriters.h"
#include "document/model/zvdump.h"
#include "document/model/zvenvironment.h"
#include "document/model/zvitems.h"
#include "document/model/zvliststyles.h"
#include "document/model/zvparastyles.h"
#include "document/model/zvroot.h"
#include "document/model/zvstyle.h"
#include "document/model/zvstyletemplates.h"
#include "document/model/zvtextstyles.h"
#include "platform/rtl/streams.h"
#include "platform/rtl/warnings.h"
#include "tests/document/formats/sample_sheet.h"
#include "tests/document/golden/golden.h"

using namespace vlx::formats;
using namespace vlx::model;
using vlx::testing::FillSampleSheet;
using vlx::testing::GoldenCases;
using vlx::testing::GoldenPath;
using vlx::testing::MatchesGolden;

namespace {

// Lets one EXPECT_EQ check both that a call failed and what it said: the message of a thrown
// EZediVeruError comes back as the result, and a normal return gives "<no error>", which matches
// no expected message. An exception of another type passes through to the test.
QString MessageOf(const std::function<void()>& aAction) {
  try {
    aAction();
  } catch (const EZediVeruError& e) {
    return e.Message();
  }
  return QStringLiteral("<no error>");
}

// Takes the route by format name with text options, into memory. Errors are not caught here, so a
// call wrapped in MessageOf still delivers the registry's own message.
QByteArray WriteAs(const QString& aFormat, const TZVDocumentRef& aDocument, const TZVFormatOptions& aOptions = {}) {
  vlx::rtl::TBytesStream out;
  TZVFormatRegistry::Global().Write(aFormat, out, aDocument, aOptions);
  return out.Bytes();
}

// The warnings stay in a local and are dropped on return, so a test that counts them has to call
// the registry with a collector of its own.
void ReadAs(const QString& aFormat, const QByteArray& aBytes, const TZVDocumentRef& aDocument) {
  vlx::rtl::TBytesStream in(aBytes);
  vlx::rtl::TReadWarnings warnings;
  TZVFormatRegistry::Global().Read(aFormat, in, aDocument, warnings);
}

}  // namespace

TEST(FormatRegistry, FindsFormatsByNameAndLongestExtension) {
  const TZVFormatRegistry& registry = TZVFormatRegistry::Global();
  for (const char* name : {"ini", "zvst", "model", "zvf", "txt"})
    EXPECT_TRUE(registry.Names().contains(QLatin1String(name))) << name;
  // An empty Format means that no format may be found. "x.model.txt" ends in both "txt" and
  // "model.txt", and the longer one wins; "model.txt" has nothing in front of that longer ending,
  // so it falls to txt. For the same reason ".ini" matches nothing, and "x.ini.bak" fails because
  // only the end of the name counts.
  const struct {
    const char* File;
    const char* Format;
  } cases[] = {
      {"a/b/sheet.ini", "ini"}, {"SHEET.INI", "ini"},     {"default.vxs", "zvst"}, {"t.zvst", "zvst"},
      {"x.model.txt", "model"}, {"x.MODEL.TXT", "model"}, {"model.txt", "txt"},    {".ini", ""},
      {"body.zvf", "zvf"},      {"notes.txt", "txt"},     {"x.ini.bak", ""},       {"noextension", ""},
  };
  for (const auto& c : cases) {
    const TZVFormat* format = registry.FindByFileName(QLatin1String(c.File));
    // A null result becomes an empty string, which equals the "" of the table, so found and not
    // found share one check.
    EXPECT_EQ(format ? format->Name : QString(), QLatin1String(c.Format)) << c.File;
  }
  // The two pointers are compared, so both spellings must lead to the same entry and not just to
  // equal ones.
  EXPECT_EQ(registry.Find(QStringLiteral("ZVST")), registry.Find(QStringLiteral("zvst")));
}

TEST(FormatRegistry, RefusesWhatAFormatCannotDo) {
  TZVStyle sheet;
  // Only the sheet is set and there is no document. That is enough for the ini calls and is what
  // the NeedsDocument check at the end trips over.
  const TZVDocumentRef doc{&sheet};
  EXPECT_EQ(MessageOf([&] { WriteAs(QStringLiteral("nope"), doc); }), QStringLiteral("Unknown document format: nope"));
  // The model format can be written but not read, so the empty bytes play no part: the refusal is
  // about the missing ability, not the content.
  EXPECT_EQ(MessageOf([&] { ReadAs(QStringLiteral("model"), {}, doc); }),
            QStringLiteral("The document format model cannot be read"));
  EXPECT_EQ(MessageOf([&] { WriteAs(QStringLiteral("ini"), TZVDocumentRef{}); }),
            QStringLiteral("The document format ini needs a style sheet"));
  vlx::rtl::TReadWarnings warnings;
  EXPECT_EQ(MessageOf([&] { TZVFormatRegistry::Global().ReadFile(QStringLiteral("x.unknown"), doc, warnings); }),
            QStringLiteral("Unknown document format of file: x.unknown"));
  vlx::rtl::TBytesStream html(QByteArrayLiteral("<p>x</p>"));
  // No format name is passed. The type of the options struct selects html, and the message names
  // the format found that way.
  EXPECT_EQ(MessageOf([&] { TZVFormatRegistry::Global().Insert(html, doc, 0, TZVHtmlReadOptions{}, warnings); }),
            QStringLiteral("The document format html cannot be inserted"));

  TZVFormatRegistry own;
  // Name and extension are registered in capitals but come back as "body" and are found under
  // "a.bdy", so registering folds both to lower case. The writer throws "broken" if it is ever
  // reached; getting the "needs a document" message instead shows that the check runs before the
  // writer.
  own.Register({.Name = QStringLiteral("Body"),
                .Extensions = {QStringLiteral("BDY")},
                .Write = [](vlx::rtl::TStream&, const TZVDocumentRef&,
                            const TZVWriteOptions&) { throw EZediVeruError(QStringLiteral("broken")); },
                .NeedsDocument = true});
  vlx::rtl::TBytesStream out;
  EXPECT_EQ(MessageOf([&] { own.Write(QStringLiteral("body"), out, doc); }),
            QStringLiteral("The document format body needs a document"));
  EXPECT_EQ(own.FindByFileName(QStringLiteral("a.bdy"))->Name, QStringLiteral("body"));
}

TEST(FormatRegistry, AFailedWriteLeavesNoFile) {
  TZVFormatRegistry own;
  own.Register({.Name = QStringLiteral("bad"),
                .Extensions = {QStringLiteral("bad")},
                .Write = [](vlx::rtl::TStream& aStream, const TZVDocumentRef&, const TZVWriteOptions&) {
                  // Some bytes go out before the throw, so the failure comes when output has
                  // already begun. A writer that threw at once would not show that the partial
                  // result is kept away from the target name.
                  aStream.WriteBytes("partial");
                  throw EZediVeruError(QStringLiteral("broken"));
                }});
  QTemporaryDir dir;
  TZVStyle sheet;
  const QString file = dir.filePath(QStringLiteral("out.bad"));
  // WriteFile gets no format name and picks the format by the extension "bad". The writer's
  // exception must still reach the caller after the clean-up.
  EXPECT_THROW(own.WriteFile(file, TZVDocumentRef{&sheet}), EZediVeruError);
  EXPECT_FALSE(QFile::exists(file));
}

TEST(FormatRegistry, OptionsParseOrRefuse) {
  // The values carry blanks and mixed case on purpose: " 12 " has to parse as 12 and "Yes" as
  // true.
  const TZVFormatOptions options{{QStringLiteral("Width"), QStringLiteral(" 12 ")},
                                 {QStringLiteral("xhtml"), QStringLiteral("Yes")},
                                 {QStringLiteral("css"), QStringLiteral("off")},
                                 {QStringLiteral("bad"), QStringLiteral("maybe")},
                                 {QStringLiteral("\u00C4rger"), QStringLiteral("3")}};
  EXPECT_EQ(options.Int(QStringLiteral("width"), 0), 12);
  // Keys in any case, letters beyond ASCII too.
  EXPECT_EQ(options.Int(QStringLiteral("\u00E4RGER"), 0), 3);
  EXPECT_EQ(options.Int(QStringLiteral("\u00E4rger"), 0), 3);
  // A key that is absent gives the caller's fallback, here 7.
  EXPECT_EQ(options.Int(QStringLiteral("height"), 7), 7);
  // In both Bool checks the fallback is the opposite of the expected result, so a lookup that
  // missed the key would fail the test.
  EXPECT_TRUE(options.Bool(QStringLiteral("XHTML"), false));
  EXPECT_FALSE(options.Bool(QStringLiteral("css"), true));
  // A value that is present but unreadable throws instead of quietly giving the fallback, and the
  // message repeats key and value.
  EXPECT_EQ(MessageOf([&] { options.Bool(QStringLiteral("bad"), false); }),
            QStringLiteral("Invalid value of option bad: maybe"));
  // "Yes" is a good boolean but not a number: the value is judged by the getter that asks for it.
  EXPECT_THROW(options.Int(QStringLiteral("xhtml"), 0), EZediVeruError);
}

// A typed call reaches the format its struct names, with that struct; text options reach the
// same struct once converted; no options are the struct's defaults.
TEST(FormatRegistry, TypedOptionsReachTheirFormat) {
  TZVFormatRegistry own;
  QStringList seen;
  own.Register({.Name = QStringLiteral("ini"),
                .Read =
                    [&](vlx::rtl::TStream&, const TZVDocumentRef&, const TZVReadOptions& aOptions,
                        vlx::rtl::TReadWarnings& aWarnings) {
                      // ZVOptionsAs takes the concrete struct out of the general options value.
                      // Recording its Section shows which route the options came by.
                      seen << QStringLiteral("read ") + ZVOptionsAs<TZVIniOptions>(aOptions).Section;
                      // One warning for each read. The total of 2 below shows that both the typed
                      // and the named read hand the caller's collector through.
                      aWarnings.Add(vlx::rtl::TReadWarningKind::Skipped, {}, QStringLiteral("a key"));
                    },
                .Write =
                    [&](vlx::rtl::TStream&, const TZVDocumentRef&, const TZVWriteOptions& aOptions) {
                      seen << QStringLiteral("write ") + ZVOptionsAs<TZVIniOptions>(aOptions).Section;
                    },
                .ReadOptions = [](const TZVFormatOptions& aText) -> TZVReadOptions {
                  return TZVIniOptions{.Section = aText.Str(QStringLiteral("section"))};
                }});
  TZVStyle sheet;
  const TZVDocumentRef doc{&sheet};
  vlx::rtl::TBytesStream stream;
  vlx::rtl::TReadWarnings warnings;
  own.Read(stream, doc, TZVIniOptions{.Section = QStringLiteral("Typed")}, warnings);
  own.Read(QStringLiteral("ini"), stream, doc, warnings, {{QStringLiteral("section"), QStringLiteral("Text")}});
  own.Write(stream, doc, TZVIniOptions{.Section = QStringLiteral("Out")});
  // This format registers a converter for its read options but none for writing. The text section
  // is therefore not used, and the writer sees a default TZVIniOptions, whose Section is
  // "ZVStyle".
  own.Write(QStringLiteral("ini"), stream, doc, {{QStringLiteral("section"), QStringLiteral("ignored")}});
  EXPECT_EQ(seen, (QStringList{"read Typed", "read Text", "write Out", "write ZVStyle"}));
  EXPECT_EQ(warnings.Total(), 2);
  // The struct type alone decides the format. This registry holds only ini, so an RTF struct is
  // refused and does not fall back to the one format there is.
  EXPECT_EQ(MessageOf([&] { own.Write(stream, doc, TZVRtfWriteOptions{}); }),
            QStringLiteral("Unknown document format: rtf"));
}

// The options the layers above reach the stored form and RTF with: a read inserted before an item
// in place of replacing the document, and the page colour of an RTF write.
TEST(FormatRegistry, BuiltInOptionsChangeTheReadOrWrite) {
  const TZVFormatRegistry& registry = TZVFormatRegistry::Global();
  TZVStyle sheet;
  TZVRootData part(&sheet);
  part.AddNL(QStringLiteral("x"), 0, 0);
  vlx::rtl::TBytesStream zvf;
  registry.Write(zvf, {&sheet, &part}, TZVZvfWriteOptions{});
  // InsertAt is the index the read item takes in a document holding a and b: 1 gives a, x, b, and
  // 2, equal to the item count, appends. Without a value the old items are replaced and x stands
  // alone.
  const struct {
    std::optional<int> InsertAt;
    QStringList Texts;
  } cases[] = {{std::nullopt, {"x"}}, {0, {"x", "a", "b"}}, {1, {"a", "x", "b"}}, {2, {"a", "b", "x"}}};
  for (const auto& c : cases) {
    // In a failure message -1 stands for the case without InsertAt.
    SCOPED_TRACE(c.InsertAt.value_or(-1));
    TZVRootData data(&sheet);
    data.AddNL(QStringLiteral("a"), 0, 0);
    data.AddNL(QStringLiteral("b"), 0, 0);
    // The same stream is read once per case, and both the write above and each read leave its
    // position behind the data, so it has to be rewound every time.
    zvf.SetPosition(0);
    vlx::rtl::TReadWarnings warnings;
    registry.Read(zvf, {&sheet, &data}, TZVZvfReadOptions{.InsertAt = c.InsertAt}, warnings);
    QStringList texts;
    for (int i = 0; i < data.ItemCount(); ++i) texts << data.GetItemTextW(i);
    EXPECT_EQ(texts, c.Texts);
  }

  // A part written as a selection reads back alone.
  TZVRootData three(&sheet);
  for (const char* text : {"a", "b", "c"}) three.AddNL(QString::fromLatin1(text), 0, 0);
  vlx::rtl::TBytesStream selected;
  // The range starts before the first character of item 1 and ends after its last, so it covers
  // "b" whole. The offsets are asked from the document because their base is its own convention
  // and not plainly zero.
  registry.Write(selected, {&sheet, &three},
                 TZVZvfWriteOptions{.Selection = TZVZvfRange{.StartItemNo = 1,
                                                             .StartOffs = three.GetOffsBeforeItem(1),
                                                             .EndItemNo = 1,
                                                             .EndOffs = three.GetOffsAfterItem(1)}});
  selected.SetPosition(0);
  TZVRootData back(&sheet);
  vlx::rtl::TReadWarnings warnings;
  registry.Read(selected, {&sheet, &back}, TZVZvfReadOptions{}, warnings);
  ASSERT_EQ(back.ItemCount(), 1);
  EXPECT_EQ(back.GetItemTextW(0), QStringLiteral("b"));

  const auto rtf = [&](const TZVRtfWriteOptions& aOptions) {
    vlx::rtl::TBytesStream out;
    registry.Write(out, {&sheet, &part}, aOptions);
    return out.Bytes();
  };
  // Without a background in the options the word must not occur at all. With one, it has to open a
  // group marked with \*, which RTF readers that don't know the destination may skip.
  EXPECT_FALSE(rtf({}).contains("\\background"));
  EXPECT_TRUE(rtf({.Background = 0x0000FF}).contains("{\\*\\background"));
}

// The built-in formats turn their text keys into their structs.
TEST(FormatRegistry, TextOptionsBecomeTheFormatsStruct) {
  const TZVFormatRegistry& registry = TZVFormatRegistry::Global();
  // The converters are called directly, without a stream or a document, so this checks the
  // translation of keys and nothing of the writing.
  const TZVWriteOptions html = registry.Get(QStringLiteral("html"))
                                   .WriteOptions({{QStringLiteral("css"), QStringLiteral("0")},
                                                  {QStringLiteral("options"), QStringLiteral("1")},
                                                  {QStringLiteral("zvsoXHTML"), QStringLiteral("on")},
                                                  {QStringLiteral("title"), QStringLiteral("T")}});
  const auto h = ZVOptionsAs<TZVHtmlWriteOptions>(html);
  EXPECT_FALSE(h.CSS);
  // The number under "options" and the flag given by its own name are combined: 1 from the first
  // and bit 13 from zvsoXHTML make 1 + 8192 = 8193. Neither replaces the other.
  EXPECT_EQ(h.Options, 1u | (1u << 13));
  EXPECT_EQ(h.Title, QStringLiteral("T"));
  const auto rtf =
      ZVOptionsAs<TZVRtfReadOptions>(registry.Get(QStringLiteral("rtf"))
                                         .ReadOptions({{QStringLiteral("program"), QStringLiteral("1")},
                                                       {QStringLiteral("base-path"), QStringLiteral("/b/")}}));
  EXPECT_TRUE(rtf.Program);
  // A key that was not given keeps the default of the struct.
  EXPECT_FALSE(rtf.WinHelp);
  EXPECT_EQ(rtf.BasePath, QStringLiteral("/b/"));
  const auto zvf = ZVOptionsAs<TZVZvfWriteOptions>(
      registry.Get(QStringLiteral("zvf")).WriteOptions({{QStringLiteral("binary"), QStringLiteral("no")}}));
  EXPECT_EQ(zvf.Binary, false);
  // The key was left out, so the optional stays empty and the writer can tell "not stated" from a
  // stated value.
  EXPECT_FALSE(zvf.Pictures.has_value());
  // The bad number is refused during conversion, before any reader runs.
  EXPECT_EQ(MessageOf([&] {
              registry.Get(QStringLiteral("txt")).ReadOptions({{QStringLiteral("codepage"), QStringLiteral("x")}});
            }),
            QStringLiteral("Invalid value of option codepage: x"));
}

TEST(ItemWriters, TextItemsShareOneEntryAndUnknownItemsWriteNothing) {
  vlx::model::TZVStyle sheet;
  vlx::model::TZVRootData doc(&sheet);
  const vlx::model::TZVTextItemInfo textItem(&doc);
  const TCustomZVItemInfo& item = textItem;
  TZVTextItemWriters& table = TextItemWriters();
  // Registered under 5 but looked up below as 0 and 2147483647: style numbers from zero up denote
  // text and share one entry. The writer prints the item number of its context, so the 7 passed
  // there comes out as "text 7".
  table.Register(5, {.AsText = [](const TCustomZVItemInfo&, TZVTextItemContext& c) {
                   return QStringLiteral("text ") + QString::number(c.ItemNo);
                 }});
  table.Register(-3,
                 {.AsText = [](const TCustomZVItemInfo&, TZVTextItemContext&) { return QStringLiteral("picture"); }});
  // An entry without an AsText function. It must give an empty text just like -99 and -199, for
  // which this test registers nothing.
  table.Register(-4, {});
  const struct {
    int StyleNo;
    const char* Expected;
  } cases[] = {{0, "text 7"}, {2147483647, "text 7"}, {-3, "picture"}, {-4, ""}, {-99, ""}, {-199, ""}};
  for (const auto& c : cases) {
    TZVTextItemContext context{doc, 7};
    EXPECT_EQ(ItemAsText(c.StyleNo, item, context), QLatin1String(c.Expected)) << c.StyleNo;
  }
  // ItemAsText finds the table by itself, so these entries would outlast the test. Removing 0
  // takes out the text entry made under 5, which the lookup of 12 confirms.
  table.Unregister(0);
  table.Unregister(-3);
  table.Unregister(-4);
  EXPECT_FALSE(table.Contains(12));

  vlx::rtl::TBytesStream out;
  TZVHTMLItemContext html{out, doc};
  // An item type without an HTML writer leaves the stream untouched, without an error or a
  // placeholder.
  SaveItemToHTML(-77, item, html);
  EXPECT_EQ(out.Size(), 0);
}

TEST(ModelDump, ShowsOnlyWhatDiffersAndQuotesText) {
  TZVStyle plain;
  const QString dump = ModelDumpText(plain);
  EXPECT_TRUE(dump.startsWith(QStringLiteral("style sheet\n  text styles: 6\n    [0] TFontInfo\n")))
      << dump.toStdString();
  EXPECT_FALSE(dump.contains(QStringLiteral("SpacesInTab")));
  // Any value other than the default will do. The property was absent from the dump above and now
  // has to appear, indented by two spaces under the sheet.
  plain.SpacesInTab = 2;
  EXPECT_TRUE(ModelDumpText(plain).contains(QStringLiteral("\n  SpacesInTab = 2\n")));
  EXPECT_EQ(TZVDumpWriter::Quoted(QStringLiteral("a\"b\\c\r\n\t") + QChar(1)),
            QStringLiteral("\"a\\\"b\\\\c\\r\\n\\t\\u0001\""));

  // A minimal document for the dump: Open indents what follows by one step of two spaces, and
  // Close takes the step back.
  struct TDoc : IZVDumpable {
    void DumpTo(TZVDumpWriter& aWriter) const override {
      aWriter.Open(QStringLiteral("document"));
      aWriter.Property(QStringLiteral("item 0"), QStringLiteral("text"));
      aWriter.Close();
    }
  } doc;
  // The leading line break in the expected text shows that the document starts at the left margin
  // after the sheet and is not nested in it.
  EXPECT_TRUE(ModelDumpText(plain, &doc).endsWith(QStringLiteral("\ndocument\n  item 0 = text\n")));
}

// The writer's golden: the sample sheet as INI and as a template file.
TEST(StyleIniGoldens, SampleSheetWritesItsIniForms) {
  // Has to be in place before the sheet is made and filled and stay until both writes are done, so
  // that what they take from the environment is the same in each run and the bytes can be
  // compared.
  const TZVEnvironmentScope fixed(std::make_shared<TZVSeededEnvironment>());
  TZVStyle sheet;
  FillSampleSheet(sheet);
  EXPECT_TRUE(MatchesGolden(GoldenPath(QStringLiteral("ini"), QStringLiteral("sample.ini")),
                            WriteAs(QStringLiteral("ini"), TZVDocumentRef{&sheet})));
  EXPECT_TRUE(MatchesGolden(GoldenPath(QStringLiteral("ini"), QStringLiteral("templates.zvst")),
                            WriteAs(QStringLiteral("zvst"), TZVDocumentRef{&sheet})));
}

// The readers' goldens: every INI and template file of the folder against its model dump.
TEST(StyleIniGoldens, ReadFilesMatchTheirModelDumps) {
  int count = 0;
  for (const QString& extension : {QStringLiteral("ini"), QStringLiteral("zvst")}) {
    for (const auto& c : GoldenCases(QStringLiteral("ini"), extension)) {
      // Made anew for each file, so a result does not depend on how many files were read before
      // it.
      const TZVEnvironmentScope fixed(std::make_shared<TZVSeededEnvironment>());
      TZVStyle sheet;
      // Whatever templates a new sheet brings are removed, so those in the dump come from the
      // file.
      sheet.StyleTemplates().Clear();
      vlx::rtl::TReadWarnings warnings;
      // The reader is chosen by the file's extension. The warnings are collected but not compared;
      // the dump alone decides.
      TZVFormatRegistry::Global().ReadFile(c.Input, TZVDocumentRef{&sheet}, warnings);
      EXPECT_TRUE(MatchesGolden(c.Expected, WriteAs(QStringLiteral("model"), TZVDocumentRef{&sheet})))
          << c.Input.toStdString();
      ++count;
    }
  }
  // With an empty or misplaced folder the loops would run zero times and the test would pass
  // without checking anything.
  EXPECT_GE(count, 2);
}

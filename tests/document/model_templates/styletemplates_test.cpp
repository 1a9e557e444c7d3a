// Style templates: kind rules, parents and their guards, chain application, modified properties,
// names, merging, the INI form and style template files.
#include <gtest/gtest.h>

#include <QTemporaryDir>

#include "document/formats/ini/stylesini.h"
#include "document/model/zvstyle.h"
#include "document/model/zvstyletemplates.h"
#include "document/model/zvtypes.h"
#include "platform/ini/inifile.h"

using namespace vlx::formats;

using namespace vlx::model;
using K = TZVStyleTemplateKind;
using FP = TZVFontInfoProperty;
using PP = TZVParaInfoProperty;

namespace {

// The tests build templates in the collection of a TZVStyle, set values, mark the ones that count
// in the valid-property masks, and then apply, compare, merge or store them. Parent and next links
// are kept as ids and resolved to pointers inside the collection; after loading from INI that
// takes a separate UpdateReferences call. Applying a template walks from it up through its parents
// and fills the rest from defaults, sparing what the target style marks as modified. The function
// below returns the message of an EZediVeruError, or an empty string if nothing was raised.
QString RaisedMessage(const std::function<void()>& aFn) {
  try {
    aFn();
  } catch (const EZediVeruError& e) {
    return e.Message();
  }
  return {};
}

TEST(StyleTemplates, KindRulesFollowExactNames) {
  // Set is the kind asked for and Expected the kind that results. The name decides what is
  // allowed: "caption" turns a text kind into a paragraph kind but keeps the combined one, while
  // "heading 10" is no standard name and keeps what it was given.
  struct Case {
    const char* Name;
    K Set, Expected;
  } cases[] = {
      {"Normal", K::zvstkText, K::zvstkPara},          {"heading 3", K::zvstkPara, K::zvstkParaText},
      {"Heading 3", K::zvstkPara, K::zvstkPara},       {"heading 10", K::zvstkText, K::zvstkText},
      {"Hyperlink", K::zvstkParaText, K::zvstkText},   {"caption", K::zvstkText, K::zvstkPara},
      {"caption", K::zvstkParaText, K::zvstkParaText}, {"Mine", K::zvstkText, K::zvstkText},
  };
  TZVStyle sheet;
  for (const Case& c : cases) {
    TZVStyleTemplate& t = sheet.StyleTemplates().Add();
    t.SetName(QString::fromLatin1(c.Name));
    // Comes after SetName, because the correction depends on the name the template has at this
    // moment.
    t.SetKind(c.Set);
    EXPECT_EQ(t.Kind(), c.Expected) << c.Name;
  }
}

TEST(StyleTemplates, NormalLosesItsParentAndIsTheCollectionsNormal) {
  TZVStyle sheet;
  auto& c = sheet.StyleTemplates();
  TZVStyleTemplate& base = c.Add();
  base.SetKind(K::zvstkPara);
  TZVStyleTemplate& t = c.Add();
  t.SetKind(K::zvstkPara);
  t.SetParentId(base.Id());
  // Makes sure the link exists first; without it the checks after the renaming would prove
  // nothing.
  ASSERT_EQ(t.Parent(), &base);
  // The new name alone removes the link, and on both sides: the template's parent id and the entry
  // in the former parent's child list.
  t.SetName(QStringLiteral("Normal"));
  EXPECT_EQ(t.ParentId(), -1);
  EXPECT_EQ(t.Parent(), nullptr);
  EXPECT_TRUE(base.Children().empty());
  EXPECT_EQ(c.NormalStyleTemplate(), &t);
  // Normal ignores a parent given later; the call neither raises nor stores the id.
  t.SetParentId(base.Id());
  EXPECT_EQ(t.ParentId(), -1);
  // Renaming away from Normal must also clear the collection's pointer to it.
  t.SetName(QStringLiteral("Other"));
  EXPECT_EQ(c.NormalStyleTemplate(), nullptr);
}

TEST(StyleTemplates, BadParentsRaiseAndLeaveNoParent) {
  TZVStyle sheet;
  auto& c = sheet.StyleTemplates();
  TZVStyleTemplate& a = c.Add();
  TZVStyleTemplate& b = c.Add();
  TZVStyleTemplate& text = c.Add();
  text.SetKind(K::zvstkText);
  b.SetParentId(a.Id());
  ASSERT_EQ(b.Parent(), &a);

  // b already hangs below a, so this link would close the loop a, b, a. The assignment raises, and
  // a is left without a parent.
  EXPECT_EQ(RaisedMessage([&] { a.SetParentId(b.Id()); }),
            QStringLiteral("Circular references in StyleTemplates are not allowed"));
  EXPECT_EQ(a.ParentId(), -1);
  EXPECT_EQ(a.Parent(), nullptr);
  // A template as its own parent is the shortest loop and gives the same message.
  EXPECT_EQ(RaisedMessage([&] { a.SetParentId(a.Id()); }),
            QStringLiteral("Circular references in StyleTemplates are not allowed"));
  EXPECT_EQ(a.ParentId(), -1);
  // Text templates and paragraph templates cannot be linked in either direction; this line tries a
  // text child and the last call a text parent.
  EXPECT_EQ(RaisedMessage([&] { text.SetParentId(a.Id()); }), QStringLiteral("Wrong kind of StyleTemplate parent"));
  EXPECT_EQ(text.ParentId(), -1);
  EXPECT_EQ(RaisedMessage([&] { a.SetParentId(text.Id()); }), QStringLiteral("Wrong kind of StyleTemplate parent"));

  // An id that names no template stays stored without a parent.
  const TZVStyleTemplateId unknown = a.Id() == 7 ? 8 : 7;
  a.SetParentId(unknown);
  // The id is kept rather than refused, since during loading a parent may be named before it has
  // been read.
  EXPECT_EQ(a.ParentId(), unknown);
  EXPECT_EQ(a.Parent(), nullptr);
}

TEST(StyleTemplates, DeletingATemplateClearsReferencesToIt) {
  TZVStyle sheet;
  auto& c = sheet.StyleTemplates();
  TZVStyleTemplate& normal = c.Add();
  normal.SetName(QStringLiteral("Normal"));
  TZVStyleTemplate& child = c.Add();
  child.SetParentId(normal.Id());
  child.SetNextId(normal.Id());
  ASSERT_EQ(child.Next(), &normal);
  // Destroys Normal, so the references normal and child should not be relied on below; the
  // surviving template has moved to index 0 and is reached through it.
  c.Delete(0);
  ASSERT_EQ(c.Count(), 1);
  // The stored ids are reset to -1, not just the resolved pointers, so a template that later gets
  // the same id is not picked up by accident.
  EXPECT_EQ(c[0].ParentId(), -1);
  EXPECT_EQ(c[0].NextId(), -1);
  EXPECT_EQ(c[0].Next(), nullptr);
  EXPECT_EQ(c.NormalStyleTemplate(), nullptr);
}

// A damaged file: a parent cycle and a text template under a paragraph template.
TEST(StyleTemplates, UpdateReferencesDropsCyclesAndWrongKinds) {
  vlx::ini::TMemIniFile ini;
  // The ids differ from the positions on purpose. A (11) names C (13) as parent, C names B (12)
  // and B names A, which closes the loop. T has a paragraph template as parent, which is not
  // allowed, and a next template, B, which is.
  ini.SetText(
      QStringLiteral("[S]\nSTItemCount=4\n"
                     "STId0=11\nSTName0=A\nSTParentId0=13\nSTKind0=0\n"
                     "STId1=12\nSTName1=B\nSTParentId1=11\nSTKind1=0\n"
                     "STId2=13\nSTName2=C\nSTParentId2=12\nSTKind2=0\n"
                     "STId3=14\nSTName3=T\nSTParentId3=11\nSTKind3=2\nSTNextId3=12\n"));
  TZVStyle sheet;
  auto& c = sheet.StyleTemplates();
  LoadFromINI(c, ini, QStringLiteral("S"));
  ASSERT_EQ(c.Count(), 4);
  // A names a parent that stands two entries further down, so loading cannot judge the id yet and
  // has to keep it.
  EXPECT_EQ(c[0].ParentId(), 13) << "stored unresolved while loading";
  // Resolves the ids once all the templates are present, and drops the links that would break the
  // rules.
  c.UpdateReferences();
  int withParent = 0;
  for (int i = 0; i < 3; ++i) withParent += c[i].Parent() ? 1 : 0;
  // Three templates in a ring have three links; with one removed, two remain and form a plain
  // chain. Which link goes is left open.
  EXPECT_EQ(withParent, 2) << "one link of the cycle is dropped";
  for (int i = 0; i < 3; ++i)
    if (c[i].Parent()) {
      // If a template were still an ancestor of its own parent, the loop would still be closed.
      EXPECT_FALSE(c[i].IsAncestorFor(c[i].Parent())) << i;
    }
  // The parent of the wrong kind is dropped, while the next link of the same template survives,
  // because that link carries no such rule.
  EXPECT_EQ(c[3].ParentId(), -1);
  EXPECT_EQ(c[3].Next(), &c[1]);
  // Walks end, and applying along the remaining chain works.
  EXPECT_FALSE(c[0].IsInheritedFrom(QStringLiteral("none")));
  TFontInfo style(nullptr);
  // Would not return if the chain still ran in a circle. The id expected below is that of C.
  TZVStyleTemplate::ApplyToTextStyle(&c[2], style, nullptr);
  EXPECT_EQ(style.StyleTemplateId(), 13);
}

TEST(StyleTemplates, ApplyToTextStyleTakesTemplateThenParagraphChainThenDefaults) {
  TZVStyle sheet;
  auto& c = sheet.StyleTemplates();
  TZVStyleTemplate& para = c.Add();
  para.TextStyle().SetFontName(QStringLiteral("Georgia"));
  // Set but left out of the mask on the next line, so this size must not reach the style.
  para.TextStyle().SetSizeDouble(30);
  para.SetValidTextProperties({FP::zvfiFontName});
  TZVStyleTemplate& t = c.Add();
  t.SetKind(K::zvstkText);
  t.TextStyle().SetStyle({TFontStyle::fsBold});
  t.SetValidTextProperties({FP::zvfiBold});

  TFontInfo style(nullptr);
  // Italic is marked as modified below and has to survive. Size 44 and Tahoma are not marked, so
  // applying the template may replace them.
  style.SetStyle({TFontStyle::fsItalic});
  style.SetSizeDouble(44);
  style.SetFontName(QStringLiteral("Tahoma"));
  style.SetModifiedProperties({FP::zvfiItalic});
  // Bold comes from the template itself, Georgia from the paragraph template passed as third
  // argument, and the size, which neither of them marks as valid, from the defaults.
  TZVStyleTemplate::ApplyToTextStyle(&t, style, &para);
  EXPECT_EQ(style.Style(), TFontStyles({TFontStyle::fsBold, TFontStyle::fsItalic}));
  EXPECT_EQ(style.FontName(), QStringLiteral("Georgia"));
  EXPECT_EQ(style.SizeDouble(), 20) << "from the defaults, not the paragraph template's unmasked size";
  EXPECT_EQ(style.StyleTemplateId(), t.Id());

  // A paragraph-only template leaves the text style without template id.
  TZVStyleTemplate& p = c.Add();
  p.SetKind(K::zvstkPara);
  TZVStyleTemplate::ApplyToTextStyle(&p, style, nullptr);
  // The id stored by the previous call is replaced by -1 rather than left behind.
  EXPECT_EQ(style.StyleTemplateId(), -1);
}

TEST(StyleTemplates, ApplyToParaStyleWalksTheChainAndStopsAtTextTemplates) {
  TZVStyle sheet;
  auto& c = sheet.StyleTemplates();
  TZVStyleTemplate& base = c.Add();
  // The child overrides this indent with 50, so the result shows that the template nearest to the
  // style wins.
  base.ParaStyle().SetLeftIndent(30);
  base.ParaStyle().SetSpaceBefore(9);
  base.SetValidParaProperties({PP::zvpiLeftIndent, PP::zvpiSpaceBefore});
  TZVStyleTemplate& child = c.Add();
  child.SetParentId(base.Id());
  child.ParaStyle().SetLeftIndent(50);
  child.SetValidParaProperties({PP::zvpiLeftIndent});

  TParaInfo style(nullptr);
  style.SetRightIndent(7);
  style.SetSpaceBefore(3);
  // Only the space before is protected. The chain offers 9 for it and the style keeps 3, while the
  // unmarked right indent of 7 falls back to 0.
  style.SetModifiedProperties({PP::zvpiSpaceBefore});
  TZVStyleTemplate::ApplyToParaStyle(&child, style);
  EXPECT_EQ(style.LeftIndent(), 50);
  EXPECT_EQ(style.SpaceBefore(), 3) << "modified properties stay";
  EXPECT_EQ(style.RightIndent(), 0) << "the rest comes from the defaults";
  EXPECT_EQ(style.StyleTemplateId(), child.Id());

  TZVStyleTemplate& text = c.Add();
  text.SetKind(K::zvstkText);
  style.SetLeftIndent(77);
  // A text template stores its id in the paragraph style and touches nothing else; the indent of
  // 77 is not even reset to its default.
  TZVStyleTemplate::ApplyToParaStyle(&text, style);
  EXPECT_EQ(style.StyleTemplateId(), text.Id());
  EXPECT_EQ(style.LeftIndent(), 77);
}

TEST(StyleTemplates, ModifiedPropertiesAreWhatDiffersFromTheChain) {
  TZVStyle sheet;
  auto& c = sheet.StyleTemplates();
  TZVStyleTemplate& t = c.Add();
  t.TextStyle().SetSizeDouble(28);
  t.SetValidTextProperties({FP::zvfiSize});
  t.ParaStyle().SetLeftIndent(40);
  t.SetValidParaProperties({PP::zvpiLeftIndent});

  TFontInfo text(nullptr);
  // Gives the style both the template's values and its id. The collection is later handed just the
  // style, so the id is what links it to the template to compare with.
  TZVStyleTemplate::ApplyToTextStyle(&t, text, nullptr);
  c.UpdateModifiedTextStyleProperties(text);
  // Freshly applied, the style equals its chain and the defaults, so nothing counts as modified.
  EXPECT_TRUE(text.ModifiedProperties().Empty());
  text.SetSizeDouble(30);
  text.SetColor(RGB(1, 2, 3));
  c.UpdateModifiedTextStyleProperties(text);
  // The size differs from the template's 28, and the colour, which the template does not mark as
  // valid, differs from the default; both kinds of difference count.
  EXPECT_EQ(text.ModifiedProperties(), TZVFontInfoProperties({FP::zvfiSize, FP::zvfiColor}));

  TParaInfo para(nullptr);
  TZVStyleTemplate::ApplyToParaStyle(&t, para);
  c.UpdateModifiedParaStyleProperties(para);
  EXPECT_TRUE(para.ModifiedProperties().Empty());
  // One unit away from the template's 40 is enough to count as modified.
  para.SetLeftIndent(41);
  c.UpdateModifiedParaStyleProperties(para);
  EXPECT_EQ(para.ModifiedProperties(), TZVParaInfoProperties({PP::zvpiLeftIndent}));
}

TEST(StyleTemplates, UniqueNamesAndNameCounter) {
  TZVStyle sheet;
  auto& c = sheet.StyleTemplates();
  EXPECT_EQ(c.Add().Name(), QStringLiteral("Style 1"));
  EXPECT_EQ(c.Add().Name(), QStringLiteral("Style 2"));
  // With the counter back at its start, the search must step over the two names in use and arrive
  // at "Style 3".
  c.ResetNameCounter();
  EXPECT_EQ(c.GetUniqueName(nullptr), QStringLiteral("Style 3"));
  // A taken name gets an underscore appended instead of a new number.
  EXPECT_EQ(c.MakeNameUnique(QStringLiteral("Style 1")), QStringLiteral("Style 1_"));
  // Without a number in the pattern, counting up would give the same name forever. The search
  // therefore ends at once, and an underscore is added if the name is taken.
  c.SetDefStyleName(QStringLiteral("Fixed"));
  EXPECT_EQ(c.GetUniqueName(nullptr), QStringLiteral("Fixed")) << "a pattern without number ends";
  c[0].SetName(QStringLiteral("Fixed"));
  EXPECT_EQ(c.GetUniqueName(nullptr), QStringLiteral("Fixed_"));
}

TEST(StyleTemplates, MergeAppendsMissingTemplatesWithParentsByName) {
  TZVStyle target, source;
  target.StyleTemplates().Add().SetName(QStringLiteral("Normal"));
  auto& s = source.StyleTemplates();
  TZVStyleTemplate& normal = s.Add();
  normal.SetName(QStringLiteral("Normal"));
  TZVStyleTemplate& quote = s.Add();
  quote.SetName(QStringLiteral("Quote"));
  quote.SetParentId(normal.Id());
  quote.SetNextId(normal.Id());

  // Filled with three wrong entries to show that the merge replaces the contents and does not
  // append. Entry i gives the target position of source template i: Normal meets the existing one
  // at 0, and Quote is appended at 1.
  std::vector<int> map{9, 9, 9};
  target.StyleTemplates().MergeWith(s, &map);
  EXPECT_EQ(map, (std::vector<int>{0, 1}));
  auto& t = target.StyleTemplates();
  ASSERT_EQ(t.Count(), 2);
  EXPECT_EQ(t[1].Name(), QStringLiteral("Quote"));
  // The links lead to the target's own Normal, not to the source's.
  EXPECT_EQ(t[1].Parent(), &t[0]);
  EXPECT_EQ(t[1].Next(), &t[0]);
}

TEST(StyleTemplates, AssignCopiesStructureWithOrWithoutIds) {
  TZVStyle source;
  auto& s = source.StyleTemplates();
  TZVStyleTemplate& a = s.Add();
  TZVStyleTemplate& b = s.Add();
  b.SetParentId(a.Id());
  // Both ways have to give the same structure, and each starts from an empty target.
  for (bool copyIds : {false, true}) {
    TZVStyle target;
    auto& t = target.StyleTemplates();
    t.AssignStyleTemplates(s, copyIds);
    ASSERT_EQ(t.Count(), 2);
    // Also holds when new ids are given out, so parent ids have to be translated along with them.
    EXPECT_EQ(t[1].Parent(), &t[0]);
    // Checks both directions: ids are equal when copied and must differ when not.
    EXPECT_EQ(t[0].Id() == a.Id(), copyIds);
    EXPECT_EQ(t[1].Name(), b.Name());
  }
}

TEST(StyleTemplates, MasksAsText) {
  // The words follow the order of the enumeration, not the order in which the members were listed.
  EXPECT_EQ(FontInfoPropertiesToText({FP::zvfiItalic, FP::zvfiBold}), QStringLiteral("Bold Italic"));
  // Repeated spaces and unknown words are skipped without an error.
  EXPECT_EQ(TextToFontInfoProperties(QStringLiteral("Bold  Italic Nonsense")),
            TZVFontInfoProperties({FP::zvfiBold, FP::zvfiItalic}));
  EXPECT_EQ(ParaInfoPropertiesToText({PP::zvpiTabs, PP::zvpiFirstIndent}), QStringLiteral("FirstIndent Tabs"));
  EXPECT_EQ(TextToParaInfoProperties(QStringLiteral("Border_Style")), TZVParaInfoProperties({PP::zvpiBorder_Style}));
}

TEST(StyleTemplates, IniFormRoundTrip) {
  TZVStyle sheet;
  auto& c = sheet.StyleTemplates();
  TZVStyleTemplate& normal = c.Add();
  normal.SetName(QStringLiteral("Normal"));
  // Has no valid properties at all, to see how an empty mask is stored.
  TZVStyleTemplate& empty = c.Add();
  empty.SetName(QStringLiteral("Empty masks"));
  TZVStyleTemplate& t = c.Add();
  t.SetName(QStringLiteral("My heading style"));
  t.SetParentId(normal.Id());
  t.SetNextId(normal.Id());
  t.SetQuickAccess(false);
  t.TextStyle().SetFontName(QStringLiteral("Verdana"));
  t.TextStyle().SetStyle({TFontStyle::fsBold});
  t.SetValidTextProperties({FP::zvfiFontName, FP::zvfiBold});
  t.ParaStyle().SetSpaceAfter(12);
  t.SetValidParaProperties({PP::zvpiSpaceAfter});

  vlx::ini::TMemIniFile ini;
  SaveToINI(c, ini, QStringLiteral("Styles"));
  EXPECT_EQ(ini.ReadString(QStringLiteral("Styles"), QStringLiteral("STItemCount"), {}), QStringLiteral("3"));
  // An empty mask is written as a key with an empty value. Reading it with the default "x" tells
  // this apart from a missing key, which would return "x".
  EXPECT_TRUE(ini.ValueExists(QStringLiteral("Styles"), QStringLiteral("STValidTextProperties1")));
  EXPECT_EQ(ini.ReadString(QStringLiteral("Styles"), QStringLiteral("STValidTextProperties1"), QStringLiteral("x")),
            QString());
  EXPECT_EQ(ini.ReadString(QStringLiteral("Styles"), QStringLiteral("STValidTextProperties2"), {}),
            QStringLiteral("FontName Bold"));

  vlx::ini::TMemIniFile copy;
  // Goes through the text form, so writing and parsing the INI text are covered as well as the
  // values in memory.
  copy.SetText(ini.GetText());
  TZVStyle other;
  auto& o = other.StyleTemplates();
  LoadFromINI(o, copy, QStringLiteral("Styles"));
  // Needed before Parent, Next and Children can be used, since loading from INI leaves the ids
  // unresolved.
  o.UpdateReferences();
  ASSERT_EQ(o.Count(), 3);
  EXPECT_EQ(o.NormalStyleTemplate(), &o[0]);
  EXPECT_EQ(o[0].Kind(), K::zvstkPara);
  const TZVStyleTemplate& r = o[2];
  EXPECT_EQ(r.Name(), QStringLiteral("My heading style"));
  // Ids are stored and restored unchanged; the parent and next ids of the other entries depend on
  // that.
  EXPECT_EQ(r.Id(), t.Id());
  EXPECT_EQ(r.Parent(), &o[0]);
  EXPECT_EQ(r.Next(), &o[0]);
  EXPECT_FALSE(r.QuickAccess());
  EXPECT_EQ(r.ValidTextProperties(), t.ValidTextProperties());
  EXPECT_EQ(r.ValidParaProperties(), t.ValidParaProperties());
  EXPECT_EQ(r.TextStyle().FontName(), QStringLiteral("Verdana"));
  EXPECT_EQ(r.TextStyle().Style(), TFontStyles({TFontStyle::fsBold}));
  EXPECT_EQ(r.ParaStyle().SpaceAfter(), 12);
}

TEST(StyleTemplates, StyleTemplateFilesConvertUnits) {
  QTemporaryDir dir;
  const QString file = dir.filePath(QStringLiteral("default.vxs"));
  TZVStyle twips;
  twips.Units = TZVStyleUnits::zvstuTwips;
  TZVStyleTemplate& t = twips.StyleTemplates().Add();
  t.SetName(QStringLiteral("Indented"));
  t.ParaStyle().SetLeftIndent(1440);
  t.SetValidParaProperties({PP::zvpiLeftIndent});
  // The units passed here match the sheet's, so 1440 is written as it stands.
  ASSERT_TRUE(SaveToZVST(twips.StyleTemplates(), file, TZVStyleUnits::zvstuTwips));

  TZVStyle pixels;
  auto& p = pixels.StyleTemplates();
  ASSERT_TRUE(LoadFromZVST(p, file, TZVStyleUnits::zvstuPixels, &pixels));
  ASSERT_EQ(p.Count(), 1);
  // The file holds twips and the caller asks for pixels: 1440 twips are one inch, or 96 pixels.
  EXPECT_EQ(p[0].ParaStyle().LeftIndent(), 96);

  // Inserting overwrites by name and appends the rest.
  p[0].ParaStyle().SetLeftIndent(5);
  p.Add().SetName(QStringLiteral("Kept"));
  // "Indented" exists in both and goes from 5 back to 96. "Kept" is missing from the file and
  // stays, and the count of 2 shows that no duplicate was added.
  ASSERT_TRUE(InsertFromZVST(p, file, TZVStyleUnits::zvstuPixels, &pixels));
  ASSERT_EQ(p.Count(), 2);
  EXPECT_EQ(p[0].ParaStyle().LeftIndent(), 96);

  TZVStyle missing;
  // A file that does not exist counts as success and gives an empty collection.
  EXPECT_TRUE(LoadFromZVST(missing.StyleTemplates(), dir.filePath(QStringLiteral("none.vxs")),
                           TZVStyleUnits::zvstuPixels, nullptr));
  EXPECT_EQ(missing.StyleTemplates().Count(), 0);
  // A failed write is reported through the result; no exception is expected.
  EXPECT_FALSE(
      SaveToZVST(twips.StyleTemplates(), dir.filePath(QStringLiteral("no/such/dir/x.vxs")), TZVStyleUnits::zvstuTwips));
}

}  // namespace

namespace {

TEST(StyleTemplates, BasePropertiesOfATemplatesStylesAreRefused) {
  TZVStyle sheet;
  TZVStyleTemplate& t = sheet.StyleTemplates().Add();
  TZVSTFontInfo& text = t.TextStyle();
  TZVSTParaInfo& para = t.ParaStyle();
  // The lambdas hold references to text and para, so all of them act on the styles of the one
  // template above.
  const std::pair<const char*, std::function<void()>> setters[] = {
      {"text BaseStyleNo", [&] { text.SetBaseStyleNo(2); }},
      {"text Standard", [&] { text.SetStandard(false); }},
      {"text StyleName", [&] { text.SetStyleName(QStringLiteral("x")); }},
      {"text StyleTemplateId", [&] { text.SetStyleTemplateId(5); }},
      {"para BaseStyleNo", [&] { para.SetBaseStyleNo(2); }},
      {"para Standard", [&] { para.SetStandard(false); }},
      {"para StyleName", [&] { para.SetStyleName(QStringLiteral("x")); }},
      {"para StyleTemplateId", [&] { para.SetStyleTemplateId(5); }},
  };
  for (const auto& [what, set] : setters) {
    SCOPED_TRACE(what);
    EXPECT_EQ(RaisedMessage(set), QStringLiteral("This property is not valid here"));
  }
  // A refused setter must leave the old value in place, not raise after storing the new one.
  EXPECT_EQ(text.BaseStyleNo(), -1);
  EXPECT_TRUE(para.Standard());
  EXPECT_EQ(text.StyleTemplateId(), -1);
  // The template's own operations still work on its styles.
  TFontInfo sheetText(nullptr);
  // The name is one of the refused properties. Copying a style that carries it must still work, so
  // SetTextStyle cannot fail on it.
  sheetText.SetStyleName(QStringLiteral("Body"));
  t.SetTextStyle(sheetText);
  text.Reset();
  t.TextStyle().SetFontName(QStringLiteral("Arial"));
  // Written through TextStyle() and read through the earlier reference: the template keeps one
  // style object, and SetTextStyle and Reset change it in place.
  EXPECT_EQ(text.FontName(), QStringLiteral("Arial"));
}

}  // namespace

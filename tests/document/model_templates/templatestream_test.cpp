// The streamed form of style templates and their collection: a full round trip, what is left out,
// and damaged streams.
#include <gtest/gtest.h>

#include "document/model/zvstyle.h"
#include "document/model/zvstyletemplates.h"
#include "document/model/zvtypes.h"
#include "platform/componentstream/componentstream.h"

using namespace vlx::model;
using namespace vlx::componentstream;
using K = TZVStyleTemplateKind;
using FP = TZVFontInfoProperty;
using PP = TZVParaInfoProperty;

namespace {

// A short string as the stream stores it.
QByteArray Short(const char* s) { return QByteArray(1, char(qstrlen(s))) + s; }

// Normal <- Quote (next: Normal) and a text template, in a sheet's collection.
void Fill(TZVStyleTemplateCollection& c) {
  // Differs from the default pattern, because a default one would not be written at all.
  c.SetDefStyleName(QStringLiteral("Template %d"));
  TZVStyleTemplate& normal = c.Add();
  normal.SetName(QStringLiteral("Normal"));
  normal.ParaStyle().SetSpaceBefore(7);
  // Tabs is marked as valid without any value being set, as is bold in the text template below.
  // The masks are stored on their own and must not be derived from the values.
  normal.SetValidParaProperties({PP::zvpiSpaceBefore, PP::zvpiTabs});
  TZVStyleTemplate& quote = c.Add();
  quote.SetName(QStringLiteral("Block quote"));
  quote.SetParentId(normal.Id());
  quote.SetNextId(normal.Id());
  // The opposite of the default, so that the property appears in the stream.
  quote.SetQuickAccess(false);
  quote.TextStyle().SetFontName(QStringLiteral("Courier New"));
  quote.TextStyle().SetSizeDouble(21);
  quote.SetValidTextProperties({FP::zvfiFontName, FP::zvfiSize});
  TZVStyleTemplate& strong = c.Add();
  strong.SetName(QStringLiteral("Strong"));
  strong.SetKind(K::zvstkText);
  strong.TextStyle().SetColor(0x0000FF);
  strong.SetValidTextProperties({FP::zvfiBold, FP::zvfiColor});
}

TEST(StyleTemplateStream, RoundTripKeepsEveryPropertyAndResolvesReferences) {
  TZVStyle source;
  Fill(source.StyleTemplates());
  const TZVStyleTemplateCollection& a = source.StyleTemplates();
  const QByteArray bytes = ComponentToBytes(a);

  TZVStyle target;
  target.StyleTemplates().Add();  // replaced by what is read
  // Replaces the collection's contents and resolves parent and next ids as part of reading; no
  // separate UpdateReferences call follows, unlike after loading from INI.
  BytesToComponent(bytes, target.StyleTemplates());
  const TZVStyleTemplateCollection& b = target.StyleTemplates();

  EXPECT_EQ(b.DefStyleName(), QStringLiteral("Template %d"));
  ASSERT_EQ(b.Count(), 3);
  for (int i = 0; i < 3; ++i) {
    SCOPED_TRACE(i);
    EXPECT_EQ(b[i].Name(), a[i].Name());
    EXPECT_EQ(b[i].Id(), a[i].Id());
    EXPECT_EQ(b[i].ParentId(), a[i].ParentId());
    EXPECT_EQ(b[i].NextId(), a[i].NextId());
    EXPECT_EQ(b[i].Kind(), a[i].Kind());
    EXPECT_EQ(b[i].QuickAccess(), a[i].QuickAccess());
    EXPECT_EQ(b[i].ValidTextProperties(), a[i].ValidTextProperties());
    EXPECT_EQ(b[i].ValidParaProperties(), a[i].ValidParaProperties());
    EXPECT_TRUE(b[i].TextStyle().IsEqual(a[i].TextStyle(), {}));
  }
  // The parent has 7 here. The child's own style stays at 0, because inherited values are worked
  // out when a template is applied and are not copied into the child.
  EXPECT_EQ(b[1].ParaStyle().SpaceBefore(), 0);
  EXPECT_EQ(b[0].ParaStyle().SpaceBefore(), 7);
  EXPECT_EQ(b[1].TextStyle().SizeDouble(), 21);
  EXPECT_EQ(b.NormalStyleTemplate(), &b[0]);
  EXPECT_EQ(b[1].Parent(), &b[0]);
  EXPECT_EQ(b[1].Next(), &b[0]);
  // Asserted first, because the next line takes element 0.
  ASSERT_EQ(b[0].Children().size(), 1u);
  EXPECT_EQ(b[0].Children()[0], &b[1]);
  // Still live afterwards: a new template gets an automatic name from the pattern read.
  EXPECT_TRUE(target.StyleTemplates().Add().Name().startsWith(QStringLiteral("Template ")));
}

TEST(StyleTemplateStream, WritesMasksAsSetsAndLeavesOutDefaultsAndBaseProperties) {
  TZVStyle sheet;
  TZVStyleTemplateCollection& c = sheet.StyleTemplates();
  Fill(c);
  const QByteArray full = ComponentToBytes(c);
  // Members in ordinal order, each a short string, closed by an empty name.
  EXPECT_TRUE(full.contains(Short("ValidTextProps") + '\x0b' + Short("zvfiBold") + Short("zvfiColor") + '\0'));
  // Matches the property name, the members and the closing zero as one run of bytes, so an extra
  // or missing member would be noticed.
  EXPECT_TRUE(full.contains(Short("ValidParaProps") + '\x0b' + Short("zvpiSpaceBefore") + Short("zvpiTabs") + '\0'));
  EXPECT_TRUE(full.contains(Short("DefStyleName")));
  for (const char* base : {"StyleName", "BaseStyleNo", "Standard", "StyleTemplateId"}) {
    SCOPED_TRACE(base);
    // Both TextStyle and ParaStyle end in "Style", so this one search covers "TextStyle.StyleName"
    // as well as "ParaStyle.StyleName".
    EXPECT_FALSE(full.contains(QByteArray("Style.") + base));
  }

  // Stands alone, without a style sheet, and its single template is left at the defaults.
  TZVStyleTemplateCollection plain;
  TZVStyleTemplate& t = plain.Add();
  const QByteArray bytes = ComponentToBytes(plain);
  EXPECT_TRUE(bytes.contains(Short("Name") + '\x06' + Short("Style 1")));
  EXPECT_TRUE(bytes.contains(Short("IDProp")));
  for (const char* absent :
       {"DefStyleName", "ParentId", "NextId", "Kind", "QuickAccess", "ValidParaProps", "ValidTextProps"}) {
    SCOPED_TRACE(absent);
    // The length byte in front keeps the search to whole names: "Kind" would not be found inside a
    // longer one.
    EXPECT_FALSE(bytes.contains(Short(absent)));
  }
  // The id made for writing is the template's id from then on.
  TZVStyleTemplateCollection back;
  BytesToComponent(bytes, back);
  ASSERT_EQ(back.Count(), 1);
  EXPECT_EQ(back[0].Id(), t.Id());
}

TEST(StyleTemplateStream, DamagedStreamsRaiseClearErrors) {
  TZVStyle sheet;
  Fill(sheet.StyleTemplates());
  const QByteArray good = ComponentToBytes(sheet.StyleTemplates());
  const QByteArray textSet = Short("ValidTextProps") + '\x0b' + Short("zvfiBold") + Short("zvfiColor") + '\0';
  // The cases below cut or swap exactly these bytes. If they were not in the stream, replace would
  // change nothing and the cases would read an undamaged stream.
  ASSERT_TRUE(good.contains(textSet));

  // Each row copies the good stream before replacing bytes, since replace works on the array
  // itself. Short writes a matching length byte for the new names, so the stream stays well formed
  // and just the one property is wrong.
  struct Case {
    const char* What;
    QByteArray Bytes;
    QString Message;  // empty: read without error
  } cases[] = {
      {"mask given as an integer", QByteArray(good).replace(textSet, Short("ValidTextProps") + "\x02\x05"),
       QStringLiteral("Invalid value of property ValidTextProps")},
      {"unknown mask member skipped",
       QByteArray(good).replace(textSet,
                                Short("ValidTextProps") + '\x0b' + Short("zvfiBogus") + Short("zvfiColor") + '\0'),
       QString()},
      {"base property of a template's text style",
       QByteArray(good).replace(Short("TextStyle.Color"), Short("TextStyle.StyleName")),
       QStringLiteral("Property StyleName does not exist")},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.What);
    // A new collection for each case, so that nothing from a failed read carries over.
    TZVStyleTemplateCollection target;
    QString message;
    try {
      BytesToComponent(c.Bytes, target);
    } catch (const vlx::rtl::Exception& e) {
      message = e.Message();
    }
    EXPECT_EQ(message, c.Message);
    if (c.Message.isEmpty()) {
      // All three templates arrive, which shows that the reader found its place again after the
      // unknown member.
      ASSERT_EQ(target.Count(), 3);
      // Bold was overwritten by the unknown name, so colour is the one member left.
      EXPECT_EQ(target[2].ValidTextProperties(), TZVFontInfoProperties{FP::zvfiColor});
    }
  }
}

TEST(StyleTemplateStream, EveryTruncationRaisesAndLeavesAUsableCollection) {
  TZVStyle sheet;
  Fill(sheet.StyleTemplates());
  const QByteArray good = ComponentToBytes(sheet.StyleTemplates());
  // Runs through every proper prefix, from the empty stream to the one that lacks just its last
  // byte.
  for (int n = 0; n < good.size(); ++n) {
    TZVStyleTemplateCollection target;
    EXPECT_ANY_THROW(BytesToComponent(good.left(n), target)) << n;
    // Whatever was read has its references resolved and can be walked and extended.
    for (int i = 0; i < target.Count(); ++i) EXPECT_TRUE(target[i].IsAncestorFor(&target[i]));
    // Adding gives out a new name, which must still work after a read that broke off halfway.
    target.Add();
  }
}

TEST(StyleTemplateStream, ACycleInTheStreamIsDroppedOnReading) {
  TZVStyle sheet;
  TZVStyleTemplateCollection& c = sheet.StyleTemplates();
  TZVStyleTemplate& a = c.Add();
  TZVStyleTemplate& b = c.Add();
  b.SetParentId(a.Id());
  // b's parent is a; "ParentId = b" injected before a's IDProp (a is written first) closes a cycle.
  QByteArray cyclic = ComponentToBytes(c);
  // Finds the first occurrence, which belongs to a. The new property goes in front of it and so
  // lands among a's own properties.
  const int at = cyclic.indexOf(Short("IDProp"));
  ASSERT_GT(at, 0);
  QByteArray parent = Short("ParentId") + '\x04';
  // Held in a 32-bit variable because exactly four bytes are copied into the stream, in the byte
  // order of the machine.
  const std::int32_t idB = b.Id();
  parent.append(reinterpret_cast<const char*>(&idB), 4);
  cyclic.insert(at, parent);
  TZVStyleTemplateCollection target;
  BytesToComponent(cyclic, target);
  // Breaking the cycle costs a link, not a template.
  ASSERT_EQ(target.Count(), 2);
  // One of the two links is gone, so both chains end.
  EXPECT_TRUE(target[0].ParentId() == -1 || target[1].ParentId() == -1);
  EXPECT_FALSE(target[0].IsAncestorFor(&target[1]) && target[1].IsAncestorFor(&target[0]));
}

}  // namespace

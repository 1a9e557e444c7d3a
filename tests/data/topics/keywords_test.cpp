// Keywords: unique captions among siblings, creation, renaming, moves, deletion and the walks in
// caption order, also over a damaged parent chain.
#include "data/session/data_session.h"
#include "data/topics/func_keywords.h"
#include "platform/dataset/errors.h"
#include "tests/data/topics/topics_fixture.h"

namespace vlx::data::test {
namespace {

using dataset::TValue;

// The parent of the two top-level keywords in the fixture. Its own row hangs below RootParent, and
// moves and deletions must leave it in place.
const QString RootKeyword = QString::fromUtf16(RootKeywordId);

// Keeps the order of the list, so one comparison checks both which keywords were returned and
// their sequence.
QStringList KeywordIds(const TVlxKeywordsInfoArray& aList) {
  QStringList ids;
  for (const TVlxKeywordsInfo& info : aList) ids << info.Id;
  return ids;
}

// root keyword
//   fruit: "Fruit"
//     apple: "apple", pear: "Pear"
//   veg: "Chapter 2"
class KeywordsTest : public TFuncTest {
 protected:
  // Rows are added out of order on purpose for the checks: pear comes before its parent and before
  // apple. A result in the expected order therefore cannot come from the row order.
  void SetUp() override {
    TFuncTest::SetUp();
    Add(RootKeyword, RootParent, QStringLiteral("Project keywords"));
    Add(QStringLiteral("pear"), QStringLiteral("fruit"), QStringLiteral("Pear"));
    Add(QStringLiteral("fruit"), RootKeyword, QStringLiteral("Fruit"));
    Add(QStringLiteral("apple"), QStringLiteral("fruit"), QStringLiteral("apple"));
    Add(QStringLiteral("veg"), RootKeyword, QStringLiteral("Chapter 2"));
  }
  // Writes the row directly, without the check for unique captions or valid parents. Tests use
  // this to set up equal captions and a circular parent chain.
  void Add(const QString& anId, const QString& aParent, const QString& aCaption) {
    Keywords.Add({{"idkeywords", anId}, {"idparent", aParent}, {"caption", aCaption}});
  }
  QString Caption(const QString& anId) { return KeywordsObject.GetKeywordCaption(anId); }

  // Must stay above KeywordsObject, which takes a pointer to the clone when it is constructed.
  TTestTable Keywords{QStringLiteral("keywords")};
  TVlxKeywords KeywordsObject{vlx::data::RunDataSession(), Keywords.Clone.get()};
};

// The first caption has no number, and the next ones count from 1. All three land under the root
// keyword, which had two children, hence 5.
TEST_F(KeywordsTest, CreateKeywordNumbersCaptions) {
  QStringList captions;
  for (int k = 0; k < 3; ++k) captions << Caption(KeywordsObject.CreateKeyword());
  EXPECT_EQ(captions, (QStringList{"New keyword", "New keyword 1", "New keyword 2"}));
  EXPECT_EQ(KeywordsObject.GetKeywordDirectChildrenCount(RootKeyword), 5);
}

TEST_F(KeywordsTest, UniqueCaptions) {
  // Filtered lists ids whose captions are ignored in the comparison, which lets a keyword keep its
  // own caption.
  struct TCase {
    QString Base, Parent;
    QStringList Filtered;
    QString Expected;
  } cases[] = {
      {"APPLE", "fruit", {}, "APPLE 1"},              // letter case ignored
      {"apple", "fruit", {"apple"}, "apple"},         // its own caption does not count
      {"apple", RootKeyword, {}, "apple"},            // another parent
      {"Chapter 2", RootKeyword, {}, "Chapter 2 3"},  // the base keeps its own number
      {"  ", RootKeyword, {}, "New keyword"},
      {"Pear", "", {}, "Pear 1"},  // no parent: every row counts
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(qPrintable(c.Base));
    EXPECT_EQ(KeywordsObject.GenerateUniqueCaption(c.Base, c.Parent, c.Filtered), c.Expected);
  }
  // The return value is the caption really given, which may differ from the one asked for: apple
  // already uses the name under the same parent, in another letter case.
  EXPECT_EQ(KeywordsObject.SetKeywordCaption(QStringLiteral("pear"), QStringLiteral("Apple")),
            QStringLiteral("Apple 1"));
  EXPECT_EQ(KeywordsObject.SetKeywordCaption(QStringLiteral("apple"), QStringLiteral("apple")),
            QStringLiteral("apple"));
  // An unknown id yields an empty string instead of an exception.
  EXPECT_EQ(KeywordsObject.SetKeywordCaption(QStringLiteral("nope"), QStringLiteral("x")), QString());
  // Without an open table nothing can be compared, so the base comes back as it is, not even
  // trimmed.
  Keywords.Source->Close();
  EXPECT_EQ(KeywordsObject.GenerateUniqueCaption(QStringLiteral(" x "), QString(), {}), QStringLiteral(" x "));
}

// Siblings are sorted ignoring case: "apple" comes before "Pear", and "Chapter 2" before "Fruit".
TEST_F(KeywordsTest, NavigationInCaptionOrder) {
  EXPECT_EQ(KeywordsObject.GetProjectKeyword(), RootKeyword);
  EXPECT_EQ(KeywordIds(KeywordsObject.GetKeywordDirectChildrenList(QStringLiteral("fruit"))),
            (QStringList{"apple", "pear"}));
  // The list runs depth first, each parent ahead of its children. The flag decides whether the
  // root keyword is included.
  EXPECT_EQ(KeywordIds(KeywordsObject.GetKeywordList(true)),
            (QStringList{RootKeyword, "veg", "fruit", "apple", "pear"}));
  EXPECT_EQ(KeywordIds(KeywordsObject.GetKeywordList(false)), (QStringList{"veg", "fruit", "apple", "pear"}));
  struct TCase {
    QString Id;
    int Level;
    QString Next, NextSibling, PreviousSibling;
  } cases[] = {
      {RootKeyword, 0, "veg", "", ""},  {"veg", 1, "fruit", "fruit", ""}, {"fruit", 1, "apple", "", "veg"},
      {"apple", 2, "pear", "pear", ""}, {"pear", 2, "", "", "apple"},     {"nope", -1, "", "", ""},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(qPrintable(c.Id));
    EXPECT_EQ(KeywordsObject.GetKeywordLevel(c.Id), c.Level);
    EXPECT_EQ(KeywordsObject.GetKeywordNext(c.Id), c.Next);
    EXPECT_EQ(KeywordsObject.GetKeywordNextSibbling(c.Id), c.NextSibling);
    EXPECT_EQ(KeywordsObject.GetKeywordPreviousSibbling(c.Id), c.PreviousSibling);
  }
  // An empty parent finds fruit at the top level, but not apple one level below, as the last check
  // shows. In GenerateUniqueCaption an empty parent stands for every row instead.
  EXPECT_EQ(KeywordsObject.GetKeywordByCaption(QStringLiteral("FRUIT"), QString()), QStringLiteral("fruit"));
  EXPECT_EQ(KeywordsObject.GetKeywordByCaption(QStringLiteral("Apple"), QStringLiteral("fruit")),
            QStringLiteral("apple"));
  EXPECT_EQ(KeywordsObject.GetKeywordByCaption(QStringLiteral("apple"), QString()), QString());
}

// Checks the result, parent and caption after each move; a refused move must leave the last two
// untouched.
TEST_F(KeywordsTest, Moves) {
  Add(QStringLiteral("fapple"), RootKeyword, QStringLiteral("Apple"));
  struct TCase {
    const char* Name;
    QString Keyword, Reference;
    TVlxKeywordsAttachMode Mode;
    bool Placed;
    QString Parent, Caption;
  } cases[] = {
      {"child, caption made unique", "fapple", "fruit", vkamAddChild, true, "fruit", "Apple 1"},
      {"sibling of", "veg", "apple", vkamInsert, true, "fruit", "Chapter 2"},
      {"into its own subtree", "fruit", "apple", vkamAddChild, false, RootKeyword, "Fruit"},
      {"into itself", "fruit", "fruit", vkamAddChildFirst, false, RootKeyword, "Fruit"},
      {"the root keyword", RootKeyword, "fruit", vkamAddChild, false, RootParent, "Project keywords"},
      {"sibling of the root", "veg", RootKeyword, vkamAdd, false, RootKeyword, "Chapter 2"},
      {"unknown reference", "veg", "nope", vkamAddChild, false, RootKeyword, "Chapter 2"},
      {"mode above 4", "veg", "fruit", TVlxKeywordsAttachMode(5), false, RootKeyword, "Chapter 2"},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.Name);
    EXPECT_EQ(KeywordsObject.MoveKeyword(c.Keyword, c.Reference, c.Mode), c.Placed);
    EXPECT_EQ(KeywordsObject.GetKeywordParent(c.Keyword), c.Parent);
    EXPECT_EQ(Caption(c.Keyword), c.Caption);
    // Brings the keyword back below the root, so that the next case finds the same tree.
    if (c.Placed) KeywordsObject.MoveKeyword(c.Keyword, RootKeyword, vkamAddChild);
  }
  // Moving left makes a keyword the sibling of its parent. For fruit that would be a place beside
  // the root keyword, so it is refused; pear goes from fruit to the root.
  EXPECT_FALSE(KeywordsObject.MoveKeywordLeft(QStringLiteral("fruit")));  // a child of the root keyword
  EXPECT_TRUE(KeywordsObject.MoveKeywordLeft(QStringLiteral("pear")));
  EXPECT_EQ(KeywordsObject.GetKeywordParent(QStringLiteral("pear")), RootKeyword);
  // Moving right puts a keyword under its previous sibling in caption order. The first one has
  // none, while fruit follows "Chapter 2" and ends up under veg.
  EXPECT_FALSE(KeywordsObject.MoveKeywordRight(QStringLiteral("fapple")));  // first in caption order
  EXPECT_TRUE(KeywordsObject.MoveKeywordRight(QStringLiteral("fruit")));    // under "Chapter 2"
  EXPECT_EQ(KeywordsObject.GetKeywordParent(QStringLiteral("fruit")), QStringLiteral("veg"));
  EXPECT_EQ(KeywordsObject.GetKeywordParent(QStringLiteral("apple")), QStringLiteral("fruit"));  // descendants stay
}

// The added seed makes the branch three levels deep. Deleting fruit has to take apple, pear and
// seed with it, or they would remain without a parent.
TEST_F(KeywordsTest, Deletion) {
  Add(QStringLiteral("seed"), QStringLiteral("apple"), QStringLiteral("Seed"));
  EXPECT_FALSE(KeywordsObject.DeleteKeyword(RootKeyword));
  EXPECT_FALSE(KeywordsObject.DeleteKeyword(QStringLiteral("nope")));
  EXPECT_TRUE(KeywordsObject.DeleteKeyword(QStringLiteral("fruit")));
  EXPECT_EQ(KeywordIds(KeywordsObject.GetKeywordList(true)), (QStringList{RootKeyword, "veg"}));
  // Empties the tree but keeps the root keyword.
  KeywordsObject.DeleteAllKeywords();
  EXPECT_EQ(KeywordIds(KeywordsObject.GetKeywordList(true)), QStringList{RootKeyword});
}

// x and y are each other's parent, so following parents never reaches the root. The point is that
// every call returns.
TEST_F(KeywordsTest, ADamagedParentChainEndsEveryWalk) {
  Add(QStringLiteral("x"), QStringLiteral("y"), QStringLiteral("X"));
  Add(QStringLiteral("y"), QStringLiteral("x"), QStringLiteral("Y"));
  // No exact level exists in a circle, so only a lower limit is checked.
  EXPECT_GE(KeywordsObject.GetKeywordLevel(QStringLiteral("x")), 1);
  KeywordsObject.GetKeywordNext(QStringLiteral("y"));
  // Refused because y already lies below x.
  EXPECT_FALSE(KeywordsObject.MoveKeyword(QStringLiteral("x"), QStringLiteral("y"), vkamAddChild));
  EXPECT_TRUE(KeywordsObject.DeleteKeyword(QStringLiteral("x")));
  // The four keywords of the fixture below the root are untouched.
  EXPECT_EQ(KeywordsObject.GetKeywordList(false).size(), 4u);
}

// Both changes would be accepted without the refusing rule, so the exceptions come from the table.
// Each must be logged and then reach the caller.
TEST_F(KeywordsTest, FailedChangesAreLoggedAndRaised) {
  Keywords.Source->SetBusinessRulesID(RefusingRulesId);
  Keywords.Clone->SetBusinessRulesID(RefusingRulesId);
  RefuseChanges = true;
  EXPECT_THROW(KeywordsObject.SetKeywordCaption(QStringLiteral("veg"), QStringLiteral("V")), dataset::EDatabaseError);
  EXPECT_THROW(KeywordsObject.MoveKeyword(QStringLiteral("veg"), QStringLiteral("fruit"), vkamAddChild),
               dataset::EDatabaseError);
  RefuseChanges = false;
  // The titles carry the arguments of the call, but the mode appears as the fixed word
  // ATTACH_MODE, not as its value.
  EXPECT_EQ(LoggedTitles(), (QStringList{QStringLiteral("TVlxKeywords.SetKeywordCaption(\"veg\", \"V\")"),
                                         QStringLiteral("TVlxKeywords.MoveKeyword(veg, fruit, ATTACH_MODE)")}));
  // The refused caption must not remain visible in the row.
  EXPECT_EQ(Caption(QStringLiteral("veg")), QStringLiteral("Chapter 2"));
}

}  // namespace
}  // namespace vlx::data::test

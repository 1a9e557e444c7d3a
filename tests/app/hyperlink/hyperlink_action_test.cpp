// The insert-hyperlink action over a headless editor with a scripted dialog: a selected word made a
// link in the chosen style template (copied into the editor's sheet), the link at the caret edited
// and removed, a library variable's link kept in its tag, each one undo step; the rule and a
// cancelled dialog.
#include "app/hyperlink/hyperlink_action.h"

#include <gtest/gtest.h>

#include "app/actions/action.h"
#include "document/model/zvdata.h"
#include "document/model/zvstdtemplates.h"
#include "document/model/zvstyle.h"
#include "document/model/zvstyletemplates.h"
#include "document/model/zvtextstyles.h"
#include "editing/editor/zediveru.h"
#include "editing/items/vlx_zvitems.h"
#include "tests/import/import_fixture.h"

namespace vlx::app {
namespace {

using editing::TCustomZediVeruEdit;

class HyperlinkAction : public vlx::test::TImportTest {
 protected:
  void SetUp() override {
    vlx::test::TImportTest::SetUp();
    Helper = editing::EditingPartOf(data::RunDataSession()).VlxEditor;
    Editor = Helper->CreateTemporaryEditor();
    Editor->UndoLimit = -1;
    Editor->RVData().AddNL(QStringLiteral("Read the guide now"), 0, 0);
    Editor->Format();
    model::MakeStandardStyleTemplate(model::TZVStandardStyle::zvssnHyperlink, -1, Shared.StyleTemplates().Add(), &Shared);
    Action = std::make_unique<TVlxHyperlinkAction>(
        [this] { return Editor; }, [this] { return &Shared; },
        [this](const TVlxHyperlinkRequest& aRequest, QString& aText, QString& aTarget, QString& aStyle) {
          Asked.push_back(aRequest);
          if (Answer.isNull()) return false;
          if (aRequest.InsertNew) aText = QStringLiteral("typed");
          aTarget = Answer;
          aStyle = QStringLiteral("Hyperlink");
          return true;
        });
    Action->Register(Actions);
  }
  void TearDown() override {
    Action.reset();
    Helper->DestroyTemporaryEditor(Editor);
    vlx::test::TImportTest::TearDown();
  }
  // The items: "text" plain, "text<target>" a link (with its template's name when it has one).
  QString Items() {
    QStringList parts;
    model::TCustomZVData& data = Editor->RVData();
    for (int i = 0; i < data.ItemCount(); ++i) {
      model::TCustomZVItemInfo* item = data.GetItem(i);
      QString part = item->ItemText;
      if (item->IsTextItem()) {
        const model::TFontInfo& style = Editor->Style()->TextStyles()[data.GetActualStyle(item)];
        if (style.Jump()) part += "<" + item->Tag + ">";
        if (const model::TZVStyleTemplate* t = Editor->Style()->StyleTemplates().FindItemById(style.StyleTemplateId()))
          part += "{" + t->Name() + "}";
      } else {
        part += "[" + item->Tag + "]";
      }
      parts << part;
    }
    return parts.join(u'|');
  }

  editing::TVlxEditor* Helper = nullptr;
  TCustomZediVeruEdit* Editor = nullptr;
  model::TZVStyle Shared;
  TVlxActionList Actions;
  std::unique_ptr<TVlxHyperlinkAction> Action;
  std::vector<TVlxHyperlinkRequest> Asked;
  QString Answer;
};

TEST_F(HyperlinkAction, ASelectionBecomesALinkThatIsEditedAndRemovedOneUndoStepEach) {
  TVlxAction* action = Actions.Find(QStringLiteral("zvActionInsertHyperlink"));
  ASSERT_NE(action, nullptr);
  EXPECT_EQ(action->Caption(), QStringLiteral("Insert / Edit hyperlink"));
  action->Update();
  EXPECT_TRUE(action->Enabled());

  Editor->SetSelection(0, 10, 0, 15);
  Answer = QStringLiteral("urltopic,https://example.com/guide,,");
  action->Execute();
  ASSERT_EQ(Asked.size(), 1u);
  EXPECT_FALSE(Asked[0].InsertNew);
  EXPECT_EQ(Asked[0].Text, QStringLiteral("guide"));
  EXPECT_TRUE(Asked[0].Target.isEmpty());
  EXPECT_EQ(Items(), "Read the |guide<urltopic,https://example.com/guide,,>{Hyperlink}| now");
  EXPECT_NE(Editor->Style()->StyleTemplates().FindItemByName(QStringLiteral("Hyperlink")), nullptr);
  EXPECT_EQ(Action->StyleTemplateName(), QStringLiteral("Hyperlink"));

  // The caret in the link: the dialog edits it and the whole link takes the new target.
  Editor->SetCaret(1, 3);
  Answer = QStringLiteral("navigation,next,,");
  action->Execute();
  EXPECT_FALSE(Asked[1].InsertNew);
  EXPECT_EQ(Asked[1].Text, QStringLiteral("guide"));
  EXPECT_EQ(Asked[1].Target, QStringLiteral("urltopic,https://example.com/guide,,"));
  EXPECT_EQ(Asked[1].CaretStyleTemplateName, QStringLiteral("Hyperlink"));
  EXPECT_EQ(Asked[1].ActionStyleTemplateName, QStringLiteral("Hyperlink"));
  EXPECT_EQ(Items(), "Read the |guide<navigation,next,,>{Hyperlink}| now");

  // "Clear link": the text stays, plain.
  Editor->SetCaret(1, 2);
  Answer = QStringLiteral("");
  action->Execute();
  EXPECT_EQ(Items().remove(u'|'), QStringLiteral("Read the guide now"));
  EXPECT_FALSE(Items().contains(u'<'));

  ASSERT_TRUE(Editor->Undo());
  EXPECT_EQ(Items(), "Read the |guide<navigation,next,,>{Hyperlink}| now");
  ASSERT_TRUE(Editor->Undo());
  ASSERT_TRUE(Editor->Undo());
  EXPECT_EQ(Items().remove(u'|'), QStringLiteral("Read the guide now"));
}

TEST_F(HyperlinkAction, ANewLinkIsInsertedAtTheCaretAndACancelledDialogChangesNothing) {
  Editor->SetCaret(0, 19);
  Answer = QString();
  Actions.Find(QStringLiteral("zvActionInsertHyperlink"))->Execute();
  EXPECT_TRUE(Asked.back().InsertNew);
  EXPECT_EQ(Items(), QStringLiteral("Read the guide now"));
  Answer = QStringLiteral("filelink,a.pdf,relative,");
  Actions.Find(QStringLiteral("zvActionInsertHyperlink"))->Execute();
  EXPECT_EQ(Items(), "Read the guide now|typed<filelink,a.pdf,relative,>{Hyperlink}");
  // A read-only editor offers no action.
  Editor->ReadOnly = true;
  Actions.Find(QStringLiteral("zvActionInsertHyperlink"))->Update();
  EXPECT_FALSE(Actions.Find(QStringLiteral("zvActionInsertHyperlink"))->Enabled());
}

TEST_F(HyperlinkAction, ALibraryVariableKeepsItsLinkInItsTag) {
  // The program's items and their stored form as the start-up loader registers them (an undo step
  // keeps the items it covers in that form).
  editing::RegisterVlxItemClasses();
  editing::RegisterVlxItemWriters();
  const QString id = QStringLiteral("0123456789ABCDEF0123456789ABCDEF");
  Editor->SetCaret(0, 1);
  auto variable = std::make_unique<editing::TVlxZVItemLibVariable>(&Editor->RVData(), QStringLiteral("Product"), 0);
  variable->Tag = id;
  ASSERT_TRUE(Editor->InsertItem(QStringLiteral("Product"), std::move(variable)));
  const int at = 0;
  Editor->SetCaret(at, 0);
  ASSERT_NE(dynamic_cast<editing::TVlxZVItemLibVariable*>(Editor->GetCurrentItem()), nullptr);
  Answer = QStringLiteral("urltopic,https://example.com/,blank,");
  Actions.Find(QStringLiteral("zvActionInsertHyperlink"))->Execute();
  EXPECT_FALSE(Asked.back().InsertNew);
  EXPECT_TRUE(Asked.back().Target.isEmpty());
  auto* item = dynamic_cast<editing::TVlxZVItemLibVariable*>(Editor->RVData().GetItem(at));
  ASSERT_NE(item, nullptr);
  EXPECT_EQ(item->Tag, id + "#/urltopic,https://example.com/,blank,\\#");
  EXPECT_EQ(item->GetTargetAsString(), QStringLiteral("urltopic,https://example.com/,blank,"));
  // Read back for the next edit; cleared back to the bare id.
  Editor->SetCaret(at, 0);
  Answer = QStringLiteral("");
  Actions.Find(QStringLiteral("zvActionInsertHyperlink"))->Execute();
  EXPECT_EQ(Asked.back().Target, QStringLiteral("urltopic,https://example.com/,blank,"));
  EXPECT_EQ(Editor->RVData().GetItem(at)->Tag, id);
  ASSERT_TRUE(Editor->Undo());
  EXPECT_EQ(Editor->RVData().GetItem(at)->Tag, id + "#/urltopic,https://example.com/,blank,\\#");
}

}  // namespace
}  // namespace vlx::app

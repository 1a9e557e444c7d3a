// A small project for the analyser window: topic "One" with an anchor, a link to "Two", a link to
// the root and the picture "Alpha pic"; "Two" with the picture "Beta pic" (the same content as
// "Alpha pic"); "Three" with a link to a topic that is gone; the unused picture "Gamma pic"; the
// keyword "beta" of "Two" and "One" and the unused keyword "alpha". Saved.
#pragma once

#include <QDir>
#include <functional>
#include <memory>

#include "data/library/func_library_items.h"
#include "data/session/data_session.h"
#include "data/topics/func_keywords.h"
#include "data/topics/func_topics_keywords.h"
#include "document/model/zvitems.h"
#include "editing/editing_session.h"
#include "editing/editor/zediveru.h"
#include "editing/hyperlinks.h"
#include "editing/items/vlx_zvitems.h"
#include "editing/vlx_editor.h"
#include "generation/generation_session.h"
#include "generation/templates.h"
#include "tests/import/import_fixture.h"

namespace vlx::test {

// The ids of everything SetUp builds stay in the fields, so tests name topics, pictures and
// keywords by them. Captions and creation order differ on purpose: "Beta pic" is made before
// "Alpha pic" and "beta" before "alpha", so a list sorted by caption can't pass by chance.
class AnalyzerProjectTest : public TImportTest {
 protected:
  void SetUp() override {
    editing::RegisterVlxItemClasses();
    editing::RegisterVlxItemWriters();
    TImportTest::SetUp();
    const QString root = FTemplates.path();
    // The first folder is an empty temporary one and the second has no path, so templates
    // installed on the machine can't influence a test.
    FCatalogue = std::make_unique<generation::TVlxTemplates>(
        generation::TVlxTemplateFolders{[root] { return root; }, [] { return QString(); }});
    // The session gets a plain pointer while FCatalogue keeps ownership, which is why TearDown
    // clears it before the base class takes the session down.
    generation::GenerationPartOf(Session()).VlxTemplates = FCatalogue.get();
    TRecordingNotification::Answer = nullptr;

    data::TVlxLibraryItems& library = *Session().VlxLibraryItems;
    // Creates one library item and returns its id; the content is left unset when the byte array
    // is empty.
    const auto item = [&](const char* aCaption, int aKind, const QByteArray& aContent) {
      const QString id = library.CreateItem();
      library.SetItemKind(id, aKind);
      library.SetItemSource(id, 1);
      library.SetItemCaption(id, U(aCaption));
      if (!aContent.isEmpty()) library.SetItemContent(id, aContent);
      return id;
    };
    Beta = item("Beta pic", 1, "same picture bytes");
    Alpha = item("Alpha pic", 1, "same picture bytes");
    Gamma = item("Gamma pic", 1, "other picture bytes");

    // "Two" comes before "One" because the link in "One" needs its id. The topics therefore stand
    // in the order Two, One, Three.
    Two = Topic(U("Two"), [this](editing::TCustomZediVeruEdit& e) {
      e.RVData().AddNL(U("w"), 0, 0);
      AddPicture(e, Beta);
    });
    One = Topic(U("One"), [this](editing::TCustomZediVeruEdit& e) {
      model::TCustomZVData& data = e.RVData();
      data.AddNL(U("Hello "), 0, 0);
      data.SetCheckpointInfo(0, U("tag"), U("start"), false);
      // The text is laid out and the caret moved to its end before the links go in, so that they
      // follow "Hello ".
      e.Format();
      Editor().MoveCarretToEnd(&e);
      editing::InsertHyperLinkToTopicId(&e, U("World"), Two);
      editing::InsertHyperLinkToTopicId(&e, U("Root"), Session().VlxTopics->GetProjectTopic());
      AddPicture(e, Alpha);
    });
    // This topic exists just long enough for "Three" to link to it. Deleting it afterwards leaves
    // an id in the link that no topic has.
    const QString gone = Session().VlxTopics->CreateTopic();
    Three = Topic(U("Three"), [gone](editing::TCustomZediVeruEdit& e) {
      e.RVData().AddNL(U("x"), 0, 0);
      e.Format();
      vlx::editing::EditingPartOf(vlx::data::RunDataSession()).VlxEditor->MoveCarretToEnd(&e);
      editing::InsertHyperLinkToTopicId(&e, U("Gone"), gone);
    });
    Session().VlxTopics->DeleteTopic(gone);

    BetaKeyword = Session().VlxKeywords->CreateKeyword();
    Session().VlxKeywords->SetKeywordCaption(BetaKeyword, U("beta"));
    AlphaKeyword = Session().VlxKeywords->CreateKeyword();
    Session().VlxKeywords->SetKeywordCaption(AlphaKeyword, U("alpha"));
    Session().VlxTopicsKeywords->AssociateTopicWithKeyword(Two, BetaKeyword);
    Session().VlxTopicsKeywords->AssociateTopicWithKeyword(One, BetaKeyword);
    // Saving clears the modified state, so a test that needs an unsaved project has to change
    // something first.
    Session().VlxProjects->SaveProject();
  }
  void TearDown() override {
    TRecordingNotification::Answer = nullptr;
    generation::GenerationPartOf(Session()).VlxTemplates = nullptr;
    TImportTest::TearDown();
  }
  editing::TVlxEditor& Editor() const { return *editing::EditingPartOf(Session()).VlxEditor; }
  // The item's text is the library id, and that is what the analyser reads; the picture shown is a
  // placeholder. The id need not exist, which lets tests add broken pictures.
  void AddPicture(editing::TCustomZediVeruEdit& anEditor, const QString& anId) {
    model::TCustomZVData& data = anEditor.RVData();
    data.AddItem(anId, std::make_unique<model::TZVGraphicItemInfo>(&data, editing::TVlxEditorHelper::MissingPicture(),
                                                                   model::TZVVAlign::zvvaBaseline));
    // Keeps the picture in the paragraph of the item before it, so the builders add a text first.
    // It also keeps the project at three paragraphs, one for each topic.
    data.GetItem(data.ItemCount() - 1)->SetSameAsPrev(true);
  }
  // Builds a body in a temporary editor, stores it as the content of a new topic and returns the
  // topic's id. The builder only adds items; the layout is done here before the content is taken.
  QString Topic(const QString& aCaption, const std::function<void(editing::TCustomZediVeruEdit&)>& aBuild) {
    const QString id = Session().VlxTopics->CreateTopic();
    Session().VlxTopics->SetTopicCaption(id, aCaption);
    editing::TCustomZediVeruEdit* editor = Editor().CreateTemporaryEditor();
    aBuild(*editor);
    editor->Format();
    Editor().SetAsTopicContent(editor, id);
    Editor().DestroyTemporaryEditor(editor);
    return id;
  }
  // The ids of the library items every topic body names, sorted.
  QStringList ReferencedItems() {
    QStringList ids;
    for (const data::TVlxTopicsInfo& topic : Session().VlxTopics->GetTopicList(false)) {
      const std::optional<QByteArray> body = Session().VlxTopics->GetTopicContent(topic.Id);
      // A topic without a stored body names no items.
      if (!body) continue;
      editing::TCustomZediVeruEdit* editor = Editor().CreateTemporaryEditor();
      rtl::TBytesStream in(*body);
      Editor().SetContent(editor, &in);
      for (int i = 0; i < editor->RVData().ItemCount(); ++i)
        if (editor->RVData().GetItem(i)->StyleNo == model::zvsPicture) ids << editor->RVData().GetItemTextW(i);
      Editor().DestroyTemporaryEditor(editor);
    }
    // Sorting makes the result independent of topic order. Duplicates stay: two topics that show
    // the same picture give its id twice.
    ids.sort();
    return ids;
  }

  // Declared before the catalogue, so it is destroyed after it and the folder outlasts its reader.
  QTemporaryDir FTemplates;
  std::unique_ptr<generation::TVlxTemplates> FCatalogue;
  QString Alpha, Beta, Gamma, One, Two, Three, AlphaKeyword, BetaKeyword;
};

}  // namespace vlx::test

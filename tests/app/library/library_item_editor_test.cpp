// The library item dialog without a window over a new project of the server library, the window
// scripted: OK's checks by kind as a table, the corrected caption and the second OK, saving by kind
// (an untouched stored picture, Included to URL, a snippet, a folder as parent), the built-in
// variable refused, the file actions (drops, names, exports, the folder export) and the picture to
// image map conversion rewriting references in topics and table cells.
#include "app/library/library_item_editor.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>

#include "app/dialogs/dialog_messages.h"
#include "data/func/func_base.h"
#include "data/library/func_library_items.h"
#include "data/topics/func_topics.h"
#include "document/model/zvitems.h"
#include "document/model/zvtable.h"
#include "editing/editor/zediveru.h"
#include "editing/items/vlx_zvitems.h"
#include "editing/library_insertion.h"
#include "editing/vlx_editor.h"
#include "platform/rtl/exception.h"
#include "platform/rtl/warnings.h"
#include "tests/import/import_fixture.h"
#include "tests/support/fake_running_generator.h"

namespace vlx::app {
namespace {

using vlx::test::TRecordingNotification;

// Plays the user's part: answers the file dialogs with preset paths, records what they were asked,
// and counts the calls of the window.
class TScriptedView : public IVlxLibraryItemView {
 public:
  explicit TScriptedView(TVlxLibraryItemEditor& anEditor) : FEditor(anEditor) {}
  // Presses OK up to twice, as a user would when the first OK only corrected the name. It gives
  // mrOk once CloseQuery accepts, and mrCancel after two refusals or when PressOk is off.
  int ShowModal() override {
    ++Shown;
    if (!PressOk) return mrCancel;
    for (int i = 0; i < 2; ++i)
      if (FEditor.CloseQuery()) return mrOk;
    return mrCancel;
  }
  void Refresh() override { ++Refreshes; }
  void FocusName() override { ++NameFocused; }
  QString ChooseOpenFile(const TVlxFileDialogRequest& aRequest) override {
    Requests.push_back(aRequest);
    return OpenAnswer;
  }
  QString ChooseSaveFile(const TVlxFileDialogRequest& aRequest, const QString& aFileName) override {
    Requests.push_back(aRequest);
    SaveName = aFileName;
    return SaveAnswer;
  }
  QString ChooseFolder(const QString& aTitle) override {
    FolderTitle = aTitle;
    return FolderAnswer;
  }
  bool PressOk = true;
  int Shown = 0, Refreshes = 0, NameFocused = 0;
  QString OpenAnswer, SaveAnswer, FolderAnswer, SaveName, FolderTitle;
  std::vector<TVlxFileDialogRequest> Requests;

 private:
  TVlxLibraryItemEditor& FEditor;
};

class LibraryItemEditor : public vlx::test::TImportTest {
 protected:
  void SetUp() override {
    // The base setup goes first, since the editor below is built over the session it provides.
    vlx::test::TImportTest::SetUp();
    editing::RegisterVlxItemClasses();
    editing::RegisterVlxItemWriters();
    Editor = std::make_unique<TVlxLibraryItemEditor>(Session());
    View = std::make_unique<TScriptedView>(*Editor);
    Editor->SetView(View.get());
    // The length 19 is given by hand and takes in the literal's closing zero: 1 byte, 17
    // characters and the zero. The content checks below count on 19.
    Png = Write(QStringLiteral("logo.png"), QByteArray("\x89PNG picture bytes", 19));
    TRecordingNotification::Messages.clear();
    // Questions are answered Yes unless a test sets another answer. The function is static, so
    // TearDown takes it away again.
    TRecordingNotification::Answer = [](const QString&) { return mrYes; };
  }
  void TearDown() override {
    TRecordingNotification::Answer = nullptr;
    // The view holds a reference to the editor and is therefore destroyed first.
    View.reset();
    Editor.reset();
    vlx::test::TImportTest::TearDown();
  }
  data::TVlxLibraryItems& Items() { return *Session().VlxLibraryItems; }
  // A stored picture item made through the dialog.
  QString StoredPicture(const QString& aName) {
    // Goes through the same CloseQuery as a press of OK. The editor stays on the new item
    // afterwards, so a test has to prepare it again before the next one.
    Editor->PrepareInsert(1, QString());
    Editor->Name = aName;
    Editor->SetIncludedFile(Png);
    EXPECT_TRUE(Editor->CloseQuery());
    return Editor->LibraryItemId();
  }
  QString Topic(const QString& aCaption, int aKind = 0) {
    data::TVlxTopics& topics = *Session().VlxTopics;
    const QString id = topics.CreateTopic();
    topics.SetTopicCaption(id, aCaption);
    // A created topic is placed under the project's root as a child, so that the project's topic
    // list reaches it.
    topics.MoveTopic(id, topics.GetProjectTopic(), data::vtamAddChild);
    if (aKind != 0) topics.SetTopicKind(id, aKind);
    return id;
  }
  editing::TVlxEditor& Helper() { return *editing::EditingPartOf(Session()).VlxEditor; }

  std::unique_ptr<TVlxLibraryItemEditor> Editor;
  std::unique_ptr<TScriptedView> View;
  QString Png;
};

TEST_F(LibraryItemEditor, OkRefusesWhatEachKindNeeds) {
  const QString noFile = QStringLiteral(
      "No file have been included or the included file doesn't exist on disk. Please include a valid file.");
  struct TCase {
    const char* Name;
    int Kind;
    std::function<void(TVlxLibraryItemEditor&)> Fill;
    QString Expected;  // the error; empty: accepted
  };
  // The page decides what is checked as well as the kind: HTML code needs its code when included,
  // but a path on the External page. A snippet and a folder may be empty.
  const TCase cases[] = {
      {"picture, Included without a file", 1, [](TVlxLibraryItemEditor&) {}, noFile},
      {"picture, Included with a file gone", 1, [](TVlxLibraryItemEditor& e) { e.SetIncludedFile("/nowhere/x.png"); },
       noFile},
      {"picture, External without a path", 1,
       [](TVlxLibraryItemEditor& e) { e.SetPage(TVlxLibraryItemPage::External); },
       "Empty field. Please enter a valid file path to include at generation time."},
      {"picture, URL without an address", 1, [](TVlxLibraryItemEditor& e) { e.SetPage(TVlxLibraryItemPage::Url); },
       "Empty field. Please enter a valid URL to display at viewing time."},
      {"document, External with a path", 3,
       [](TVlxLibraryItemEditor& e) {
         e.SetPage(TVlxLibraryItemPage::External);
         e.ExternalPath = "docs/guide.docx";
       },
       ""},
      {"movie, width 0", 2,
       [](TVlxLibraryItemEditor& e) {
         e.SetPage(TVlxLibraryItemPage::Url);
         e.Url = "https://vimeo.com/1";
         // Zero is a valid size, while an empty field, -1 and a word are refused in the cases
         // below.
         e.MovieWidth = "0";
       },
       ""},
      {"movie, empty width", 2,
       [](TVlxLibraryItemEditor& e) {
         e.SetPage(TVlxLibraryItemPage::Url);
         e.Url = "https://vimeo.com/1";
         e.MovieWidth = "";
       },
       "Invalid field. Please enter a valid item width."},
      {"movie, negative width", 2,
       [](TVlxLibraryItemEditor& e) {
         e.SetPage(TVlxLibraryItemPage::Url);
         e.Url = "https://vimeo.com/1";
         e.MovieWidth = "-1";
       },
       "Invalid field. Please enter a valid item width."},
      {"movie, height not a number", 2,
       [](TVlxLibraryItemEditor& e) {
         e.SetPage(TVlxLibraryItemPage::Url);
         e.Url = "https://vimeo.com/1";
         e.MovieHeight = "tall";
       },
       "Invalid field. Please enter a valid item height."},
      {"variable, empty", 5, [](TVlxLibraryItemEditor&) {},
       "A variable's value can't be empty. Please specify a value for the variable."},
      {"HTML code, empty code", 6, [](TVlxLibraryItemEditor&) {},
       "The HTML code value can't be empty. Please specify an HTML code."},
      {"HTML code, External: the path is checked instead", 6,
       [](TVlxLibraryItemEditor& e) { e.SetPage(TVlxLibraryItemPage::External); },
       "Empty field. Please enter a valid file path to include at generation time."},
      {"image map without a picture", 9, [](TVlxLibraryItemEditor&) {}, noFile},
      {"barcode without a barcode", 10, [](TVlxLibraryItemEditor&) {},
       "Empty barcode. Please create a valid barcode first."},
      {"snippet, empty", 7, [](TVlxLibraryItemEditor&) {}, ""},
      {"folder", 8, [](TVlxLibraryItemEditor&) {}, ""},
  };
  int n = 0;
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.Name);
    Editor->PrepareInsert(c.Kind, QString());
    // A name of its own for each case, so that a refusal can't come from the correction of a
    // duplicate name.
    Editor->Name = QStringLiteral("Item%1").arg(++n);
    c.Fill(*Editor);
    TRecordingNotification::Messages.clear();
    const bool closed = Editor->CloseQuery();
    EXPECT_EQ(closed, c.Expected.isEmpty());
    if (c.Expected.isEmpty()) {
      EXPECT_TRUE(TRecordingNotification::Messages.isEmpty());
      EXPECT_EQ(Items().GetItemKind(Editor->LibraryItemId()), c.Kind);
      EXPECT_EQ(Items().GetItemCaption(Editor->LibraryItemId()), Editor->Name);
    } else {
      EXPECT_EQ(TRecordingNotification::Messages, QStringList{c.Expected});
      // The editor is shared by all cases, so this also shows that PrepareInsert forgets the id of
      // an item accepted before.
      EXPECT_TRUE(Editor->LibraryItemId().isEmpty());
    }
  }
}

TEST_F(LibraryItemEditor, ANameIsCorrectedOnceThenTheSecondOkAcceptsIt) {
  const QString logo = StoredPicture(QStringLiteral("Logo"));
  EXPECT_EQ(Items().GetItemCaption(logo), QStringLiteral("Logo"));
  EXPECT_EQ(Items().GetItemExtension(logo), QStringLiteral("png"));
  // The source numbers used in these tests: 1 for included content, 2 for an external path, 3 for
  // a URL.
  EXPECT_EQ(Items().GetItemSource(logo), 1);
  EXPECT_EQ(Items().GetItemContent(logo).value_or(QByteArray()), QByteArray("\x89PNG picture bytes", 19));

  Editor->PrepareInsert(5, QString());
  Editor->VariableValue = QStringLiteral("1.0");
  // Blanks alone count as an empty name. OK is refused and the focus goes to the name box, without
  // a name being made up.
  Editor->Name = QStringLiteral("   ");
  TRecordingNotification::Messages.clear();
  EXPECT_FALSE(Editor->CloseQuery());
  EXPECT_EQ(TRecordingNotification::Messages, QStringList{"Empty name. Please enter a valid library item name."});
  EXPECT_EQ(View->NameFocused, 1);

  // A trailing blank over another item's caption.
  Editor->Name = QStringLiteral("Logo ");
  TRecordingNotification::Messages.clear();
  EXPECT_FALSE(Editor->CloseQuery());
  EXPECT_EQ(Editor->Name, QStringLiteral("Logo1"));
  EXPECT_EQ(TRecordingNotification::Messages,
            QStringList{"Invalid name. The library item name entered was invalid or already used and has been "
                        "corrected from \"Logo \" to \"Logo1\". Please check the library item name."});
  EXPECT_EQ(TRecordingNotification::Shown.back().DlgType, services::TMsgDlgType::mtWarning);
  EXPECT_TRUE(Editor->CloseQuery());
  EXPECT_EQ(Items().GetItemCaption(Editor->LibraryItemId()), QStringLiteral("Logo1"));
  EXPECT_EQ(Items().GetItemContentAsText(Editor->LibraryItemId()), QStringLiteral("1.0"));

  // Editing an item under its own name is accepted at once.
  ASSERT_TRUE(Editor->PrepareEdit(logo));
  EXPECT_EQ(Editor->Name, QStringLiteral("Logo"));
  EXPECT_TRUE(Editor->CloseQuery());
}

TEST_F(LibraryItemEditor, EditingKeepsTheStoredContentUntilAFileIsChosenOrRemoved) {
  const QString logo = StoredPicture(QStringLiteral("Logo"));
  // A marker that doesn't fit the stored png: if OK wrote the extension again for an untouched
  // file, "bmp" would be lost.
  Items().SetItemExtension(logo, QStringLiteral("bmp"));
  ASSERT_TRUE(Editor->PrepareEdit(logo));
  EXPECT_FALSE(Editor->InsertMode());
  EXPECT_EQ(Editor->WindowCaption(), QStringLiteral("Edit library item Logo"));
  // A stored item has no path on disk, so the box shows this placeholder. It must not be taken for
  // a newly chosen file when saving.
  EXPECT_EQ(Editor->IncludedFile(), QStringLiteral("(Included File)"));
  EXPECT_FALSE(Editor->HasNewIncludedFile());
  EXPECT_EQ(Editor->Page(), TVlxLibraryItemPage::Included);
  EXPECT_EQ(Editor->IncludedPreview().Picture, QByteArray("\x89PNG picture bytes", 19));
  EXPECT_TRUE(Editor->CloseQuery());
  // Untouched: no extension written, the content kept.
  EXPECT_EQ(Items().GetItemExtension(logo), QStringLiteral("bmp"));
  EXPECT_EQ(Items().GetItemContent(logo).value_or(QByteArray()).size(), 19);

  // Included to URL: the content stays in the project, the source is 3.
  ASSERT_TRUE(Editor->PrepareEdit(logo));
  Editor->SetPage(TVlxLibraryItemPage::Url);
  // The extension comes from the path of the address without its query: "logo.gif?size=2" gives
  // "gif".
  Editor->Url = QStringLiteral("https://example.com/img/logo.gif?size=2");
  EXPECT_TRUE(Editor->CloseQuery());
  EXPECT_EQ(Items().GetItemSource(logo), 3);
  EXPECT_EQ(Items().GetItemUrlLink(logo), QStringLiteral("https://example.com/img/logo.gif?size=2"));
  EXPECT_EQ(Items().GetItemExtension(logo), QStringLiteral("gif"));
  EXPECT_EQ(Items().GetItemContent(logo).value_or(QByteArray()).size(), 19);
  // Opened again, the item starts on the page of its source, although the old content is still
  // stored.
  ASSERT_TRUE(Editor->PrepareEdit(logo));
  EXPECT_EQ(Editor->Page(), TVlxLibraryItemPage::Url);

  // The file removed: OK clears the stored content (on the External page too).
  Editor->SetPage(TVlxLibraryItemPage::External);
  Editor->ExternalPath = QStringLiteral("pics/logo.png");
  Editor->RemoveFile();
  EXPECT_EQ(Editor->IncludedFile(), QString());
  EXPECT_EQ(Editor->IncludedPreview().Caption, QStringLiteral("(No file included)"));
  EXPECT_TRUE(Editor->CloseQuery());
  EXPECT_EQ(Items().GetItemSource(logo), 2);
  EXPECT_EQ(Items().GetItemUrlFile(logo), QStringLiteral("pics/logo.png"));
  // The fallback "x" makes missing content fail the check: an empty content has to be there, not
  // none.
  EXPECT_TRUE(Items().GetItemContent(logo).value_or(QByteArray("x")).isEmpty());
}

TEST_F(LibraryItemEditor, TheEntryPointsOpenByKindAndRefuseBuiltInVariables) {
  QString builtIn;
  // Built-in variables have kind 4, those made by the user kind 5. Whichever is listed last will
  // do.
  for (const data::TVlxLibraryItemsInfo& info : Items().GetItemList({4})) builtIn = info.Id;
  ASSERT_FALSE(builtIn.isEmpty());
  // Refused before the window opens, as the count of shown windows proves.
  EXPECT_EQ(Editor->EditLibraryItem(builtIn), mrCancel);
  EXPECT_EQ(View->Shown, 0);

  // A folder, then a snippet inserted under it.
  View->PressOk = true;
  Editor->PrepareInsert(8, QString());
  Editor->Name = QStringLiteral("Shared");
  ASSERT_TRUE(Editor->CloseQuery());
  // The id is kept in a local, because the editor's own id belongs to the next item as soon as
  // that one is saved.
  const QString folder = Editor->LibraryItemId();
  Editor->PrepareInsert(7, folder);
  // SnippetData() gives a reference, so the assignment fills the editor's own buffer, which OK
  // then stores.
  Editor->SnippetData() = QByteArray("ZVF snippet");
  Editor->Name = QStringLiteral("Intro");
  EXPECT_EQ(Editor->LibraryItemKind(), 7);
  EXPECT_EQ(Editor->Page(), TVlxLibraryItemPage::Snippet);
  EXPECT_EQ(Editor->WindowCaption(), QStringLiteral("Insert an item into the library..."));
  ASSERT_TRUE(Editor->CloseQuery());
  const QString snippet = Editor->LibraryItemId();
  EXPECT_EQ(Items().GetItemParent(snippet), folder);
  EXPECT_EQ(Items().GetItemExtension(snippet), QStringLiteral("zvf"));
  EXPECT_EQ(Items().GetItemSource(snippet), 1);
  EXPECT_EQ(Items().GetItemContent(snippet).value_or(QByteArray()), QByteArray("ZVF snippet"));
  // Edited: the stream comes back; the closing empties it.
  ASSERT_TRUE(Editor->PrepareEdit(snippet));
  EXPECT_EQ(Editor->SnippetData(), QByteArray("ZVF snippet"));
  Editor->Closed();
  EXPECT_TRUE(Editor->SnippetData().isEmpty());

  // A movie keeps its size in the meta values.
  Editor->PrepareInsert(2, QString());
  Editor->Name = QStringLiteral("Tour");
  Editor->SetPage(TVlxLibraryItemPage::Url);
  Editor->Url = QStringLiteral("https://youtube.com/watch?v=abc");
  // Only the width is typed. The height of 200 checked below is the value that PrepareInsert left
  // in its field.
  Editor->MovieWidth = QStringLiteral("640");
  ASSERT_TRUE(Editor->CloseQuery());
  const QString movie = Editor->LibraryItemId();
  EXPECT_EQ(Session().VlxLibraryItemsMeta->GetItemMetaIntValue(movie, QStringLiteral("width"), 0), 640);
  EXPECT_EQ(Session().VlxLibraryItemsMeta->GetItemMetaIntValue(movie, QStringLiteral("height"), 0), 200);
  // The last part of this address, "watch", has no extension, and none may be made out of the
  // query.
  EXPECT_EQ(Items().GetItemExtension(movie), QString());

  // A barcode with its picture and data.
  Editor->PrepareInsert(10, QString());
  Editor->Name = QStringLiteral("Code");
  // Stands in for the barcode window: it returns the picture and writes the data that describes
  // the barcode into its argument.
  Editor->Hooks.EditBarcodeAndGeneratePNG = [](QString& aData) {
    aData = QStringLiteral("SYMBOLOGY|QR");
    return std::optional<QByteArray>(QByteArray("PNG"));
  };
  // Holds picture and data in the editor only. OK then stores the picture as the item's content
  // and the data as its "barcode" meta value.
  Editor->UpdateBarcode();
  ASSERT_TRUE(Editor->CloseQuery());
  EXPECT_EQ(Items().GetItemContent(Editor->LibraryItemId()).value_or(QByteArray()), QByteArray("PNG"));
  EXPECT_EQ(Items().GetItemExtension(Editor->LibraryItemId()), QStringLiteral("png"));
  EXPECT_EQ(Session().VlxLibraryItemsMeta->GetItemMetaStringValue(Editor->LibraryItemId(), "barcode", ""),
            QStringLiteral("SYMBOLOGY|QR"));
}

TEST_F(LibraryItemEditor, DropsAreAcceptedByTheKindsFirstFilter) {
  struct TCase {
    int Kind;
    const char* File;
    bool OnImageMapView;
    bool Accepted;
  };
  // Kind 1 takes a picture anywhere but on the image map view, and kind 9 takes one only there.
  // Letter case doesn't matter, a file without an extension is refused, and a snippet takes no
  // file.
  const TCase cases[] = {
      {1, "/tmp/scan.TIFF", false, true},  {1, "/tmp/notes.txt", false, false}, {1, "/tmp/scan.png", true, false},
      {9, "/tmp/scan.Png", true, true},    {9, "/tmp/scan.png", false, false},  {2, "/tmp/tour.mp4", false, true},
      {3, "/tmp/guide.docx", false, true}, {3, "/tmp/README", false, false},    {7, "/tmp/guide.docx", false, false},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.File);
    Editor->PrepareInsert(c.Kind, QString());
    // Two files are dropped each time, and the first alone decides: notes.txt is refused although
    // a valid png follows it.
    EXPECT_EQ(Editor->AcceptsDrop({QString::fromLatin1(c.File), Png}, c.OnImageMapView), c.Accepted);
  }
  EXPECT_FALSE(Editor->AcceptsDrop({}, false));

  // A drop names the item only while the name box is empty.
  Editor->PrepareInsert(1, QString());
  // The name is the file's name without its extension: logo.png gives "logo".
  Editor->Drop({Png}, false);
  EXPECT_EQ(Editor->IncludedFile(), Png);
  EXPECT_EQ(Editor->Name, QStringLiteral("logo"));
  Editor->PrepareInsert(1, QString());
  Editor->Name = QStringLiteral("Typed");
  View->OpenAnswer = Png;
  Editor->IncludeFile();
  EXPECT_EQ(Editor->Name, QStringLiteral("Typed"));
  // The filter is a row of caption and pattern pairs parted by bars; fields 0 and 1 are the first
  // pair, the one that drops are tested against.
  EXPECT_EQ(View->Requests.back().Filter.section(u'|', 0, 1),
            QStringLiteral("All images|*.bmp;*.emf;*.gif;*.jpg;*.jpeg;*.png;*.tif;*.tiff;*.wmf"));
  EXPECT_EQ(Editor->IncludeFileCaption(), QStringLiteral("Replace file..."));
  // Replacing asks first; No keeps the file.
  TRecordingNotification::Answer = [](const QString&) { return mrNo; };
  View->OpenAnswer = Write(QStringLiteral("other.png"), "x");
  Editor->IncludeFile();
  EXPECT_EQ(Editor->IncludedFile(), Png);
  EXPECT_EQ(TRecordingNotification::Messages.back(),
            QStringLiteral("Replace existing included file ? This action can't be undone."));
}

TEST_F(LibraryItemEditor, ExportsTheFileOrTheStoredContent) {
  const QString logo = StoredPicture(QStringLiteral("Logo"));
  // The target already exists with other bytes. Stored content may replace it, and the size of 19
  // shows that it did.
  const QString target = Write(QStringLiteral("out.png"), "old");
  ASSERT_TRUE(Editor->PrepareEdit(logo));
  View->SaveAnswer = target;
  Editor->ExportFile();
  // Filter and default extension come from the item's stored extension, and the suggested file
  // name is its caption.
  EXPECT_EQ(View->Requests.back().Filter, QStringLiteral("png file  (*.png)|*.png"));
  EXPECT_EQ(View->Requests.back().DefaultExt, QStringLiteral("png"));
  EXPECT_EQ(View->SaveName, QStringLiteral("Logo"));
  QFile written(target);
  ASSERT_TRUE(written.open(QIODevice::ReadOnly));
  EXPECT_EQ(written.readAll().size(), 19);
  written.close();
  // A file just chosen is copied, never over an existing target.
  Editor->SetIncludedFile(Write(QStringLiteral("new.gif"), "GIF89a"));
  EXPECT_THROW(Editor->ExportFile(), rtl::EInOutError);
  View->SaveAnswer = FDir.filePath(QStringLiteral("copy.gif"));
  Editor->ExportFile();
  EXPECT_EQ(View->Requests.back().Filter, QStringLiteral("gif file  (*.gif)|*.gif"));
  EXPECT_TRUE(QFileInfo::exists(View->SaveAnswer));
}

TEST_F(LibraryItemEditor, AFolderExportWritesOnlyStoredContentsInsideTheFolder) {
  Editor->PrepareInsert(8, QString());
  Editor->Name = QStringLiteral("Assets");
  ASSERT_TRUE(Editor->CloseQuery());
  const QString folder = Editor->LibraryItemId();
  // An external picture, an empty included item and a sub-folder with one stored document.
  Editor->PrepareInsert(1, folder);
  Editor->Name = QStringLiteral("Outside");
  Editor->SetPage(TVlxLibraryItemPage::External);
  // This picture does exist on disk, so its absence from the export shows that the source is what
  // counts.
  Editor->ExternalPath = Png;
  ASSERT_TRUE(Editor->CloseQuery());
  // An included item without any content: it makes no empty file and isn't counted.
  Editor->PrepareInsert(7, folder);
  Editor->Name = QStringLiteral("Empty");
  ASSERT_TRUE(Editor->CloseQuery());
  Editor->PrepareInsert(8, folder);
  Editor->Name = QStringLiteral("Sub");
  ASSERT_TRUE(Editor->CloseQuery());
  const QString sub = Editor->LibraryItemId();
  // The one item that should be exported lies a level deeper, so the export has to go down into
  // sub-folders.
  Editor->PrepareInsert(3, sub);
  Editor->Name = QStringLiteral("Guide");
  Editor->SetIncludedFile(Write(QStringLiteral("guide.txt"), "read me"));
  ASSERT_TRUE(Editor->CloseQuery());
  // An extension that names a path stays one name inside the folder.
  Items().SetItemExtension(Editor->LibraryItemId(), QStringLiteral("txt/../../x"));

  QDir(FDir.path()).mkdir(QStringLiteral("export"));
  View->FolderAnswer = FDir.filePath(QStringLiteral("export"));
  ASSERT_TRUE(Editor->PrepareEdit(folder));
  TRecordingNotification::Messages.clear();
  EXPECT_EQ(Editor->ExportFolderContent(), 1);
  EXPECT_EQ(View->FolderTitle, QStringLiteral("Select a folder to import"));
  EXPECT_EQ(TRecordingNotification::Messages, QStringList{"Done. 1 item(s) were exported to disk."});
  // Lists only the files directly in the chosen folder, so the document from "Sub" is expected
  // there and not in a directory of its own.
  const QStringList files = QDir(View->FolderAnswer).entryList(QDir::Files);
  ASSERT_EQ(files.size(), 1);
  EXPECT_TRUE(files[0].startsWith(QStringLiteral("Guide."))) << files[0].toStdString();
  EXPECT_FALSE(QFileInfo::exists(FDir.filePath(QStringLiteral("x"))));
}

// The image map items (and pictures) naming anId in a topic's body, table cells included.
int CountItems(editing::TVlxEditor& aHelper, const QByteArray& aBody, const QString& anId, bool anImageMaps) {
  editing::TCustomZediVeruEdit* e = aHelper.CreateTemporaryEditor();
  rtl::TBytesStream in(aBody);
  aHelper.SetContent(e, &in);
  int count = 0;
  // Held in a std::function so that it can call itself for the contents of a table cell, at any
  // depth of nesting.
  std::function<void(model::TCustomZVData&)> walk = [&](model::TCustomZVData& aData) {
    for (int i = 0; i < aData.ItemCount(); ++i) {
      model::TCustomZVItemInfo* item = aData.GetItem(i);
      if (auto* table = dynamic_cast<model::TZVTableItemInfo*>(item)) {
        // A table may answer null for a cell, so each one is tested before the walk enters it.
        for (int s = 0; s < table->SubZVDataCount(); ++s)
          if (table->SubZVData(s)) walk(*table->SubZVData(s));
        continue;
      }
      // An image map item passes the graphic cast below as well, so the two kinds have to be told
      // apart by this second cast.
      const bool isMap = dynamic_cast<editing::TVlxZVItemImageMap*>(item) != nullptr;
      if (dynamic_cast<model::TZVGraphicItemInfo*>(item) && item->ItemText == anId && isMap == anImageMaps) ++count;
    }
  };
  walk(e->RVData());
  // The helper made the editor and has to destroy it, after the walk is done with its items.
  aHelper.DestroyTemporaryEditor(e);
  return count;
}

TEST_F(LibraryItemEditor, ConvertingAPictureRewritesItsReferencesInEveryNormalTopic) {
  const QString logo = StoredPicture(QStringLiteral("Logo"));
  editing::TVlxEditingContext context = editing::EditingContextOf(Session());
  editing::TVlxEditor& helper = Helper();
  // Two topics with the picture (twice in the second), one with it in a table cell between text,
  // a URL topic whose stored body holds it, and a topic without it.
  QStringList ids;
  for (int t = 0; t < 3; ++t) {
    ids << Topic(QStringLiteral("Topic %1").arg(t));
    editing::TCustomZediVeruEdit* e = helper.CreateTemporaryEditor();
    e->RVData().AddNL(QStringLiteral("Before"), 0, 0);
    // The text is formatted before the caret is placed in it.
    e->Format();
    if (t < 2) {
      e->SetCaret(0, 6);
      editing::InsertLibraryItem(context, e, logo, false);
      // The second topic gets two references, so a conversion that stops at the first match in a
      // body is noticed.
      if (t == 1) editing::InsertLibraryItem(context, e, logo, false);
    } else {
      auto table = std::make_unique<model::TZVTableItemInfo>(1, 2, &e->RVData());
      // Kept as a plain pointer, because ownership passes to the document in the next line while
      // the cells still have to be filled.
      model::TZVTableItemInfo* cells = table.get();
      e->RVData().AddItem(QString(), std::move(table));
      cells->Cells(0, 0)->Clear();
      cells->Cells(0, 0)->AddNL(QStringLiteral("In a cell"), 0, 0);
      // The item shows a placeholder picture. What ties it to the library is its text, the id
      // passed to AddItem below.
      auto picture = std::make_unique<model::TZVGraphicItemInfo>(
          cells->Cells(0, 1), editing::TVlxEditorHelper::MissingPicture(), model::TZVVAlign::zvvaBaseline);
      cells->Cells(0, 1)->Clear();
      cells->Cells(0, 1)->AddItem(logo, std::move(picture));
      // Text after the table lets the test check later that rewriting a cell neither moves nor
      // repeats what stands around it.
      e->RVData().AddNL(QStringLiteral("After the table"), 0, 0);
    }
    e->Format();
    helper.SetAsTopicContent(e, ids.back());
    helper.DestroyTemporaryEditor(e);
  }
  const QString url = Topic(QStringLiteral("Web"));
  helper.SetAsTopicContent(
      [&] {
        editing::TCustomZediVeruEdit* e = helper.CreateTemporaryEditor();
        e->RVData().AddNL(QStringLiteral("Stored"), 0, 0);
        e->Format();
        e->SetCaret(0, 6);
        editing::InsertLibraryItem(context, e, logo, false);
        return e;
      }(),
      url);
  // The kind changes after the body is stored, which gives a URL topic that still holds a picture
  // reference.
  Session().VlxTopics->SetTopicKind(url, 2);
  // The exact bytes are kept, since the conversion must leave this body identical, not merely
  // similar.
  const QByteArray urlBody = Session().VlxTopics->GetTopicContent(url).value_or(QByteArray());
  ASSERT_EQ(CountItems(helper, urlBody, logo, false), 1);
  const QString plain = Topic(QStringLiteral("Plain"));
  // Counts the pictures before the conversion, so that the zeros expected afterwards mean
  // something.
  for (int t = 0; t < 3; ++t)
    ASSERT_EQ(CountItems(helper, Session().VlxTopics->GetTopicContent(ids[t]).value_or(QByteArray()), logo, false),
              t == 1 ? 2 : 1);

  ASSERT_TRUE(Editor->PrepareEdit(logo));
  TRecordingNotification::Messages.clear();
  // Asks first, and the fixture's answer is Yes. The item keeps its id and only changes from kind
  // 1 to 9, so references stay valid by id but need an item of the other class.
  Editor->ConvertToImageMap();
  EXPECT_EQ(TRecordingNotification::Messages,
            QStringList{"Convert the currently included picture to an image map ? This action could be lengthy and it "
                        "cannot be undone."});
  EXPECT_EQ(Items().GetItemKind(logo), 9);
  EXPECT_EQ(Editor->LibraryItemKind(), 9);
  EXPECT_EQ(Editor->Page(), TVlxLibraryItemPage::ImageMap);
  EXPECT_FALSE(Editor->Converting());
  // Five topics listed; the URL topic is skipped without a step.
  EXPECT_EQ(Editor->ProgressMax(), 5);
  EXPECT_EQ(Editor->ProgressPosition(), 4);
  for (int t = 0; t < 3; ++t) {
    SCOPED_TRACE(t);
    const QByteArray body = Session().VlxTopics->GetTopicContent(ids[t]).value_or(QByteArray());
    // Both counts are needed: the maps have to be there and no picture may be left, as a rewrite
    // that only added maps would pass the first check.
    EXPECT_EQ(CountItems(helper, body, logo, true), t == 1 ? 2 : 1);
    EXPECT_EQ(CountItems(helper, body, logo, false), 0);
  }
  // The cell's neighbours stay where they were.
  EXPECT_EQ(Body(ids[2]).count(QStringLiteral("After the table")), 1);
  EXPECT_EQ(Session().VlxTopics->GetTopicContent(url).value_or(QByteArray()), urlBody);
  // Holds for no body as well as for an empty one: the conversion may not write content into a
  // topic without references.
  EXPECT_FALSE(Session().VlxTopics->GetTopicContent(plain).has_value() &&
               !Session().VlxTopics->GetTopicContent(plain)->isEmpty());
  // A save keeps them.
  Session().VlxProjects->SaveProject();
  for (int t = 0; t < 3; ++t)
    EXPECT_EQ(CountItems(helper, Session().VlxTopics->GetTopicContent(ids[t]).value_or(QByteArray()), logo, true),
              t == 1 ? 2 : 1);
  // An HTML export writes a map for each.
  {
    vlx::test::TScopedFakeGenerator html(QStringLiteral("html"));
    html.HtmlExport = FDir.filePath(QStringLiteral("site/"));
    // The generator gets an export folder that exists before any topic is turned into HTML.
    QDir().mkpath(html.HtmlExport);
    int maps = 0;
    for (const QString& id : ids) {
      editing::TCustomZediVeruEdit* e = helper.CreateTemporaryEditor();
      rtl::TReadWarnings warnings;
      helper.InsertTopicContent(e, id, warnings);
      QString css;
      // Each map is found by its "usemap" attribute with the item's id. The three topics give 1, 2
      // and 1, so 4 in all.
      maps += helper.GetContentAsHtml(e, css).count(QStringLiteral("usemap=\"#") + logo);
      helper.DestroyTemporaryEditor(e);
    }
    EXPECT_EQ(maps, 4);
  }

  // And back: the references are pictures again.
  Editor->ConvertToPicture();
  EXPECT_EQ(Items().GetItemKind(logo), 1);
  // Checked on the topic with the table, the harder case, since the reference has to be replaced
  // inside a cell.
  EXPECT_EQ(CountItems(helper, Session().VlxTopics->GetTopicContent(ids[2]).value_or(QByteArray()), logo, false), 1);
}

TEST_F(LibraryItemEditor, AnEditedVariableIsShownAgainInTheOpenEditor) {
  Editor->PrepareInsert(5, QString());
  Editor->Name = QStringLiteral("Product");
  Editor->VariableValue = QStringLiteral("Vellarix");
  ASSERT_TRUE(Editor->CloseQuery());
  const QString variable = Editor->LibraryItemId();
  editing::TCustomZediVeruEdit* open = Helper().CreateTemporaryEditor();
  open->RVData().AddNL(QStringLiteral("About "), 0, 0);
  open->Format();
  // Caret offsets in a text item count from 1, so 7 is the place after the six characters of
  // "About ".
  open->SetCaret(0, 7);
  editing::InsertLibraryItem(editing::EditingContextOf(Session()), open, variable, false);
  // The host callbacks are the editor's link to the main window: here they hand it the open text
  // and record when the frame is saved and loaded again.
  Editor->Host.DefaultEditor = [&]() -> editing::TCustomZediVeru* { return open; };
  QStringList frames;
  Editor->Host.SaveCurrentFrame = [&] { frames << QStringLiteral("save"); };
  Editor->Host.ReloadCurrentFrame = [&] { frames << QStringLiteral("reload"); };
  // A view that renames the variable and presses OK once. It calls Shown before and Closed after,
  // as a window does when it opens and closes.
  struct TRename : IVlxLibraryItemView {
    TVlxLibraryItemEditor& E;
    explicit TRename(TVlxLibraryItemEditor& e) : E(e) {}
    int ShowModal() override {
      E.Shown();
      E.Name = QStringLiteral("Edition");
      const int result = E.CloseQuery() ? mrOk : mrCancel;
      E.Closed();
      return result;
    }
    void Refresh() override {}
    void FocusName() override {}
    QString ChooseOpenFile(const TVlxFileDialogRequest&) override { return {}; }
    QString ChooseSaveFile(const TVlxFileDialogRequest&, const QString&) override { return {}; }
    QString ChooseFolder(const QString&) override { return {}; }
  } rename(*Editor);
  Editor->SetView(&rename);
  EXPECT_EQ(Editor->EditLibraryItem(variable), mrOk);
  // The open frame is saved before it is loaded again; the other way round, unsaved typing in it
  // would be lost.
  EXPECT_EQ(frames, (QStringList{"save", "reload"}));
  EXPECT_EQ(Items().GetItemCaption(variable), QStringLiteral("Edition"));
  // The cache was told, and the open editor's reference shows the new caption.
  EXPECT_EQ(Helper().GetContentAsText(open).trimmed(), QStringLiteral("About Edition"));
  Helper().DestroyTemporaryEditor(open);
}

TEST_F(LibraryItemEditor, TheSnippetPreviewLogsWhatItCannotRead) {
  editing::TCustomZediVeruEdit* viewer = Helper().CreateTemporaryEditor();
  Editor->PrepareInsert(7, QString());
  // These bytes can't be read as a document. The preview answers false and logs the exception
  // instead of passing it on, and the viewer stays empty.
  Editor->SnippetData() = QByteArray("not a stored form");
  vlx::test::TRecordingDebugLogging::ExceptionTitles.clear();
  EXPECT_FALSE(Editor->LoadSnippetPreview(*viewer));
  EXPECT_EQ(vlx::test::TRecordingDebugLogging::ExceptionTitles, QStringList{"TwinLibraryItem.DoLoadSnippetPreview"});
  EXPECT_EQ(viewer->RVData().ItemCount(), 0);
  // A stored form loads.
  editing::TCustomZediVeruEdit* source = Helper().CreateTemporaryEditor();
  // Made by the editor itself, so the bytes are in the form that a snippet is stored in.
  source->RVData().AddNL(QStringLiteral("Reusable text"), 0, 0);
  rtl::TBytesStream out;
  Helper().GetContentAsStream(source, &out);
  Editor->SnippetData() = out.Bytes();
  // The same viewer is used again, so the failed load before must not have left it unusable.
  EXPECT_TRUE(Editor->LoadSnippetPreview(*viewer));
  EXPECT_EQ(Helper().GetContentAsText(viewer).trimmed(), QStringLiteral("Reusable text"));
  Helper().DestroyTemporaryEditor(source);
  Helper().DestroyTemporaryEditor(viewer);
}

}  // namespace
}  // namespace vlx::app

namespace vlx::app {
namespace {

TEST_F(LibraryItemEditor, ShowUrlOpensOnlyWebAddresses) {
  QStringList opened;
  // Takes the place of the system's browser, so the test opens nothing and only collects the
  // addresses.
  Editor->OpenUrl = [&](const QString& anUrl) { opened << anUrl; };
  const struct {
    const char* Url;
    bool Opened;
  } cases[] = {
      {"https://example.com/a.png", true},
      {" http://example.com ", true},
      {"ftp://example.com/a", false},
      {"file:///etc/passwd", false},
      {"javascript:alert(1)", false},
      {"", false},
      {"example.com", false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.Url);
    opened.clear();
    Editor->Url = QString::fromLatin1(c.Url);
    Editor->ShowUrl();
    EXPECT_EQ(opened.size(), c.Opened ? 1 : 0);
  }
}

}  // namespace
}  // namespace vlx::app

#include "app/commands/project_commands.h"

namespace vlx::app {
namespace {

// A project window with the library tree alone. Current serves both as the current node and as the
// whole selection, and a test sets it to choose where a command works.
class TLibraryTree : public IVlxProjectTrees {
 public:
  bool HasTree(TVlxProjectTree aTree) const override { return aTree == TVlxProjectTree::Library; }
  QString CurrentNodeId(TVlxProjectTree) const override { return Current; }
  QStringList SelectedNodeIds(TVlxProjectTree) const override { return {Current}; }
  bool SelectNode(TVlxProjectTree, const QString& anId) override {
    Current = anId;
    return true;
  }
  void SelectNodes(TVlxProjectTree, const QStringList&) override {}
  bool TreeHasFocus(TVlxProjectTree) const override { return false; }
  void FocusTree(TVlxProjectTree) override {}
  void EditCurrentCaption(TVlxProjectTree) override {}
  QString Current;
};

TEST_F(LibraryItemEditor, TheLibraryCommandsOpenTheDialogOnTheTreesCurrentNode) {
  TVlxProjectCommands commands(Session());
  TLibraryTree tree;
  commands.SetTrees(&tree);
  EXPECT_EQ(commands.AddLibraryItem(1), mrCancel);  // no dialog yet
  commands.SetLibraryItemDialog(Editor.get());
  Editor->PrepareInsert(8, QString());
  Editor->Name = QStringLiteral("Folder");
  ASSERT_TRUE(Editor->CloseQuery());
  // The current node is now the folder, which makes it the parent of whatever the command adds.
  tree.Current = Editor->LibraryItemId();
  // OK pressed with a variable's value: created under the current folder.
  View->PressOk = true;
  bool filled = false;
  // The host is asked to show the new item after OK; a non-empty id proves that the call came and
  // had an item to show.
  Editor->Host.ShowItem = [&](const QString& anId) { filled = !anId.isEmpty(); };
  Editor->Name = QString();
  // Fills in a variable and presses OK only once, so a name that needs correcting would end in
  // mrCancel.
  struct TFill : IVlxLibraryItemView {
    TVlxLibraryItemEditor& E;
    explicit TFill(TVlxLibraryItemEditor& e) : E(e) {}
    // A field, not a constant, so that the second insertion below can use a name that is still
    // free.
    QString NameToType = QStringLiteral("Version");
    int ShowModal() override {
      E.Name = NameToType;
      E.VariableValue = QStringLiteral("6.1");
      return E.CloseQuery() ? mrOk : mrCancel;
    }
    void Refresh() override {}
    void FocusName() override {}
    QString ChooseOpenFile(const TVlxFileDialogRequest&) override { return {}; }
    QString ChooseSaveFile(const TVlxFileDialogRequest&, const QString&) override { return {}; }
    QString ChooseFolder(const QString&) override { return {}; }
  } fill(*Editor);
  Editor->SetView(&fill);
  const QString folder = tree.Current;
  EXPECT_EQ(commands.AddLibraryItem(5), mrOk);
  EXPECT_TRUE(filled);
  EXPECT_EQ(Items().GetItemParent(Editor->LibraryItemId()), folder);
  EXPECT_EQ(Items().GetItemContentAsText(Editor->LibraryItemId()), QStringLiteral("6.1"));
  // "Item properties" on the current node.
  tree.Current = Editor->LibraryItemId();
  // The view types "Version" again, the item's own name, which is accepted when editing, so
  // caption and item stay as they were.
  commands.EditLibraryItem();
  EXPECT_EQ(Editor->WindowCaption(), QStringLiteral("Edit library item Version"));
  EXPECT_EQ(Items().GetItemCaption(tree.Current), QStringLiteral("Version"));

  // "Insert another variable...": the new item goes in at the topic editor's caret.
  EXPECT_FALSE(commands.RuleHolds(TVlxCommandRule::EditorExists));
  commands.InsertNewLibraryItem(5);  // no editor: nothing
  editing::TCustomZediVeruEdit* topicEditor = Helper().CreateTemporaryEditor();
  topicEditor->RVData().AddNL(QStringLiteral("Release"), 0, 0);
  topicEditor->Format();
  // Offset 8 is the place after the seven letters of "Release", so the new reference follows
  // directly and the text reads "ReleaseBuild".
  topicEditor->SetCaret(0, 8);
  // With this callback the command finds an editor, and the rule that was false above now holds.
  commands.TopicEditorControl = [&]() -> editing::TCustomZediVeru* { return topicEditor; };
  EXPECT_TRUE(commands.RuleHolds(TVlxCommandRule::EditorExists));
  fill.NameToType = QStringLiteral("Build");
  commands.InsertNewLibraryItem(5);
  const QString build = Editor->LibraryItemId();
  EXPECT_EQ(Items().GetItemCaption(build), QStringLiteral("Build"));
  EXPECT_EQ(Helper().GetContentAsText(topicEditor).trimmed(), QStringLiteral("ReleaseBuild"));
  // A folder has nothing that could stand in a text, so kind 8 raises instead of being ignored
  // like a missing editor.
  EXPECT_THROW(commands.InsertNewLibraryItem(8), rtl::Exception);
  Helper().DestroyTemporaryEditor(topicEditor);
}

}  // namespace
}  // namespace vlx::app

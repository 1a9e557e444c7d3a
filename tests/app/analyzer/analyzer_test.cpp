// The analyser window's model without widgets over a small project: the run and its pages, the
// reset, filters, place addresses, locating, keyword details, similar items, deletions, the merge
// command and window, and the spreadsheet export checked by python3.
#include "app/analyzer/analyzer_model.h"

#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <QUrl>
#include <iostream>

#include "app/analyzer/analyzer_workbook.h"
#include "app/analyzer/merge_model.h"
#include "app/dialogs/dialog_messages.h"
#include "app/vlx_ui.h"
#include "data/connection/service_access.h"
#include "import/spelling/dictionaries.h"
#include "services/options/settings.h"
#include "data/connection/data_connection.h"
#include "platform/process/process.h"
#include "platform/rtl/exception.h"
#include "tests/app/analyzer/analyzer_fixture.h"

namespace vlx::test {
namespace {

using app::TVlxAnalyzerFilter;
using app::TVlxAnalyzerModel;
using app::TVlxAnalyzerPage;
namespace cols = app::cols;

// Adds the UI state and the model under test to the small project. The model holds a plain pointer
// to the UI object, so it is created after it and destroyed before it, and both go before the base
// class closes the session.
class AnalyzerModelTest : public AnalyzerProjectTest {
 protected:
  void SetUp() override {
    AnalyzerProjectTest::SetUp();
    FUI = std::make_unique<app::TVlxUI>(Session());
    FModel = std::make_unique<TVlxAnalyzerModel>(Session(), FUI.get());
    // Drops what the set-up itself may have reported, so that tests can compare the whole message
    // list.
    TRecordingNotification::Messages.clear();
  }
  void TearDown() override {
    FModel.reset();
    FUI.reset();
    AnalyzerProjectTest::TearDown();
  }
  // The row of a page whose column holds the text; -1 when none.
  int RowOf(TVlxAnalyzerPage aPage, int aColumn, const QString& aText) const {
    // Returns the first match as an index into the unfiltered rows, the same numbering that
    // Locate, KeywordDetail and the delete and merge commands take. Where a test uses the index
    // directly, it relies on the row being there.
    const auto& rows = FModel->Table(aPage).Rows;
    for (std::size_t i = 0; i < rows.size(); ++i)
      if (rows[i][aColumn] == aText) return int(i);
    return -1;
  }
  QStringList Column(TVlxAnalyzerPage aPage, int aColumn, const QList<int>& aRows) const {
    QStringList texts;
    // Turns row numbers, such as those of VisibleRows, into the texts of one column, in the order
    // given.
    for (int row : aRows) texts << FModel->Table(aPage).Rows[std::size_t(row)][aColumn];
    return texts;
  }
  QList<int> AllRows(TVlxAnalyzerPage aPage) const { return FModel->VisibleRows(aPage); }
  std::unique_ptr<app::TVlxUI> FUI;
  std::unique_ptr<TVlxAnalyzerModel> FModel;
};

// Follows the model through its whole life: unknown values before a run, filled tables after it,
// and the unknown state again after Reset, including the filter and the caption of the command.
TEST_F(AnalyzerModelTest, ARunFillsEveryPageAndTheResetShowsUnknownAgain) {
  EXPECT_EQ(FModel->CommandCaption(), U("Analyze"));
  for (const auto& row : FModel->GeneralRows()) EXPECT_EQ(row.Value, U("<unknown>")) << row.Caption.toStdString();
  int progressAtZero = 0, progressMax = -1;
  // Position 0 must be reported once, at the start. The maximum is 3, the number of topics; the
  // root topic is not counted.
  FModel->OnProgress = [&](int aPosition, int aMax) {
    if (aPosition == 0) ++progressAtZero;
    progressMax = aMax;
  };
  ASSERT_TRUE(FModel->Run());
  EXPECT_EQ(FModel->CommandCaption(), U("Refresh"));
  EXPECT_EQ(progressAtZero, 1);
  EXPECT_EQ(progressMax, 3);

  QStringList general;
  for (const auto& row : FModel->GeneralRows()) general << row.Group + u'|' + row.Caption + u'|' + row.Value;
  // The title is checked apart because it comes from the session. The texts are "w", "Hello ",
  // "World", "Root", "x" and "Gone": 6 words and 1+6+5+4+1+4 = 21 characters, with the space
  // counted and link texts included. Pictures count 2 because "Gamma pic" is used nowhere and is
  // left out.
  EXPECT_EQ(
      general.mid(1),
      QStringList({U("Project|Number of topics|3"), U("Project|Number of paragraphs|3"), U("Project|Number of words|6"),
                   U("Project|Number of characters|21"), U("Project|Number of hyperlinks|3"),
                   U("Project|Number of anchors|1"), U("Project|Number of keywords|2"),
                   U("Library items|Number of barcodes|0"), U("Library items|Number of documents|0"),
                   U("Library items|Number of HTML codes|0"), U("Library items|Number of movies|0"),
                   U("Library items|Number of pictures|2"), U("Library items|Number of image maps|0"),
                   U("Library items|Number of variables|0"), U("Library items|Number of snippets|0")}));
  EXPECT_EQ(general[0], U("Project|Project title|") + Session().VlxProjects->GetProjectTitle());

  // Hyperlinks: the root's caption (not the broken marker), a topic that is gone is broken.
  const auto& links = FModel->Table(TVlxAnalyzerPage::Hyperlinks).Rows;
  ASSERT_EQ(links.size(), 3u);
  const QString rootCaption = Session().VlxTopics->GetTopicCaption(Session().VlxTopics->GetProjectTopic());
  const int world = RowOf(TVlxAnalyzerPage::Hyperlinks, cols::lnkCaption, U("World"));
  const int root = RowOf(TVlxAnalyzerPage::Hyperlinks, cols::lnkCaption, U("Root"));
  const int gone = RowOf(TVlxAnalyzerPage::Hyperlinks, cols::lnkCaption, U("Gone"));
  ASSERT_GE(world, 0);
  // The cells are kind, caption, target, extra, topic caption and topic id. The selection columns
  // behind them are cut off here, as they are tested through Locate.
  EXPECT_EQ(links[world].mid(0, 6), QStringList({U("Topic"), U("World"), U("Two"), U(""), U("One"), One}));
  EXPECT_EQ(links[root][cols::lnkAction], rootCaption);
  EXPECT_EQ(links[gone][cols::lnkAction], U("<Broken>"));
  // The marker text counts as broken only in the column that names the target; a link whose own
  // caption happens to read "<Broken>" is not a broken link.
  EXPECT_TRUE(TVlxAnalyzerModel::IsBrokenCell(TVlxAnalyzerPage::Hyperlinks, cols::lnkAction, U("<Broken>")));
  EXPECT_FALSE(TVlxAnalyzerModel::IsBrokenCell(TVlxAnalyzerPage::Hyperlinks, cols::lnkCaption, U("<Broken>")));

  const auto& anchors = FModel->Table(TVlxAnalyzerPage::Anchors).Rows;
  ASSERT_EQ(anchors.size(), 1u);
  // Name, topic caption, topic id and position. The anchor was set on the first item of "One",
  // hence position 0.
  EXPECT_EQ(anchors[0], QStringList({U("start"), U("One"), One, U("0")}));

  // Library items: a row per use, one row for the unused picture.
  const auto& items = FModel->Table(TVlxAnalyzerPage::LibraryItems).Rows;
  const int alpha = RowOf(TVlxAnalyzerPage::LibraryItems, cols::libId, Alpha);
  const int gamma = RowOf(TVlxAnalyzerPage::LibraryItems, cols::libId, Gamma);
  ASSERT_GE(alpha, 0);
  // The place cell is compared with itself to keep the row in one expectation; its beginning is
  // checked on the next line.
  EXPECT_EQ(items[alpha].mid(0, 6), QStringList({Alpha, U("Picture"), U("Alpha pic"), U("Included"),
                                                 items[alpha][cols::libPlace], U("Topic: One")}));
  EXPECT_TRUE(items[alpha][cols::libPlace].startsWith(U("topic://") + One + u'#'));
  // An unused item has no place, so all five cells from the place column onwards are empty.
  EXPECT_EQ(items[gamma].mid(4), QStringList({U(""), U(""), U(""), U(""), U("")}));

  // Keywords sorted by caption, each with its number of topics.
  const auto& keywords = FModel->Table(TVlxAnalyzerPage::Keywords).Rows;
  ASSERT_EQ(keywords.size(), 2u);
  // "alpha" was created second but comes first. It has no topics, while "beta" belongs to both
  // "One" and "Two".
  EXPECT_EQ(keywords[0], QStringList({AlphaKeyword, U("alpha"), U("0")}));
  EXPECT_EQ(keywords[1], QStringList({BetaKeyword, U("beta"), U("2")}));

  // The root topic at depth 0, then the three topics below it at depth 1.
  ASSERT_EQ(FModel->Chart().size(), 4u);
  EXPECT_EQ(FModel->Chart()[0].Depth, 0);
  EXPECT_TRUE(FModel->Chart()[0].HasChildren);
  EXPECT_EQ(app::AnalyzerChartPicture(FModel->Chart()[0], false), 42);
  EXPECT_EQ(FModel->Chart()[1].Depth, 1);

  // A filter is set first, so that Reset has something to clear besides the rows.
  FModel->SetFilter(TVlxAnalyzerPage::Hyperlinks, TVlxAnalyzerFilter::BrokenOnly);
  FModel->Reset();
  EXPECT_EQ(FModel->CommandCaption(), U("Analyze"));
  for (const auto& row : FModel->GeneralRows()) EXPECT_EQ(row.Value, U("<unknown>"));
  EXPECT_TRUE(FModel->Table(TVlxAnalyzerPage::Hyperlinks).Rows.empty());
  EXPECT_EQ(FModel->Table(TVlxAnalyzerPage::Hyperlinks).Filter, TVlxAnalyzerFilter::None);
  EXPECT_TRUE(FModel->Chart().empty());
}

TEST_F(AnalyzerModelTest, AFailedRunSaysSoAndKeepsThePreviousResults) {
  ASSERT_TRUE(FModel->Run());
  const std::size_t rows = FModel->Table(TVlxAnalyzerPage::Hyperlinks).Rows.size();
  // Without the editor helper the run raises.
  editing::TVlxEditor* editor = editing::EditingPartOf(Session()).VlxEditor;
  // Both parts are taken away to make the run fail, and both are put back straight after it,
  // before any check, so that the tear-down finds a complete session.
  generation::GenerationPartOf(Session()).VlxTemplates = nullptr;
  editing::EditingPartOf(Session()).VlxEditor = nullptr;
  TRecordingNotification::Messages.clear();
  EXPECT_FALSE(FModel->Run());
  editing::EditingPartOf(Session()).VlxEditor = editor;
  generation::GenerationPartOf(Session()).VlxTemplates = FCatalogue.get();
  // The error is reported once and does not reach the caller as an exception.
  EXPECT_EQ(TRecordingNotification::Messages, QStringList({U("An error occurred while analyzing this project")}));
  EXPECT_EQ(FModel->Table(TVlxAnalyzerPage::Hyperlinks).Rows.size(), rows);
  // The results of the first run are still shown, so the command still offers to refresh them.
  EXPECT_EQ(FModel->CommandCaption(), U("Refresh"));
}

TEST_F(AnalyzerModelTest, FiltersLetThroughTheirRows) {
  // A system variable, never listed as unused.
  const QString variable = Session().VlxLibraryItems->CreateItem();
  // Nothing in the project uses this item, so it would appear in the unused case below if system
  // variables were not left out.
  Session().VlxLibraryItems->SetItemKind(variable, 4);
  ASSERT_TRUE(FModel->Run());
  struct TCase {
    TVlxAnalyzerPage Page;
    TVlxAnalyzerFilter Filter;
    int Column;
    QStringList Expected;
  };
  const TCase cases[] = {
      {TVlxAnalyzerPage::Hyperlinks, TVlxAnalyzerFilter::BrokenOnly, cols::lnkCaption, {U("Gone")}},
      {TVlxAnalyzerPage::LibraryItems, TVlxAnalyzerFilter::UnusedOnly, cols::libCaption, {U("Gamma pic")}},
      {TVlxAnalyzerPage::LibraryItems, TVlxAnalyzerFilter::BrokenOnly, cols::libCaption, {}},
      {TVlxAnalyzerPage::Keywords, TVlxAnalyzerFilter::UnusedOnly, cols::kwCaption, {U("alpha")}},
  };
  // Each filter is set, read and taken off again, which also shows that filtering hides rows
  // without removing them: with no filter the visible rows are as many as the table's.
  for (const TCase& c : cases) {
    FModel->SetFilter(c.Page, c.Filter);
    EXPECT_EQ(Column(c.Page, c.Column, FModel->VisibleRows(c.Page)), c.Expected) << int(c.Page);
    FModel->SetFilter(c.Page, TVlxAnalyzerFilter::None);
    EXPECT_EQ(FModel->VisibleRows(c.Page).size(), qsizetype(FModel->Table(c.Page).Rows.size()));
  }
}

TEST_F(AnalyzerModelTest, LibraryRowsAreInCaptionOrderWhateverTheCaseThenInPlaceOrder) {
  // Two items that are gone share the caption "<Broken>": their uses in "Four" interleave by place.
  const QString gone1 = U("GONE1"), gone2 = U("GONE2");
  const QString four = Topic(U("Four"), [&](editing::TCustomZediVeruEdit& e) {
    e.RVData().AddNL(U("w"), 0, 0);
    // The order gone2, gone1, gone2 separates the two possible sortings: by caption and then id,
    // the uses of gone2 would stand together; by caption and then place, gone1 stays between them.
    for (const QString& id : {gone2, gone1, gone2}) AddPicture(e, id);
  });
  const QString five = Topic(U("Five"), [&](editing::TCustomZediVeruEdit& e) {
    e.RVData().AddNL(U("w"), 0, 0);
    AddPicture(e, gone1);
    AddPicture(e, Alpha);
  });
  // "beta pic" comes between "Alpha pic" and "Gamma pic" whatever its case.
  Session().VlxLibraryItems->SetItemCaption(Beta, U("beta pic"));
  ASSERT_TRUE(FModel->Run());
  const auto& rows = FModel->Table(TVlxAnalyzerPage::LibraryItems).Rows;
  QStringList pictures, broken;
  for (const QStringList& row : rows) {
    const QString use = row[cols::libId] + u'@' + row[cols::libPlace].section(u'#', 0, 0).mid(8);
    if (row[cols::libKind] == u"Picture") pictures << row[cols::libCaption] + u'@' + use.section(u'@', 1);
    if (row[cols::libCaption] == u"<Broken>") broken << use;
  }
  const QStringList inFour = {gone2 + u'@' + four, gone1 + u'@' + four, gone2 + u'@' + four};
  ASSERT_EQ(broken.size(), 4);
  // The broken rows are three from "Four" and one from "Five". Topic ids are generated, so the row
  // from "Five" may come before or after the others; the search for the first row of "Four" allows
  // for both.
  EXPECT_EQ(broken.mid(broken.indexOf(inFour[0]), 3), inFour);
  EXPECT_TRUE(broken.contains(gone1 + u'@' + five));
  // By caption, then place: Alpha's uses in "One" and "Five" in the order of their topic ids.
  const QStringList alpha = One < five ? QStringList{U("Alpha pic@") + One, U("Alpha pic@") + five}
                                       : QStringList{U("Alpha pic@") + five, U("Alpha pic@") + One};
  const QStringList others = {U("beta pic@") + Two, U("Gamma pic@")};
  EXPECT_EQ(pictures, alpha + others);
  // Checks the same rule for all neighbouring rows: captions never go down when case is ignored,
  // and where they are equal the place texts don't go down either.
  for (std::size_t i = 1; i < rows.size(); ++i) {
    const int caption = rows[i - 1][cols::libCaption].compare(rows[i][cols::libCaption], Qt::CaseInsensitive);
    EXPECT_TRUE(caption < 0 || (caption == 0 && rows[i - 1][cols::libPlace] <= rows[i][cols::libPlace])) << i;
  }
}

TEST_F(AnalyzerModelTest, MisspelledWordsOutsideLinksAreRowsThatSelectTheirPlace) {
  // A tiny dictionary of the test's own decides which words are known, independent of those
  // installed. Its one word is "hello", and the 1 at the head of the word list is the word count
  // of the Hunspell format.
  const QString folder = FDir.filePath(U("dictionaries/"));
  QDir().mkpath(folder);
  data::TryService<services::IVlxCliOptionsSettings>()->SetDictionariesUserPath(folder);
  Write(U("dictionaries/en.info"), "[dictionary]\nlocale=1033\nname=en\n");
  Write(U("dictionaries/en.aff"), "SET UTF-8\n");
  Write(U("dictionaries/en.dic"), "1\nhello\n");
  import::TVlxDictionaries dictionaries(Session());
  dictionaries.ReloadDictionaries();
  import::ImportPartOf(Session()).VlxDictionaries = &dictionaries;
  // The number is the locale given in the info file above; the two have to agree for the
  // dictionary to be found.
  ASSERT_TRUE(dictionaries.EnableDictionary(1033, true));
  // The result is kept and asserted only after the session's pointer has been cleared. A failed
  // assertion returns at once and would leave the session pointing at the local dictionaries.
  const bool done = FModel->Run();
  import::ImportPartOf(Session()).VlxDictionaries = nullptr;
  ASSERT_TRUE(done);
  // Topics in table-of-contents order; the words of links are not checked.
  const auto& rows = FModel->Table(TVlxAnalyzerPage::Spelling).Rows;
  // "Hello" is accepted in spite of its capital. "World", "Root" and "Gone" are unknown to the
  // dictionary but are link texts, so only "w" and "x" remain.
  ASSERT_EQ(rows.size(), 2u);
  // Word, topic caption, topic id, start and length: "w" begins at 0 and is one character long.
  EXPECT_EQ(rows[0], QStringList({U("w"), U("Two"), Two, U("0"), U("1")}));
  EXPECT_EQ(rows[1], QStringList({U("x"), U("Three"), Three, U("0"), U("1")}));
  ASSERT_TRUE(FModel->Locate(TVlxAnalyzerPage::Spelling, 1));
  EXPECT_EQ(FUI->GetCurrentTopic(), Three);
  EXPECT_EQ(FUI->PendingRequest().SelectionStart, 0);
  EXPECT_EQ(FUI->PendingRequest().SelectionLength, 1);
}

// An address is a scheme, an id and up to three numbers after "#", separated by "|".
TEST(AnalyzerPlace, AddressesAreParsedWithMissingNumbersAsMinusOne) {
  struct TCase {
    const char* Address;
    const char* Scheme;
    const char* Id;
    int Pos, Start, Length;
  };
  // The id ends at the first "/", "?" or "#". Each number stands for itself: in "#x|3|" the first
  // is no number and the third is empty, so both become -1, while the 3 in the middle is still
  // read.
  const TCase cases[] = {
      {"topic://AbC123#12|12|1", "topic", "AbC123", 12, 12, 1},
      {"build://B7", "build", "B7", -1, -1, -1},
      {"topic://T1#5", "topic", "T1", 5, -1, -1},
      {"topic://T1#x|3|", "topic", "T1", -1, 3, -1},
      {"topic://T1/x#1|2|3", "topic", "T1", 1, 2, 3},
      {"topic://T1?q#4", "topic", "T1", 4, -1, -1},
      {"build://", "build", "", -1, -1, -1},
      {"", "", "", -1, -1, -1},
  };
  for (const TCase& c : cases) {
    const app::TVlxAnalyzerPlace place = app::ParseAnalyzerPlace(U(c.Address));
    EXPECT_EQ(place.Scheme, U(c.Scheme)) << c.Address;
    EXPECT_EQ(place.Id, U(c.Id)) << c.Address;
    EXPECT_EQ(place.LinearPos, c.Pos) << c.Address;
    EXPECT_EQ(place.SelStart, c.Start) << c.Address;
    EXPECT_EQ(place.SelLength, c.Length) << c.Address;
  }
}

// Compares the parser with a reference built on QUrl, so that odd addresses need no expected
// values written by hand.
TEST(AnalyzerPlace, TheReportersAddressesAreReadAsAUrlReadsThem) {
  // The same reading through QUrl for every address.
  const auto throughUrl = [](const QString& anAddress) {
    app::TVlxAnalyzerPlace place;
    const QUrl url(anAddress, QUrl::TolerantMode);
    // An address that QUrl rejects gives an empty place: no scheme, no id, and -1 for the numbers.
    if (!url.isValid()) return place;
    place.Scheme = url.scheme();
    const qsizetype start = anAddress.indexOf(U("://"));
    // The id is cut from the address itself and not taken from the URL's host, because QUrl turns
    // hosts into lower case and the ids contain capitals. Without "://", as in "build:T1", the id
    // stays empty.
    if (start >= 0) place.Id = anAddress.mid(start + 3).section(QRegularExpression(U("[/?#]")), 0, 0);
    // The fragment is decoded before it is split, so "1%7C2" becomes "1|2" and gives position 1
    // and start 2.
    const QStringList parts = url.fragment(QUrl::FullyDecoded).split(u'|');
    const auto number = [&](qsizetype anIndex) {
      bool ok = false;
      // A part that is missing, not a number or too large for an int leaves ok false and yields
      // -1; 99999999999 is such a value. A written "-1" is parsed and gives the same result.
      const int value = anIndex < parts.size() ? parts[anIndex].toInt(&ok) : 0;
      return ok ? value : -1;
    };
    if (url.hasFragment()) {
      place.LinearPos = number(0);
      place.SelStart = number(1);
      place.SelLength = number(2);
    }
    return place;
  };
  const QString id32 = U("6989F37DE19A4C0AB9ED4663A5A5B75F");
  // The list covers capitals in the scheme, an empty id, an empty fragment, a fourth number that
  // is ignored, and single slashes. The ids of 63 and 64 letters lie on either side of the longest
  // label a host name may have.
  const QStringList addresses = {U("topic://") + id32 + U("#1520|1520|1"),
                                 U("build://") + id32,
                                 U("topic://0#1|2|3"),
                                 U("topic://T1#"),
                                 U("topic://T1#--|5"),
                                 U("topic://T1#99999999999|1|2"),
                                 U("topic://T1#1|2|3|4"),
                                 U("topic://T1#-1|-1|-1"),
                                 U("topic://t1#|7"),
                                 U("TOPIC://T1#1"),
                                 U("topic://T-1#1"),
                                 U("topic://T1#1%7C2"),
                                 U("topic://#1"),
                                 U("topic://") + QString(63, u'a') + U("#1"),
                                 U("topic://") + QString(64, u'a') + U("#1"),
                                 U("topic:/T1#1"),
                                 U("build:T1"),
                                 U("link://T1#1")};
  for (const QString& address : addresses) {
    const app::TVlxAnalyzerPlace place = app::ParseAnalyzerPlace(address), expected = throughUrl(address);
    EXPECT_EQ(place.Scheme, expected.Scheme) << address.toStdString();
    EXPECT_EQ(place.Id, expected.Id) << address.toStdString();
    EXPECT_EQ(place.LinearPos, expected.LinearPos) << address.toStdString();
    EXPECT_EQ(place.SelStart, expected.SelStart) << address.toStdString();
    EXPECT_EQ(place.SelLength, expected.SelLength) << address.toStdString();
  }
}

// Locate opens the topic and leaves a request for the editor in the UI object; the test reads that
// request, since no editor window exists here.
TEST_F(AnalyzerModelTest, LocatingSelectsPlacesCursorsOrDoesNothing) {
  ASSERT_TRUE(FModel->Run());
  const int world = RowOf(TVlxAnalyzerPage::Hyperlinks, cols::lnkCaption, U("World"));
  ASSERT_TRUE(FModel->Locate(TVlxAnalyzerPage::Hyperlinks, world));
  EXPECT_EQ(FUI->GetCurrentTopic(), One);
  EXPECT_EQ(FUI->PendingRequest().SelectionStart,
            FModel->Table(TVlxAnalyzerPage::Hyperlinks).Rows[world][cols::lnkSelStart].toInt());
  // The five letters of "World": the whole link text is selected.
  EXPECT_EQ(FUI->PendingRequest().SelectionLength, 5);

  ASSERT_TRUE(FModel->Locate(TVlxAnalyzerPage::Anchors, 0));
  // An anchor has a position but no extent, so the request carries a cursor place.
  EXPECT_EQ(FUI->PendingRequest().LinearPos, 0);

  const int beta = RowOf(TVlxAnalyzerPage::LibraryItems, cols::libId, Beta);
  ASSERT_TRUE(FModel->Locate(TVlxAnalyzerPage::LibraryItems, beta));
  EXPECT_EQ(FUI->GetCurrentTopic(), Two);
  // The "w" in front takes position 0, so the picture starts at 1 and counts as one character.
  EXPECT_EQ(FUI->PendingRequest().SelectionStart, 1);
  EXPECT_EQ(FUI->PendingRequest().SelectionLength, 1);
  // No place, or out of range: nothing.
  const int gamma = RowOf(TVlxAnalyzerPage::LibraryItems, cols::libId, Gamma);
  EXPECT_FALSE(FModel->Locate(TVlxAnalyzerPage::LibraryItems, gamma));
  EXPECT_FALSE(FModel->Locate(TVlxAnalyzerPage::Anchors, 7));
  // The two refused calls must not have moved the user away from the topic opened last.
  EXPECT_EQ(FUI->GetCurrentTopic(), Two);

  // Row 1 is "beta", since the rows are sorted by caption.
  ASSERT_TRUE(FModel->LocateKeyword(1));
  EXPECT_EQ(FUI->GetCurrentKeyword(), BetaKeyword);
}

TEST_F(AnalyzerModelTest, KeywordDetailsAreSortedTopicsAndWrongRequestsAreLogged) {
  ASSERT_TRUE(FModel->Run());
  // "Two" was linked to the keyword before "One", so the order below comes from sorting the
  // captions.
  const std::vector<QStringList> detail = FModel->KeywordDetail(1);
  ASSERT_EQ(detail.size(), 2u);
  EXPECT_EQ(detail[0], QStringList({One, U("One")}));
  EXPECT_EQ(detail[1], QStringList({Two, U("Two")}));
  // Asked again (a second expansion), the same.
  EXPECT_EQ(FModel->KeywordDetail(1), detail);
  TRecordingDebugLogging::DebugLines.clear();
  // The table has two rows, so row 5 does not exist: the answer is empty, and the bad request goes
  // to the debug log without a message to the user.
  EXPECT_TRUE(FModel->KeywordDetail(5).empty());
  EXPECT_EQ(TRecordingDebugLogging::DebugLines,
            QStringList({U("Invalid message parameters in TwinAnalyzer.CMsg_Analyzer_SecondLevelGridRequired")}));
  FModel->Reset();
  TRecordingDebugLogging::DebugLines.clear();
  // Row 0 existed until the Reset. An emptied table treats it like any other row out of range.
  EXPECT_TRUE(FModel->KeywordDetail(0).empty());
  EXPECT_EQ(TRecordingDebugLogging::DebugLines.size(), 1);
}

TEST_F(AnalyzerModelTest, SimilarItemsBySameContentAndTheSaveQuestion) {
  ASSERT_TRUE(FModel->Run());
  const int alpha = RowOf(TVlxAnalyzerPage::LibraryItems, cols::libId, Alpha);
  const int gamma = RowOf(TVlxAnalyzerPage::LibraryItems, cols::libId, Gamma);
  QStringList asked;
  // Answers Yes to whatever is shown and records the text, so questions and plain messages end up
  // in one list in the order they appeared. The handler refers to a local variable; TearDown
  // removes it.
  TRecordingNotification::Answer = [&](const QString& aText) {
    asked << aText;
    return app::mrYes;
  };
  // Changing a caption makes the project unsaved, which is what brings up the save question.
  Session().VlxTopics->SetTopicCaption(Three, U("Three!"));
  ASSERT_TRUE(Session().VlxProjects->GetProjectModified());
  const QList<int> rows = FModel->SelectSimilar(alpha);
  QStringList similar = Column(TVlxAnalyzerPage::LibraryItems, cols::libCaption, rows);
  // Sorted because the order of the returned rows is not part of this check.
  similar.sort();
  EXPECT_EQ(similar, QStringList({U("Alpha pic"), U("Beta pic")}));
  // The question comes before the search and the count after it. The count includes the item that
  // was asked about: two pictures with equal bytes make 2.
  EXPECT_EQ(asked, QStringList({U("The project needs to be saved first. Save the project now ?"),
                                U("2 similar items have been found and selected.")}));
  EXPECT_FALSE(Session().VlxProjects->GetProjectModified()) << "Yes saved";

  asked.clear();
  // The project is saved by now, so no question appears; an item without a twin still finds
  // itself.
  EXPECT_EQ(FModel->SelectSimilar(gamma), QList<int>({gamma}));
  EXPECT_EQ(asked, QStringList({U("1 similar items have been found and selected.")}));
  asked.clear();
  // With nothing selected the call ends with its message and finds no rows.
  EXPECT_TRUE(FModel->SelectSimilar(-1).isEmpty());
  EXPECT_EQ(asked, QStringList({U("No item selected. Select at least one item.")}));
}

TEST_F(AnalyzerModelTest, OnlyYesDeletesAndRefusalsAreCounted) {
  ASSERT_TRUE(FModel->Run());
  const int gamma = RowOf(TVlxAnalyzerPage::LibraryItems, cols::libId, Gamma);
  // Escape closes the question with no answer of its own: nothing is deleted.
  for (int answer : {-1, app::mrCancel, app::mrNo}) {
    TRecordingNotification::Answer = [answer](const QString&) { return answer; };
    // The return value is the number of items that could not be deleted, so it is 0 both when the
    // user declines and when all goes well. The library and the keywords have to be read to tell
    // the two apart.
    EXPECT_EQ(FModel->DeleteLibraryItems({gamma}), 0);
    EXPECT_EQ(Session().VlxLibraryItems->GetItemKind(Gamma), 1) << answer;
    EXPECT_EQ(FModel->DeleteKeywords({0}), 0);
    EXPECT_EQ(Session().VlxKeywords->GetKeywordCaption(AlphaKeyword), U("alpha")) << answer;
  }
  TRecordingNotification::Answer = [](const QString&) { return app::mrYes; };
  TRecordingNotification::Messages.clear();
  EXPECT_EQ(FModel->DeleteLibraryItems({gamma}), 0);
  // A kind of -1 means that the item no longer exists.
  EXPECT_EQ(Session().VlxLibraryItems->GetItemKind(Gamma), -1);
  EXPECT_EQ(FModel->DeleteKeywords({0, 1}), 0);
  EXPECT_TRUE(Session().VlxKeywords->GetKeywordList(false).empty());
  // The rows stay until the next run; deleting the same again is refused and counted.
  TRecordingNotification::Messages.clear();
  // Gamma's row is still in the table but its item is gone, so the deletion fails and is counted
  // as 1.
  EXPECT_EQ(FModel->DeleteLibraryItems({gamma}), 1);
  EXPECT_EQ(TRecordingNotification::Messages.last(),
            U("1 library items couldn't be deleted. Some items such as the system variables are read-only."));
}

TEST_F(AnalyzerModelTest, TheMergeCommandChecksThenTheWindowMergesIntoTheChosenItem) {
  const QString variable = Session().VlxLibraryItems->CreateItem();
  Session().VlxLibraryItems->SetItemKind(variable, 4);
  const QString other = Session().VlxLibraryItems->CreateItem();
  Session().VlxLibraryItems->SetItemKind(other, 4);
  Session().VlxProjects->SaveProject();
  ASSERT_TRUE(FModel->Run());
  const int alpha = RowOf(TVlxAnalyzerPage::LibraryItems, cols::libId, Alpha);
  const int beta = RowOf(TVlxAnalyzerPage::LibraryItems, cols::libId, Beta);
  const int var1 = RowOf(TVlxAnalyzerPage::LibraryItems, cols::libId, variable);
  const int var2 = RowOf(TVlxAnalyzerPage::LibraryItems, cols::libId, other);
  struct TCase {
    QList<int> Rows;
    const char* Message;
  };
  // The second case contains a system variable and still gets the message about kinds, which fixes
  // the order of the checks: number of items, same kind, then system variables.
  const TCase cases[] = {
      {{alpha}, "Not enough items selected. Select at least two items."},
      {{alpha, var1}, "Only items of the same kind can be merged. Please select items of the same kind only."},
      {{var1, var2}, "System variables can't be merged. Please select other library items to merge."},
  };
  for (const TCase& c : cases) {
    TRecordingNotification::Messages.clear();
    EXPECT_TRUE(FModel->MergeCandidates(c.Rows).isEmpty());
    EXPECT_EQ(TRecordingNotification::Messages, QStringList({U(c.Message)}));
  }
  const QStringList ids = FModel->MergeCandidates({beta, alpha});
  // The candidates keep the order of the rows passed in, Beta first; it is the merge window that
  // sorts them.
  EXPECT_EQ(ids, QStringList({Beta, Alpha}));

  app::TVlxLibItemMergeModel merge(Session(), ids);
  ASSERT_EQ(merge.Items().size(), 2u);
  EXPECT_EQ(merge.Items()[0].Caption, U("Alpha pic")) << "by caption";
  EXPECT_EQ(merge.Items()[0].Kind, 1);
  // Cancelling needs no choice, whereas confirming with index -1 gives a message and keeps the
  // window open.
  EXPECT_TRUE(merge.CloseQuery(false, -1)) << "Cancel closes";
  TRecordingNotification::Messages.clear();
  EXPECT_FALSE(merge.CloseQuery(true, -1));
  EXPECT_EQ(TRecordingNotification::Messages,
            QStringList({U("No item has been selected. Select an item to merge to.")}));

  QStringList steps;
  // The hooks stand in for the main window. Each writes down its name, so the order of the whole
  // merge can be compared: the open topic is saved first and reloaded last.
  merge.SaveFrame = [&] { steps << U("save frame"); };
  merge.OnRunning = [&](bool isStarting) {
    steps << (isStarting ? U("wait") : U("done"));
    // Both notices have to come while updates of the data controls are not held back, that is
    // before the hold begins and after it has ended.
    EXPECT_EQ(Session().modDataConnection->DataControlsUpdateCount(), 0);
  };
  merge.UpdateFrame = [&] { steps << U("update frame"); };
  TRecordingNotification::Messages.clear();
  ASSERT_TRUE(merge.CloseQuery(true, 1));
  // Index 1 refers to the window's own sorted list, Alpha then Beta, and not to the order of the
  // candidates.
  EXPECT_EQ(merge.SelectedItem(), Beta);
  EXPECT_EQ(steps, QStringList({U("save frame"), U("wait"), U("done"), U("update frame")}));
  EXPECT_EQ(TRecordingNotification::Messages, QStringList({U("Items have been merged throughout the project.")}));
  EXPECT_EQ(Session().VlxLibraryItems->GetItemKind(Alpha), -1);
  // "One" showed Alpha and now names Beta, "Two" named Beta already, so the id appears twice;
  // Alpha itself is deleted.
  EXPECT_EQ(ReferencedItems(), QStringList({Beta, Beta}));
}

// A workbook's sheet names and its cells, one line per row with cells joined by "|", read with
// python3's zipfile and XML reader.
QString ReadWorkbook(const QString& aFileName) {
  // Finds each sheet's file through the workbook's relationships, then prints its rows. A cell of
  // type "s" holds an index into the shared strings, "inlineStr" holds its own text, anything else
  // a plain value. Column letters are read as a base-26 number: "AB" is 1*26+2 = 28. Columns
  // missing before the last one are printed empty, so a row with only cell B1 gives "|text". A row
  // without cells gives a blank line, which the callers skip.
  static const char* const script = R"(
import sys, zipfile, re
import xml.etree.ElementTree as ET
ns = {'m': 'http://schemas.openxmlformats.org/spreadsheetml/2006/main',
      'r': 'http://schemas.openxmlformats.org/officeDocument/2006/relationships'}
z = zipfile.ZipFile(sys.argv[1])
shared = []
if 'xl/sharedStrings.xml' in z.namelist():
    for si in ET.fromstring(z.read('xl/sharedStrings.xml')).findall('m:si', ns):
        shared.append(''.join(t.text or '' for t in si.iter('{%s}t' % ns['m'])))
rels = {r.get('Id'): r.get('Target') for r in ET.fromstring(z.read('xl/_rels/workbook.xml.rels'))}
for sheet in ET.fromstring(z.read('xl/workbook.xml')).find('m:sheets', ns):
    print('[' + sheet.get('name') + ']')
    data = ET.fromstring(z.read('xl/' + rels[sheet.get('{%s}id' % ns['r'])]))
    for row in data.iter('{%s}row' % ns['m']):
        cells = {}
        for c in row.findall('m:c', ns):
            col = 0
            for ch in re.match('[A-Z]+', c.get('r')).group(0):
                col = col * 26 + ord(ch) - 64
            if c.get('t') == 's':
                cells[col] = shared[int(c.find('m:v', ns).text)]
            elif c.get('t') == 'inlineStr':
                cells[col] = ''.join(t.text or '' for t in c.iter('{%s}t' % ns['m']))
            else:
                v = c.find('m:v', ns)
                cells[col] = v.text if v is not None else ''
        print('|'.join(cells.get(i, '') for i in range(1, max(cells) + 1)) if cells else '')
)";
  process::TProcessRequest request;
  request.Program = U("python3");
  // Python puts the arguments after the script text into sys.argv from index 1, so the file name
  // is argv[1].
  request.Arguments = {U("-c"), U(script), aFileName};
  request.TimeLimitMs = 60000;
  const process::TProcessResult result = process::RunProcess(request);
  // Not a fatal assertion, since those can be used only in functions that return nothing.
  EXPECT_TRUE(result.Succeeded) << result.Output.toStdString();
  return QString::fromUtf8(result.Output);
}

TEST_F(AnalyzerModelTest, ExportAllWritesSixSheetsWithEveryRowExpanded) {
  ASSERT_TRUE(FModel->Run());
  const QString file = FDir.filePath(U("report.xlsx"));
  TRecordingNotification::Messages.clear();
  ASSERT_TRUE(FModel->ExportAll(file));
  EXPECT_EQ(TRecordingNotification::Messages, QStringList({U("Report has been successfully saved.")}));
  const QStringList lines = ReadWorkbook(file).split(u'\n', Qt::SkipEmptyParts);
  QStringList sheets;
  for (const QString& line : lines)
    if (line.startsWith(u'[')) sheets << line;
  // The chart page has no grid and therefore no sheet.
  EXPECT_EQ(sheets, QStringList({U("[General information]"), U("[Hyperlinks]"), U("[Anchors]"), U("[Library items]"),
                                 U("[Keywords]"), U("[Spelling]")}));
  EXPECT_TRUE(lines.contains(U("Number of topics|3")));
  EXPECT_TRUE(lines.contains(U("Kind|Caption|Action|Extra|Topic")));
  // Ids and positions are left out of the report. The two bars in a row are the empty "Extra"
  // cell.
  EXPECT_TRUE(lines.contains(U("Topic|World|Two||One")));
  EXPECT_TRUE(lines.contains(U("start|One")));
  EXPECT_TRUE(lines.contains(U("Picture|Alpha pic|Included|Topic: One")));
  // Keywords with their topics below them.
  const qsizetype beta = lines.indexOf(U("beta"));
  ASSERT_GE(beta, 0);
  EXPECT_EQ(lines.mid(beta + 1, 2), QStringList({U("|One"), U("|Two")}));
  // Hidden files are included in the search, so a scratch file left beside the report would be
  // noticed under either form of name.
  EXPECT_EQ(QDir(FDir.path()).entryList({U("*.tmp")}, QDir::Hidden | QDir::Files), QStringList());
  // openpyxl (Debian's python3-openpyxl) lists the same sheets.
  process::TProcessRequest openpyxl;
  openpyxl.Program = U("/usr/bin/python3");
  openpyxl.Arguments = {U("-c"), U("import sys, openpyxl; print('|'.join(openpyxl.load_workbook(sys.argv[1]).sheetnames))"),
                        file};
  // Error output is kept apart, so that a warning from Python can't get into the text compared
  // below.
  openpyxl.MergeChannels = false;
  const process::TProcessResult listed = process::RunProcess(openpyxl);
  // This second reader is optional: where it is missing the test prints a note and carries on,
  // because the sheets were already checked above.
  if (listed.Succeeded)
    EXPECT_EQ(QString::fromUtf8(listed.Output).trimmed(),
              U("General information|Hyperlinks|Anchors|Library items|Keywords|Spelling"));
  else
    std::cerr << "python3-openpyxl is not installed: the sheets were not listed with it\n";

  // One page; a page without grid and a folder that does not exist fail with the error text.
  const QString page = FDir.filePath(U("anchors.xlsx"));
  ASSERT_TRUE(FModel->ExportPage(TVlxAnalyzerPage::Anchors, page));
  // The header row is written even for a single page, followed by the one anchor.
  EXPECT_EQ(ReadWorkbook(page).split(u'\n', Qt::SkipEmptyParts),
            QStringList({U("[Anchors]"), U("Name|Topic"), U("start|One")}));
  TRecordingNotification::Messages.clear();
  EXPECT_FALSE(FModel->ExportPage(TVlxAnalyzerPage::Charts, page));
  EXPECT_EQ(
      TRecordingNotification::Messages,
      QStringList({U("An error occurred while saving the report: \"Internal Error: Unknown grid type specified\".")}));
  TRecordingNotification::Messages.clear();
  EXPECT_FALSE(FModel->ExportAll(FDir.filePath(U("missing/report.xlsx"))));
  ASSERT_EQ(TRecordingNotification::Messages.size(), 1);
  // Only the beginning is compared, as the rest is the text of the underlying error.
  EXPECT_TRUE(TRecordingNotification::Messages[0].startsWith(U("An error occurred while saving the report: \"")));
  EXPECT_FALSE(QFileInfo::exists(FDir.filePath(U("missing/report.xlsx"))));
}

TEST(AnalyzerWorkbook, AFailedWriteKeepsTheFileThatWasThereAndLeavesNoScratch) {
  QTemporaryDir dir;
  const QString file = dir.filePath(U("kept.xlsx"));
  {
    // The inner scope closes the file, so its bytes are on disk before the workbook writer is
    // called.
    QFile existing(file);
    ASSERT_TRUE(existing.open(QIODevice::WriteOnly));
    existing.write("before");
  }
  // A sheet name Excel refuses.
  EXPECT_THROW(app::WriteWorkbook(file, {{U("bad[name]"), {{U("a")}}}}), rtl::Exception);
  QFile kept(file);
  ASSERT_TRUE(kept.open(QIODevice::ReadOnly));
  EXPECT_EQ(kept.readAll(), QByteArray("before"));
  // With hidden files listed too, the old file must be the only entry in the folder.
  EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files | QDir::Hidden), QStringList({U("kept.xlsx")}));
  // A good write replaces it.
  app::WriteWorkbook(file, {{U("Sheet"), {{U("a"), U("b")}}}});
  EXPECT_EQ(ReadWorkbook(file).split(u'\n', Qt::SkipEmptyParts), QStringList({U("[Sheet]"), U("a|b")}));
}

}  // namespace
}  // namespace vlx::test

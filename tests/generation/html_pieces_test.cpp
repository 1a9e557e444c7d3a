// Cutting an exported HTML text into topic pieces, and the tokenizer under it.
#include <gtest/gtest.h>

#include "generation/generator_epub.h"
#include "generation/generator_html.h"
#include "generation/html_tokenizer.h"
#include "tests/generation/idle_scripter.h"
#include "tests/generation/generation_context.h"

namespace vlx::generation {
namespace {

// Builds the marker that bounds a piece. The ids of a pair differ in their last letter, and the
// piece is stored under what they share: T1-CS and T1-CE give T1-C.
QString Separator(const QString& anId) { return QStringLiteral("<br class=\"_VlxHtmlSepar\" id=\"%1\"/>").arg(anId); }

TEST(HtmlPieces, TheCutKeepsWhatLiesBetweenATopicsSeparators) {
  const TTestProjectObjects project;
  TVlxGeneratorHtml generator(TestGenerationContext(), std::make_shared<TIdleScripter>());
  const QString html =
      QStringLiteral("<html><head><title>x</title></head><body>\r\n<p>") + Separator(QStringLiteral("T1-CS")) +
      QStringLiteral("</p>\r\n<p class=zvps1>One &amp; <span class=zvts2>only</span><br>line</p>\r\n<p>") +
      Separator(QStringLiteral("T1-CE")) + QStringLiteral("</p>\r\n<p>between</p>\r\n<p>") +
      Separator(QStringLiteral("T2-CS")) +
      QStringLiteral("</p><!--note--><?php echo 1; ?><img src=\"a b.png\" alt=\"\"><p>") +
      Separator(QStringLiteral("T2-CE")) + QStringLiteral("</p>\r\n<p>") + Separator(QStringLiteral("T3-CS")) +
      QStringLiteral("<p>") + Separator(QStringLiteral("T3-CE")) + QStringLiteral("</p></body></html>");
  // The markers sit in paragraphs of their own, so the cut also drops the closing tag left after
  // the start marker and the opening tag left before the end marker. For T3 just such an opening
  // tag lies between them, which leaves an empty piece.
  generator.SplitHtml(html);
  EXPECT_EQ(generator.HtmlPieceCount(), 3);
  // Tags come back with quoted values; entity references stay as written; text outside is gone.
  EXPECT_EQ(generator.GetHtmlPieceFromTopicPart(QStringLiteral("T1-C")),
            QStringLiteral("\r\n<p class=\"zvps1\">One &amp; <span class=\"zvts2\">only</span><br/>line</p>\r\n"));
  // The comment gains spaces around its text and the PHP passes through. The space in src stays as
  // it is, unlike one in a link's href.
  EXPECT_EQ(generator.GetHtmlPieceFromTopicPart(QStringLiteral("T2-C")),
            QStringLiteral("<!-- note --><?php echo 1; ?><img src=\"a b.png\" alt=\"\">"));
  EXPECT_EQ(generator.GetHtmlPieceFromTopicPart(QStringLiteral("T3-C")), QString());  // empty, still there
  // An unknown key gives the same empty text as the empty piece T3, so the count above is what
  // shows that T3 was stored.
  EXPECT_EQ(generator.GetHtmlPieceFromTopicPart(QStringLiteral("T9-C")), QString());
}

TEST(HtmlPieces, LinksAreDecodedOnceAndEncodedAgain) {
  const TTestProjectObjects project;
  struct TCase {
    const char* href;
    const char* stored;
  };
  const TCase cases[] = {
      {"my page.html#an anchor", "my%20page.html#an%20anchor"},
      {"my%2520page.html", "my%20page.html"},  // decoded until it stops changing
      {"a&amp;b.html?x=&apos;1&APOS;", "a&b.html?x='1'"},
      {"caf\xC3\xA9.html", "caf%C3%A9.html"},
      {"say \"hi\".html", "say%20%22hi%22.html"},
  };
  for (const TCase& c : cases) {
    const QString href = QString::fromUtf8(c.href);
    // An href holding a double quote has to be wrapped in single quotes, or it would end early.
    // The cut keeps the quote character it met, even though the stored value then has %22 in place
    // of the inner quote.
    const QChar quote = href.contains(u'"') ? u'\'' : u'"';
    TVlxGeneratorHtml generator(TestGenerationContext(), std::make_shared<TIdleScripter>());
    generator.SplitHtml(Separator(QStringLiteral("T-CS")) + QStringLiteral("<a class=x href=") + quote + href + quote +
                        QStringLiteral(">t</a>") + Separator(QStringLiteral("T-CE")));
    // The stored text must be inserted last. It holds sequences such as %20, which a later arg()
    // would take for a place marker.
    EXPECT_EQ(generator.GetHtmlPieceFromTopicPart(QStringLiteral("T-C")),
              QStringLiteral("<a class=\"x\" href=%1%2%1>t</a>").arg(quote).arg(QString::fromUtf8(c.stored)))
        << c.href;
  }
}

// Records the hooks around the cut and which references the cut decodes when a piece grows.
template <typename TBase>
class TRecordingCut : public TBase {
 public:
  TRecordingCut() : TBase(TestGenerationContext(), std::make_shared<TIdleScripter>()) {}
  QStringList Calls;

 protected:
  // Names the setting in force at the moment of the call. Full decoding is tested first because it
  // outranks the no-break space option.
  QString Decoded() const {
    // The base class depends on the template parameter, so its member is found only through
    // this->.
    const THtmlTokenizerOptions& o = this->CutEntities();
    return o.DecodeEntities       ? QStringLiteral("all")
           : o.DecodeNoBreakSpace ? QStringLiteral("nbsp")
                                  : QStringLiteral("none");
  }
  void DoBeforeSplitHtml() override {
    Calls << QStringLiteral("before");
    TBase::DoBeforeSplitHtml();
  }
  // The base runs first, so the record shows the setting it leaves behind once the cut is over.
  void DoAfterSplitHtml() override {
    TBase::DoAfterSplitHtml();
    Calls << QStringLiteral("after ") + Decoded();
  }

 public:
  // Records the setting before passing the piece on. Without the call to the base nothing would be
  // stored and the text checks would find empty pieces.
  void AddHtmlPiece(const QString& aKey, const QString& aText) override {
    Calls << QStringLiteral("piece ") + Decoded();
    TBase::AddHtmlPiece(aKey, aText);
  }
};

TEST(HtmlPieces, TheHooksAroundTheCutDecideWhichReferencesItDecodes) {
  const TTestProjectObjects project;
  const QString html =
      Separator(QStringLiteral("T-CS")) + QStringLiteral("a&nbsp;b&eacute;") + Separator(QStringLiteral("T-CE"));
  {
    TRecordingCut<TVlxGeneratorHtml> site;
    site.SplitHtml(html);
    // The site cuts with decoding off, so references reach the piece as written, and full decoding
    // is on again afterwards.
    EXPECT_EQ(site.Calls, QStringList({"before", "piece none", "after all"}));
    EXPECT_EQ(site.GetHtmlPieceFromTopicPart(QStringLiteral("T-C")), QStringLiteral("a&nbsp;b&eacute;"));
    site.Calls.clear();
    site.SplitHtml(QString());  // nothing to cut, the hooks all the same
    EXPECT_EQ(site.Calls, QStringList({"before", "after all"}));
  }
  TRecordingCut<TVlxGeneratorEPub> book;
  book.SplitHtml(html);
  // A book decodes the no-break space alone during the cut: &nbsp; becomes U+00A0 while &eacute;
  // stays a reference.
  EXPECT_EQ(book.Calls, QStringList({"before", "piece nbsp", "after all"}));
  EXPECT_EQ(book.GetHtmlPieceFromTopicPart(QStringLiteral("T-C")), QStringLiteral(u"a\u00A0b&eacute;"));
  // A site cut after a book's keeps the reference as written.
  TRecordingCut<TVlxGeneratorHtml> later;
  // Were the book's choice held in shared state, this piece would contain U+00A0.
  later.SplitHtml(html);
  EXPECT_EQ(later.GetHtmlPieceFromTopicPart(QStringLiteral("T-C")), QStringLiteral("a&nbsp;b&eacute;"));
}

TEST(HtmlTokenizer, TokensInOrderAndEntitiesAsAnOptionOfEachTokenizer) {
  const QString html = QStringLiteral(
      "a &lt; b<p CLASS=x data-y='1 \"2\"' hidden>t<br/></P><!-- c --><script>if (a<b) x();</script>"
      "<!DOCTYPE html>< not a tag <?php z ?>");
  // Both passes expect the same tokens except the first text, where "&lt;" turns into "<" when
  // decoding is on. That decoded "<" must not open a tag.
  for (const bool decode : {false, true}) {
    THtmlTokenizer tokenizer(html, {decode});
    QStringList seen;
    THtmlToken token;
    while (tokenizer.Next(token)) {
      switch (token.Kind) {
        case THtmlTokenKind::htText:
          // Script content is marked as raw text, so the "<" in "a<b" does not start a tag there.
          seen << (token.InRawText ? QStringLiteral("raw:") : QStringLiteral("text:")) + token.Text;
          break;
        // Rebuilding the tag shows what the token keeps: the case of CLASS, the single quotes
        // around a value holding double quotes, and an attribute without a value. End tags give a
        // lower-case name, so </P> is seen as "p".
        case THtmlTokenKind::htStartTag: seen << QStringLiteral("start:") + HtmlTagCode(token); break;
        case THtmlTokenKind::htEndTag: seen << QStringLiteral("end:") + token.Name; break;
        case THtmlTokenKind::htComment: seen << QStringLiteral("comment:") + token.Inner.toString(); break;
        // The inner part of a PHP block comes without its surrounding spaces, "z" here, whereas a
        // comment's keeps them, " c ".
        case THtmlTokenKind::htPhp: seen << QStringLiteral("php:") + token.Inner.toString(); break;
        case THtmlTokenKind::htOther: seen << QStringLiteral("other:") + token.Raw.toString(); break;
      }
    }
    // A "<" followed by a space is plain text, which runs on to the next real opening, here the
    // PHP block.
    const QStringList expected = {
        decode ? QStringLiteral("text:a < b") : QStringLiteral("text:a &lt; b"),
        QStringLiteral("start:<p CLASS=\"x\" data-y='1 \"2\"' hidden>"),
        QStringLiteral("text:t"),
        QStringLiteral("start:<br/>"),
        QStringLiteral("end:p"),
        QStringLiteral("comment: c "),
        QStringLiteral("start:<script>"),
        QStringLiteral("raw:if (a<b) x();"),
        QStringLiteral("end:script"),
        QStringLiteral("other:<!DOCTYPE html>"),
        QStringLiteral("text:< not a tag "),
        QStringLiteral("php:z"),
    };
    EXPECT_EQ(seen, expected) << decode;
  }
}

}  // namespace
}  // namespace vlx::generation

// The HTML-exporting script generators and the two simplest concrete generators.
//
// TVlxGeneratorBaseScriptHtml exports every generated topic (in table-of-contents order, hidden
// ones too) through the HTML writer before the scripts run and keeps one HTML piece per topic
// (topic id + "-C") and the style sheet ("_Style"); scripts read them through the topics and
// projects business objects while the run lasts. TVlxGeneratorHtml writes web sites;
// TVlxGeneratorCode runs its scripts without any export.
#pragma once

#include <QHash>
#include <QString>
#include <memory>

#include "generation/generator_script.h"
#include "generation/html_tokenizer.h"
#include "services/template_html_tags.h"

namespace vlx::editing {
class TCustomZediVeruEdit;
}

namespace vlx::generation {

class TVlxGeneratorBaseScriptHtml : public TVlxGeneratorBaseScript {
 public:
  using TVlxGeneratorBaseScript::TVlxGeneratorBaseScript;

  bool IsHtmlScriptGenerator() const override { return true; }
  // The piece stored under a key; empty when there is none.
  QString GetHtmlPieceFromTopicPart(const QString& aTopicPart) const override;
  // The text the export's workers made of a piece, handed out once.
  bool TakeHtmlPieceText(const QString& aHtml, QString& aText) override;
  // Appends a text to the piece of a key; nothing for an empty key.
  virtual void AddHtmlPiece(const QString& aKey, const QString& aText);
  // Where the export's pictures and library files go: the output folder.
  QString GetHtmlExportPath() const override { return OutputPath(); }

  const QString& LinkFormatTopic() const { return FLinkFormatTopic; }
  const QString& LinkFormatAnchor() const { return FLinkFormatAnchor; }
  QString GetLinkFormatTopic() const override { return FLinkFormatTopic; }
  QString GetLinkFormatAnchor() const override { return FLinkFormatAnchor; }
  // The snippet the template's tags folder holds for the kind and extension (else the built-in).
  QString GetTemplateHtmlTagContent(int aTagKind, const QString& anExtension) const override;
  // The number of pieces (tests).
  qsizetype HtmlPieceCount() const { return FHtmlPieces.size(); }

  // Cuts an exported HTML text into pieces: the text between a separator "<br class="_VlxHtmlSepar"
  // id="<key>S"/>" and the next separator goes to the piece <key>; links are normalised and tags
  // written back with quoted values; text outside any piece is dropped. DoBeforeSplitHtml comes
  // first and DoAfterSplitHtml last, also for an empty text, which is not cut.
  void SplitHtml(const QString& aHtml);
  // The named character references the cut decodes: none while it runs (references stay as
  // written; the ePub generators take the no-break space), every one otherwise.
  const THtmlTokenizerOptions& CutEntities() const { return FCutEntities; }

 protected:
  bool DoBeforeCompile() override;
  bool DoAfterCompile() override;
  // Called with the hidden editor before any topic goes into it; nothing here.
  virtual void DoPrepareEditor(editing::TCustomZediVeruEdit* anEditor) { (void)anEditor; }
  // Converts point sizes of the CSS to percentages when the variable FontSizeAsPercent is true.
  virtual void DoProcessCss(QString& aCss);
  // Before the cut: no named reference is decoded.
  virtual void DoBeforeSplitHtml();
  // After the cut: every named reference is decoded again.
  virtual void DoAfterSplitHtml();
  THtmlTokenizerOptions FCutEntities = StandardCutEntities();
  // A link's target as the pieces hold it.
  virtual QString ProcessHref(const QString& aHref) const;
  // An image tag's code as the pieces hold it; unchanged here.
  virtual QString ProcessImageTag(const QString& aTagCode) const { return aTagCode; }
  // Whether a topic's piece may be cut on a worker of the export: true only where the cut's hooks
  // (AddHtmlPiece, ProcessHref, ProcessImageTag, DoBeforeSplitHtml, DoAfterSplitHtml) are this
  // class's own, which read nothing but their arguments; false here.
  virtual bool CutsOnWorkers() const { return false; }

  int FDefaultFontSize = 10;

 private:
  void ReadLinkFormats();
  void ReadTemplateHtmlTags();
  void CloseHtmlPiece();
  // The cut of SplitHtml with anOptions, into aSink: Add(key, text) for each token of a piece,
  // Close(key) at its end.
  template <class TSink>
  void CutHtml(const QString& aHtml, const THtmlTokenizerOptions& anOptions, TSink& aSink) const;
  // The piece of one topic cut from its HTML between its own separators, as SplitHtml cuts it
  // with this class's hooks; false when the HTML holds another piece.
  bool CutTopicPiece(const QString& aKey, const QString& aHtml, QString& aPiece) const;
  static THtmlTokenizerOptions StandardCutEntities() {
    THtmlTokenizerOptions options;
    options.DecodeEntities = true;
    return options;
  }
  QHash<QString, QString> FHtmlPieces;
  // The plain text of pieces cut on the workers, by the piece's characters: the piece kept here
  // shares them, so they stay in place and unchanged while it is kept.
  struct TPieceText {
    QString Piece;
    QString Text;
  };
  QHash<const QChar*, TPieceText> FPieceTexts;
  QString FHtmlCurrentPiece;
  QString FLinkFormatTopic;
  QString FLinkFormatAnchor;
  std::unique_ptr<services::TVlxCliServiceTemplateHtmlTagList> FTemplateHtmlTags;
};

class TVlxGeneratorHtml : public TVlxGeneratorBaseScriptHtml {
 public:
  using TVlxGeneratorBaseScriptHtml::TVlxGeneratorBaseScriptHtml;
  QString Kind() const override { return QStringLiteral("html"); }

 protected:
  // Warns when the output file's base name is a topic's help id, then exports.
  bool DoBeforeCompile() override;
  bool CutsOnWorkers() const override { return true; }
};

class TVlxGeneratorCode : public TVlxGeneratorBaseScript {
 public:
  using TVlxGeneratorBaseScript::TVlxGeneratorBaseScript;
  QString Kind() const override { return QStringLiteral("code"); }

 protected:
  bool IsSingleFileOutput() const override { return true; }
};

}  // namespace vlx::generation

// A running generator for tests: its kind, settings, paths and link patterns are plain fields;
// what the code under test hands it (log lines, files, progress, current topic) is recorded.
// TScopedFakeGenerator makes one the running generator for its lifetime.
#pragma once

#include <QList>
#include <QMap>
#include <QStringList>
#include <exception>
#include <utility>

#include "data/session/data_session.h"

namespace vlx::test {

class TFakeRunningGenerator : public data::IVlxRunningGenerator {
 public:
  struct TLogLine {
    QString Text;
    data::TVlxGeneratorLogType Type;
    bool operator==(const TLogLine&) const = default;
  };

  explicit TFakeRunningGenerator(QString aKind = QStringLiteral("html")) : FKindValue(std::move(aKind)) {}

  QString Kind() const override { return FKindValue; }
  void SetKind(const QString& aKind) { FKindValue = aKind; }

  QVariant GetCustomSettingValue(const QString& aName) const override { return Settings.value(aName); }
  QString GetOutputPath() const override { return Output; }
  QString GetHtmlExportPath() const override { return IsHtmlScriptGenerator() ? HtmlExport : QString(); }
  QString GetLinkFormatTopic() const override { return IsHtmlScriptGenerator() ? TopicLink : QString(); }
  QString GetLinkFormatAnchor() const override { return IsHtmlScriptGenerator() ? AnchorLink : QString(); }
  QString GetHtmlPieceFromTopicPart(const QString& aKey) const override {
    return IsHtmlScriptGenerator() ? Pieces.value(aKey) : QString();
  }
  QString CurrentTopic() const override { return Topic; }
  void SetCurrentTopic(const QString& aTopicId) override {
    Topic = aTopicId;
    TopicChanges << aTopicId;
  }
  void AddGeneratedFile(const QString& aFullPath) override { GeneratedFiles << aFullPath; }
  void AddAssetFile(const QString& aRelativePath) override { AssetsList << aRelativePath; }
  void Log(const QString& aLogLines, data::TVlxGeneratorLogType aLogType) override {
    Lines << TLogLine{aLogLines, aLogType};
  }
  void LogExceptionLine(const std::exception& E) override {
    Log(QStringLiteral("An exception occurred: [ ") + QString::fromUtf8(E.what()) + QStringLiteral(" ]"),
        data::TVlxGeneratorLogType::ltError);
  }
  void DoOnZvProgress(int aStage, int aPercentDone) override { Progress << std::pair(aStage, aPercentDone); }
  int CurrentPageNumber() const override { return IsReportGenerator() ? Page : 0; }
  int TotalPageNumber() const override { return IsReportGenerator() ? Pages : 0; }
  QString GetTemplateHtmlTagContent(int aTagKind, const QString& anExtension) const override {
    return aTagKind == 0 ? MovieTags.value(anExtension.toLower()) : QString();
  }

  // The texts of the lines of one type.
  QStringList LinesOf(data::TVlxGeneratorLogType aType) const {
    QStringList result;
    for (const TLogLine& line : Lines)
      if (line.Type == aType) result << line.Text;
    return result;
  }

  QMap<QString, QVariant> Settings;
  QString Output = QStringLiteral("/tmp/out/");
  QString HtmlExport = QStringLiteral("/tmp/out/");
  QString TopicLink = QStringLiteral("%helpid%.html");
  QString AnchorLink = QStringLiteral("%helpid%.html#%anchorname%");
  QMap<QString, QString> Pieces;
  QString Topic;
  int Page = 0;
  int Pages = 0;
  // The template's movie snippets by lower-case extension.
  QMap<QString, QString> MovieTags;

  QStringList TopicChanges;
  QStringList GeneratedFiles;
  QStringList AssetsList;
  QList<TLogLine> Lines;
  QList<std::pair<int, int>> Progress;

 private:
  QString FKindValue;
};

// A fake that is the running generator of the run's data session while it lives.
class TScopedFakeGenerator : public TFakeRunningGenerator {
 public:
  explicit TScopedFakeGenerator(QString aKind = QStringLiteral("html"))
      : TFakeRunningGenerator(std::move(aKind)), FScope(data::RunDataSession(), this) {}

 private:
  data::TVlxRunningGeneratorScope FScope;
};

}  // namespace vlx::test

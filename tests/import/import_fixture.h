// A project of the import tests: the data client over the real server library, a new project, the
// editor helper, and readers of the topic tree and topic bodies.
#pragma once

#include <gtest/gtest.h>

#include <QFile>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <memory>

#include "data/projects/func_projects.h"
#include "data/session/data_session.h"
#include "data/topics/func_topics.h"
#include "document/model/zvdump.h"
#include "editing/editing_session.h"
#include "editing/vlx_editor.h"
#include "import/import_session.h"
#include "platform/rtl/streams.h"
#include "tests/support/run/data_session.h"
#include "tests/support/run/run_services.h"

namespace vlx::test {

inline QString U(const char* s) { return QString::fromUtf8(s); }

class TImportTest : public ::testing::Test {
 protected:
  void SetUp() override {
    FSession = std::make_unique<TTestDataSession>();
    vlx::editing::EditingPartOf(vlx::data::RunDataSession()).VlxEditor = new editing::TVlxEditor(Session());
    TRecordingNotification::Messages.clear();
    if (OpenProjectAtStart)
      ASSERT_FALSE(Session().VlxProjects->NewProject(FDir.filePath(QStringLiteral("import.vlx"))).isEmpty());
  }
  void TearDown() override {
    delete vlx::editing::EditingPartOf(vlx::data::RunDataSession()).VlxEditor;
    vlx::editing::EditingPartOf(vlx::data::RunDataSession()).VlxEditor = nullptr;
    FSession.reset();
  }
  QString Write(const QString& aName, const QByteArray& aContent) {
    const QString path = FDir.filePath(aName);
    QFile file(path);
    EXPECT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(aContent);
    return path;
  }
  // One line per topic below the root in tree order: two blanks per level below the first.
  QStringList Tree() {
    QStringList lines;
    for (const data::TVlxTopicsInfo& topic : Session().VlxTopics->GetTopicList(false))
      lines << QString(2 * (Session().VlxTopics->GetTopicLevel(topic.Id) - 1), u' ') + topic.Caption;
    return lines;
  }
  QString TopicId(const QString& aCaption) {
    for (const data::TVlxTopicsInfo& topic : Session().VlxTopics->GetTopicList(false))
      if (topic.Caption == aCaption) return topic.Id;
    return QString();
  }
  // The topic's body as plain text (CR LF between paragraphs); "<none>" without a body.
  QString Body(const QString& aTopicId) {
    const std::optional<QByteArray> body = Session().VlxTopics->GetTopicContent(aTopicId);
    if (!body) return QStringLiteral("<none>");
    editing::TCustomZediVeruEdit* editor = vlx::editing::EditingPartOf(vlx::data::RunDataSession()).VlxEditor->CreateTemporaryEditor();
    rtl::TBytesStream in(*body);
    vlx::editing::EditingPartOf(vlx::data::RunDataSession()).VlxEditor->SetContent(editor, &in);
    const QString text = vlx::editing::EditingPartOf(vlx::data::RunDataSession()).VlxEditor->GetContentAsText(editor);
    vlx::editing::EditingPartOf(vlx::data::RunDataSession()).VlxEditor->DestroyTemporaryEditor(editor);
    return text;
  }

  // The topic's body as the model's dump; empty without a body.
  QString ModelDump(const QString& aTopicId) {
    const std::optional<QByteArray> body = Session().VlxTopics->GetTopicContent(aTopicId);
    if (!body) return QString();
    editing::TCustomZediVeruEdit* editor = vlx::editing::EditingPartOf(vlx::data::RunDataSession()).VlxEditor->CreateTemporaryEditor();
    rtl::TBytesStream in(*body);
    vlx::editing::EditingPartOf(vlx::data::RunDataSession()).VlxEditor->SetContent(editor, &in);
    QString dump = model::ModelDumpText(*editor->Style(), &editor->RVData());
    vlx::editing::EditingPartOf(vlx::data::RunDataSession()).VlxEditor->DestroyTemporaryEditor(editor);
    // Style template ids are made at random: numbered in the order they first appear.
    static const QRegularExpression id(QStringLiteral("((?:TemplateId|IDProp) = )(-?\\d+)"));
    QStringList seen;
    QString out;
    qsizetype last = 0;
    for (const QRegularExpressionMatch& m : id.globalMatch(dump)) {
      if (!seen.contains(m.captured(2))) seen << m.captured(2);
      out += dump.mid(last, m.capturedStart(2) - last) + u'#' + QString::number(seen.indexOf(m.captured(2)) + 1);
      last = m.capturedEnd(2);
    }
    return out + dump.mid(last);
  }

  bool OpenProjectAtStart = true;
  QTemporaryDir FDir;
  // The session the fixture's data client lives in.
  data::TVlxDataSession& Session() const { return FSession->Session(); }
  // What the importers and the analyser are handed: the session's project and parts.
  import::TVlxImportContext Context() const { return import::ImportContextOf(Session()); }
  std::unique_ptr<TTestDataSession> FSession;
};

}  // namespace vlx::test

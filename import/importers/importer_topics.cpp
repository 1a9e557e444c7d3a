#include <QFileInfo>

#include "data/session/data_session.h"
#include "data/topics/func_topics.h"
#include "editing/editing_session.h"
#include "editing/vlx_editor.h"
#include "import/importers/importer_topics_p.h"
#include "platform/rtl/assertion.h"
#include "shared/utils/vlx_text.h"

namespace vlx::import {

QString CreateTopicNamedAfter(const QString& aFileName) {
  data::TVlxDataSession& session = data::RunDataSession();
  VLX_ASSERT(session.VlxTopics);
  const QString id = session.VlxTopics->CreateTopic();
  session.VlxTopics->SetTopicCaption(id, RemoveXmlForbiddenControls(QFileInfo(aFileName).fileName()));
  session.VlxTopics->SetCurrentTopic(id);
  return id;
}

bool ReadIntoEditor(editing::TCustomZediVeruEdit& anEditor, const QString& aFileName) {
  const QFileInfo file(aFileName);
  // Footnotes and endnotes are content of the document: kept as note items.
  anEditor.RTFReadProperties.IgnoreNotes = false;
  bool done;
  if (file.suffix().compare(QStringLiteral("rtf"), Qt::CaseInsensitive) == 0) {
    // Read as the editor's own RTF insertion reads, with the file's folder as the base of links.
    anEditor.PreparedRTFReader();
    done = anEditor.RVData().LoadRTF(file.absoluteFilePath());
    anEditor.Format();
  } else {
    done = editing::RunEditingSession().VlxEditor->InsertFile(&anEditor, file.absoluteFilePath());
  }
  return done || file.size() == 0;
}

TTemporaryEditor::TTemporaryEditor() {
  editing::TVlxEditingSession& editingPart = editing::RunEditingSession();
  VLX_ASSERT(editingPart.VlxEditor);
  Control = editingPart.VlxEditor->CreateTemporaryEditor();
}

TTemporaryEditor::~TTemporaryEditor() { editing::RunEditingSession().VlxEditor->DestroyTemporaryEditor(Control); }

}  // namespace vlx::import

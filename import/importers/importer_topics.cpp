#include <QFileInfo>

#include "data/session/project_scope.h"
#include "data/topics/func_topics.h"
#include "document/formats/registry.h"
#include "editing/editing_session.h"
#include "editing/vlx_editor.h"
#include "import/importers/importer_topics_p.h"
#include "platform/rtl/assertion.h"
#include "platform/rtl/streams.h"
#include "shared/utils/vlx_text.h"

namespace vlx::import {

QString CreateTopicNamedAfter(const TVlxImportContext& aContext, const QString& aFileName) {
  data::TVlxTopics& topics = aContext.Project.Topics();
  const QString id = topics.CreateTopic();
  topics.SetTopicCaption(id, RemoveXmlForbiddenControls(QFileInfo(aFileName).fileName()));
  topics.SetCurrentTopic(id);
  return id;
}

namespace {

// The file's RTF appended to the editor's document, read with the editor's reader settings and the
// file's folder as the base of links; false when it cannot be opened or read.
bool AppendRtfFile(editing::TCustomZediVeruEdit& anEditor, const QFileInfo& aFile, rtl::TReadWarnings& aWarnings) {
  try {
    rtl::TFileStream in(aFile.absoluteFilePath(), rtl::TFileStream::TMode::fmOpenRead);
    formats::TZVFormatRegistry::Global().Read(
        in, {anEditor.Style(), &anEditor.RVData()},
        formats::TZVRtfReadOptions{.Settings = anEditor.RTFReaderSettings(), .BasePath = aFile.absolutePath() + u'/'},
        aWarnings);
    return true;
  } catch (const rtl::EAssertionFailed&) {
    throw;
  } catch (const std::exception&) {
    return false;
  }
}

}  // namespace

bool ReadIntoEditor(const TVlxImportContext& aContext, editing::TCustomZediVeruEdit& anEditor,
                    const QString& aFileName, rtl::TReadWarnings& aWarnings) {
  const QFileInfo file(aFileName);
  // Footnotes and endnotes are content of the document: kept as note items.
  anEditor.RTFReadProperties.IgnoreNotes = false;
  bool done;
  if (file.suffix().compare(QStringLiteral("rtf"), Qt::CaseInsensitive) == 0) {
    // Read as the editor's own RTF insertion reads, with the file's folder as the base of links.
    done = AppendRtfFile(anEditor, file, aWarnings);
    anEditor.Format();
  } else {
    done = aContext.Editing.VlxEditor->InsertFile(&anEditor, file.absoluteFilePath());
  }
  return done || file.size() == 0;
}

namespace {

editing::TVlxEditor& PresentEditor(editing::TVlxEditor* anEditor) {
  VLX_ASSERT(anEditor);
  return *anEditor;
}

}  // namespace

TTemporaryEditor::TTemporaryEditor(const TVlxImportContext& aContext)
    : Owner(PresentEditor(aContext.Editing.VlxEditor)), Control(Owner.CreateTemporaryEditor()) {}

TTemporaryEditor::~TTemporaryEditor() { Owner.DestroyTemporaryEditor(Control); }

}  // namespace vlx::import

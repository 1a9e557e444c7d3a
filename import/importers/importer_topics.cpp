#include <QFileInfo>

#include "data/cli_globals.h"
#include "data/topics/func_topics.h"
#include "document/formats/rtf/rtfimport.h"
#include "editing/vlx_editor.h"
#include "import/importers/importer_topics_p.h"
#include "platform/rtl/assertion.h"

namespace vlx::import {

QString CreateTopicNamedAfter(const QString& aFileName) {
  VLX_ASSERT(data::VlxTopics);
  const QString id = data::VlxTopics->CreateTopic();
  data::VlxTopics->SetTopicCaption(id, QFileInfo(aFileName).fileName());
  data::VlxTopics->SetCurrentTopic(id);
  return id;
}

bool ReadIntoEditor(editing::TCustomZediVeruEdit& anEditor, const QString& aFileName) {
  const QFileInfo file(aFileName);
  bool done;
  if (file.suffix().compare(QStringLiteral("rtf"), Qt::CaseInsensitive) == 0) {
    formats::InstallRTFReading();
    // The editor's reading settings, as its own RTF insertion takes them.
    auto& props = *static_cast<formats::TZVRTFReaderProperties*>(anEditor.RVData().GetRTFProperties());
    const editing::TZVRTFReadProperties& own = anEditor.RTFReadProperties;
    const auto mode = [](editing::TZVReaderStyleMode aMode) {
      return aMode == editing::TZVReaderStyleMode::zvrsAddIfNeeded ? formats::TZVReaderStyleMode::zvrsAddIfNeeded
                                                                   : formats::TZVReaderStyleMode::zvrsUseClosest;
    };
    props.ParaStyleMode = mode(own.ParaStyleMode);
    props.TextStyleMode = mode(own.TextStyleMode);
    props.IgnoreNotes = own.IgnoreNotes;
    props.BasePathLinks = own.BasePathLinks;
    props.AutoHideTableGridLines = own.AutoHideTableGridLines;
    done = anEditor.RVData().LoadRTF(file.absoluteFilePath());
    anEditor.Format();
  } else {
    done = editing::VlxEditor->InsertFile(&anEditor, file.absoluteFilePath());
  }
  return done || file.size() == 0;
}

TTemporaryEditor::TTemporaryEditor() {
  VLX_ASSERT(editing::VlxEditor);
  Control = editing::VlxEditor->CreateTemporaryEditor();
}

TTemporaryEditor::~TTemporaryEditor() { editing::VlxEditor->DestroyTemporaryEditor(Control); }

}  // namespace vlx::import

/*
 * Reads and moves the current topic and keyword through the session's in-memory tables, and
 * carries one navigation request to the topic editor. A navigation call first stores its request
 * in FRequest and then shows the topic. The request reaches ApplyTo either at once, when the topic
 * is already current, or later through the editor-ready event. Public operations run inside
 * Logged, so a failure is logged and still reaches the caller.
 */
#include "app/vlx_ui.h"

#include <QObject>

#include "data/connection/data_connection.h"
#include "data/connection/service_access.h"
#include "data/session/data_session.h"
#include "platform/dataset/memtable.h"
#include "platform/rtl/format.h"
#include "services/debug_logging_service.h"
#include "services/events.h"

namespace vlx::app {

using dataset::TMemDataTable;

TVlxUI::TVlxUI(data::TVlxDataSession& aSession) : FSession(aSession) {
  FSvcDebugLogging = data::FindService<services::IVlxCliServiceDebugLogging>();
  FSvcEvents = data::FindService<services::IVlxCliServiceEvents>();
  // The handler captures this, so the object has to stay at its address while subscribed. Without
  // the events service nothing subscribes and GetTopicEditorObject returns nullptr, so a request
  // stays pending.
  if (FSvcEvents)
    FEditorReady = std::make_unique<services::TVlxEventSubscription>(
        FSvcEvents->OnTopicEditorReady().Subscribe([this](QObject* aControl) { ApplyTo(aControl); }));
}

// Defined here because the header only forward-declares the subscription type, and unique_ptr
// needs the complete type to delete it.
TVlxUI::~TVlxUI() = default;

// Returns the body's result unchanged, void included. Calls nest: when GetCurrentTopic fails
// inside SetCurrentTopicAndSelect, the same exception is logged under both titles, the inner one
// first.
template <class R, class F>
R TVlxUI::Logged(const QString& aTitle, F aBody) {
  try {
    return aBody();
  } catch (...) {
    if (FSvcDebugLogging) FSvcDebugLogging->LogException(aTitle);
    throw;
  }
}

QString TVlxUI::CurrentOfDesigned(const char* aTable, const char* aField) {
  TMemDataTable* table =
      FSession.modDataConnection ? FSession.modDataConnection->GetTable(QString::fromLatin1(aTable)) : nullptr;
  // A missing connection, a missing or closed table and an empty table all give the same empty
  // string, so callers cannot tell them apart.
  if (!table || !table->Active() || table->IsEmpty()) return QString();
  return table->AsString(table->FieldIndex(QString::fromLatin1(aField)));
}

bool TVlxUI::LocateDesigned(const char* aTable, const char* aField, const QString& anId) {
  TMemDataTable* table =
      FSession.modDataConnection ? FSession.modDataConnection->GetTable(QString::fromLatin1(aTable)) : nullptr;
  if (!table || !table->Active()) return false;
  return table->Locate(QString::fromLatin1(aField), {dataset::TValue(anId)});
}

QObject* TVlxUI::GetCurrentFrame() {
  return Logged<QObject*>(QStringLiteral("TVlxUI.GetCurrentFrame()"), [&] {
    // Starts as null, so the result is nullptr when there is no events service or no handler fills
    // it in.
    QObject* frame = nullptr;
    if (FSvcEvents) FSvcEvents->OnCurrentFrameNeeded().Invoke(frame);
    return frame;
  });
}

QObject* TVlxUI::GetTopicEditorObject() {
  return Logged<QObject*>(QStringLiteral("TVlxUI.GetTopicEditorObject()"), [&] {
    QObject* control = nullptr;
    if (FSvcEvents) FSvcEvents->OnTopicEditorZvEditorNeeded().Invoke(control);
    return control;
  });
}

QString TVlxUI::GetCurrentKeyword() {
  return Logged<QString>(QStringLiteral("TVlxUI.GetCurrentKeyword"),
                         [&] { return CurrentOfDesigned("tbl_keywords", "idkeywords"); });
}

QString TVlxUI::GetCurrentTopic() {
  return Logged<QString>(QStringLiteral("TVlxUI.GetCurrentTopic"),
                         [&] { return CurrentOfDesigned("tbl_topics", "idtopics"); });
}

bool TVlxUI::SetCurrentKeyword(const QString& aKeywordId) {
  return Logged<bool>(rtl::Format(QStringLiteral("TVlxUI.SetCurrentKeyword(\"%s\")"), {aKeywordId}),
                      [&] { return LocateDesigned("tbl_keywords", "idkeywords", aKeywordId); });
}

bool TVlxUI::SetCurrentTopic(const QString& aTopicId) {
  return Logged<bool>(rtl::Format(QStringLiteral("TVlxUI.SetCurrentTopic(\"%s\")"), {aTopicId}),
                      [&] {
                        const bool found = LocateDesigned("tbl_topics", "idtopics", aTopicId);
                        // Runs only after the table's cursor has moved, so the callback already
                        // finds the new topic as the current row.
                        if (found && ShowTopic) ShowTopic(aTopicId);
                        return found;
                      });
}

void TVlxUI::ShowWithRequest(const QString& aTopicId) {
  // A topic that is not current gets its request from the editor-ready event after the switch. For
  // the current topic the request goes straight to the existing editor.
  if (aTopicId != GetCurrentTopic()) SetCurrentTopic(aTopicId);
  else ApplyTo(GetTopicEditorObject());
}

void TVlxUI::SetCurrentTopicAndPlaceCursor(const QString& aTopicId, int aLinearPos) {
  Logged<void>(rtl::Format(QStringLiteral("TVlxUI.SetCurrentTopicAndPlaceCursor(\"%s\", %d)"), {aTopicId, aLinearPos}),
               [&] {
                 // Stored before the topic is shown, because ApplyTo reads FRequest and may run
                 // during ShowWithRequest.
                 FRequest.LinearPos = aLinearPos;
                 ShowWithRequest(aTopicId);
               });
}

void TVlxUI::SetCurrentTopicAndSelect(const QString& aTopicId, int aSelectionStart, int aSelectionLength) {
  Logged<void>(rtl::Format(QStringLiteral("TVlxUI.SetCurrentTopicAndSelect(\"%s\", %d, %d)"),
                           {aTopicId, aSelectionStart, aSelectionLength}),
               [&] {
                 FRequest.SelectionStart = aSelectionStart;
                 FRequest.SelectionLength = aSelectionLength;
                 ShowWithRequest(aTopicId);
               });
}

void TVlxUI::SetCurrentTopicAndShowCheckpoint(const QString& aTopicId, const QString& aCheckpointName) {
  Logged<void>(rtl::Format(QStringLiteral("TVlxUI.SetCurrentTopicAndShowCheckpoint(\"%s\", \"%s\")"),
                           {aTopicId, aCheckpointName}),
               [&] {
                 FRequest.CheckpointToShow = aCheckpointName;
                 ShowWithRequest(aTopicId);
               });
}

void TVlxUI::ApplyTo(QObject* aControl) {
  // A caret position of 0 is a real request, since only negative numbers count as unset.
  if (!aControl || !ApplyRequest || FRequest.IsEmpty()) return;
  // The callback gets a copy, so its argument stays the same even if FRequest changes while it
  // runs.
  const TVlxUIRequest request = FRequest;
  try {
    if (!ApplyRequest(aControl, request)) return;
  } catch (...) {
    // A request that raised is dropped, so the next editor that becomes ready does not repeat the
    // failure. A result of false keeps it for a later control.
    FRequest = TVlxUIRequest();
    throw;
  }
  FRequest = TVlxUIRequest();
}

}  // namespace vlx::app

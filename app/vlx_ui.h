// What the user interface shows, for code and scripts (script object VlxUI): the current topic and
// keyword (the rows of the data connection's designed tables, which the main window's trees
// follow), the current page frame, the topic editor's control, and navigation to a topic with the
// caret placed, a range selected or an anchor shown. One instance per run, made by the start-up
// loader in every run mode.
//
// The window's side is a seam: the frame and the topic editor's control are asked through the
// events service (nil without a window), and a pending navigation request is applied to a control
// by ApplyRequest, which the window installs. Without it (a command run) a request stays pending.
// Every operation logs a failure under "TVlxUI.<operation>(...)" and raises it again.
// Main thread only.
#pragma once

#include <QString>
#include <functional>
#include <memory>

class QObject;

namespace vlx::services {
class IVlxCliServiceDebugLogging;
class IVlxCliServiceEvents;
class TVlxEventSubscription;
}  // namespace vlx::services

namespace vlx::data {
class TVlxDataSession;
}

namespace vlx::app {

// A navigation request waiting for the topic editor: a caret position, a range, or an anchor name
// (linear positions; -1 and empty when unset).
struct TVlxUIRequest {
  QString CheckpointToShow;
  int LinearPos = -1;
  int SelectionStart = -1;
  int SelectionLength = -1;
  bool IsEmpty() const {
    return CheckpointToShow.isEmpty() && LinearPos < 0 && SelectionStart < 0 && SelectionLength < 0;
  }
};

class TVlxUI {
 public:
  explicit TVlxUI(data::TVlxDataSession& aSession);
  ~TVlxUI();
  TVlxUI(const TVlxUI&) = delete;
  TVlxUI& operator=(const TVlxUI&) = delete;

  static QString ClassName() { return QStringLiteral("TVlxUI"); }

  // The answers of OnCurrentFrameNeeded and OnTopicEditorZvEditorNeeded; nullptr without a window.
  QObject* GetCurrentFrame();
  QObject* GetTopicEditorObject();
  // "idkeywords" / "idtopics" of the designed table's current row; '' without an open table.
  QString GetCurrentKeyword();
  QString GetCurrentTopic();
  // Move the designed table's cursor to the row with exactly that id; false (cursor kept) when
  // there is none.
  bool SetCurrentKeyword(const QString& aKeywordId);
  bool SetCurrentTopic(const QString& aTopicId);
  // Record the request, then show the topic: the request is applied when its topic editor is
  // ready, or at once when the topic is already current.
  void SetCurrentTopicAndPlaceCursor(const QString& aTopicId, int aLinearPos);
  void SetCurrentTopicAndSelect(const QString& aTopicId, int aSelectionStart, int aSelectionLength);
  void SetCurrentTopicAndShowCheckpoint(const QString& aTopicId, const QString& aCheckpointName);
  bool _GetIsTranslating() const { return FIsTranslating; }
  void _SetIsTranslating(bool isTranslating) { FIsTranslating = isTranslating; }

  const TVlxUIRequest& PendingRequest() const { return FRequest; }
  // The window's application of a request to a control: false when the control is no rich-text
  // view (the request then stays pending); otherwise the request is cleared, also when it raises.
  std::function<bool(QObject* aControl, const TVlxUIRequest& aRequest)> ApplyRequest;
  // The window's showing of the topic SetCurrentTopic made current (the trees follow the table;
  // until they exist the window is told); unset in a command run.
  std::function<void(const QString& aTopicId)> ShowTopic;

 private:
  void ShowWithRequest(const QString& aTopicId);
  void ApplyTo(QObject* aControl);
  template <class R, class F>
  R Logged(const QString& aTitle, F aBody);
  bool LocateDesigned(const char* aTable, const char* aField, const QString& anId);
  QString CurrentOfDesigned(const char* aTable, const char* aField);

  data::TVlxDataSession& FSession;
  bool FIsTranslating = false;
  TVlxUIRequest FRequest;
  std::shared_ptr<services::IVlxCliServiceDebugLogging> FSvcDebugLogging;
  std::shared_ptr<services::IVlxCliServiceEvents> FSvcEvents;
  std::unique_ptr<services::TVlxEventSubscription> FEditorReady;
};

}  // namespace vlx::app

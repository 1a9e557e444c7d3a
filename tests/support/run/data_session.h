// The data client of a run for tests: the run's data session (the container's, run_services.h)
// with its data connection module over the real server library and every business object over
// its API clone, made as the start-up loader makes them (without the objects of the layers above
// the data client). The destructor closes the open project and frees them all; the session's
// references are null again afterwards. Builds the test container first. One at a time.
#pragma once

#include <QString>

#include "data/session/data_session.h"

namespace vlx::test {

class TTestDataSession {
 public:
  // The server library built with the tests unless another path is given.
  explicit TTestDataSession(const QString& aServerLibrary = QString());
  ~TTestDataSession();
  TTestDataSession(const TTestDataSession&) = delete;
  TTestDataSession& operator=(const TTestDataSession&) = delete;

  data::TVlxDataSession& Session() const { return FSession; }

 private:
  data::TVlxDataSession& FSession;
};

}  // namespace vlx::test

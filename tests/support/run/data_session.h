// The data client of a run for tests: the data connection module over the real server library
// and every business object over its API clone, made as the start-up loader makes them (without
// the objects of the layers above the data client). The destructor closes the open project and
// frees them all; the global references are null again afterwards. Builds the test container
// (run_services.h) first. One at a time.
#pragma once

#include <QString>

namespace vlx::test {

class TTestDataSession {
 public:
  // The server library built with the tests unless another path is given.
  explicit TTestDataSession(const QString& aServerLibrary = QString());
  ~TTestDataSession();
  TTestDataSession(const TTestDataSession&) = delete;
  TTestDataSession& operator=(const TTestDataSession&) = delete;
};

}  // namespace vlx::test

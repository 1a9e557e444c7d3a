// A test server library: the echo services behind the exported message entry points.
#include "tests/platform/remoting/echo_service.h"
#include "tests/platform/remoting/test_library.h"

VLX_TEST_SERVER_LIBRARY(vlx::remoting::test::RegisterEchoServices)

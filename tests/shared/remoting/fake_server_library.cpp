// A test project server library: the fake services behind the exported message entry points.
#include "tests/platform/remoting/test_library.h"
#include "tests/shared/remoting/fake_services.h"

VLX_TEST_SERVER_LIBRARY(vlx::libvlx5::test::RegisterFakeServices)

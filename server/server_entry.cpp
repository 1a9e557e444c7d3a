// Entry points of the project server library vlx6lsvr. The message entry points come with the
// remoting layer; for now the library only carries its version.
#include "server/server_version.h"

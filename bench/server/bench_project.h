// The project file the server benchmarks work on: a new project with N topics, each with a
// description, a help id and a 600-byte content.
#pragma once

#include <QString>

namespace vlx::server::bench {

void MakeProject(const QString& aFile, int aTopics);

}  // namespace vlx::server::bench

// A second process for the server tests. It loads vlx6lsvr by the absolute path it is given and
//   hold <library> <project>             opens the project, prints "open" and keeps it open until
//                                        its standard input ends;
//   save-loop <library> <project> <tag>  opens the project and saves again and again, each round
//                                        one save (BeginSave to EndSave): it adds the topics
//                                        "<tag>N<n>K<k>" (k < 40) with their contents, renames the
//                                        root topic and stores the library content "<tag>L<n>",
//                                        then prints "saved <n>";
//   new-loop <library> <folder>          makes the projects "<folder>/p<n>.vlx" one after the
//                                        other, closing each, and prints "made <n>".
// Failures print "error: <message>" and end with exit code 1.
#include <QCoreApplication>
#include <QString>
#include <QTextStream>
#include <cstdio>
#include <iostream>
#include <string>

#include "platform/dataset/binary.h"
#include "platform/dataset/memtable.h"
#include "platform/remoting/dll_channel.h"
#include "shared/remoting/libvlx5_intf.h"
#include "shared/schema/datasets.h"

using namespace vlx;

namespace {

void Say(const QString& aLine) {
  std::fputs((aLine + u'\n').toUtf8().constData(), stdout);
  std::fflush(stdout);
}

int Run(const QStringList& aArgs) {
  if (aArgs.size() < 4)
    throw rtl::Exception(QStringLiteral("usage: hold|save-loop|new-loop <library> <project or folder> [tag]"));
  auto channel = std::make_shared<remoting::TDllChannel>(aArgs[2]);
  libvlx5::Tu_Svr_SvcLogin_Proxy login(channel, QUuid::createUuid());
  libvlx5::Tu_Svr_SvcVlx5_Proxy project(channel, login.Service()->ClientId());
  libvlx5::UserInfo info;
  if (!login.Login(QStringLiteral("HomeSession"), QStringLiteral("HomeSession"), info))
    throw rtl::Exception(QStringLiteral("The login was refused"));
  if (aArgs[1] == u"new-loop") {
    for (int n = 1;; ++n) {
      project.NewProject(aArgs[3] + QStringLiteral("/p%1.vlx").arg(n));
      project.CloseProject();
      Say(QStringLiteral("made %1").arg(n));
    }
  }
  project.OpenProject(aArgs[3], false);

  if (aArgs[1] == u"hold") {
    Say(QStringLiteral("open"));
    std::string line;
    while (std::getline(std::cin, line)) {}
    project.CloseProject();
    return 0;
  }

  const QString tag = aArgs.value(4, QStringLiteral("T"));
  dataset::TMemDataTable topics(schema::DatasetSchema(QStringLiteral("topics")));
  topics.Open();
  topics.LoadData(dataset::LoadDataPacket(project.GetData({QStringLiteral("topics")}, {})).front());
  for (int n = 1;; ++n) {
    project.BeginSave();
    QStringList ids;
    for (int k = 0; k < 40; ++k) {
      ids << (tag + QStringLiteral("N%1K%2").arg(n).arg(k)).rightJustified(32, u'0');
      topics.Append();
      topics.FieldByName(QStringLiteral("idtopics")).SetAsString(ids.back());
      topics.FieldByName(QStringLiteral("caption")).SetAsString(QStringLiteral("Topic %1").arg(n));
      topics.Post();
    }
    topics.First();
    topics.Edit();
    topics.FieldByName(QStringLiteral("caption")).SetAsString(QStringLiteral("Saved %1").arg(n));
    topics.Post();
    std::vector<dataset::TDelta> back =
        dataset::LoadDeltaPacket(project.UpdateData(dataset::SaveDeltaPacket({topics.GetDelta()})));
    project.SetLibraryItemContent((tag + QStringLiteral("L%1").arg(n)).rightJustified(32, u'0'),
                                  QByteArray(5000 + n, char('A' + n % 26)));
    for (const QString& id : ids) project.SetTopicContent(id, QByteArray(1000 + n % 100, char('a' + n % 26)));
    project.EndSave(true);
    if (!topics.MergeDelta(back.front()).empty()) throw rtl::Exception(QStringLiteral("A change failed"));
    Say(QStringLiteral("saved %1").arg(n));
  }
}

}  // namespace

int main(int argc, char** argv) {
  QCoreApplication app(argc, argv);
  try {
    return Run(app.arguments());
  } catch (const std::exception& e) {
    Say(QStringLiteral("error: ") + rtl::ExceptionMessage(e));
    return 1;
  }
}

// toVANTRA: hands estimating projects over to the VANTRA ERP import folder.
#include <QApplication>

#include "app/main_frm.h"
#include "app/single_instance.h"
#include "app/termination.h"
#include "platform/folders.h"

int main(int argc, char* argv[]) {
  using namespace tovantra;
  QApplication application(argc, argv);
  QApplication::setApplicationName("toVantra");

  const QString executable = QCoreApplication::applicationFilePath();
  app::SingleInstance guard(app::SingleInstance::KeyFor(executable));
  if (!guard.TryBecomeFirst()) {
    guard.SignalFirst();
    return 0;
  }

  app::TtoVTmainFrm mainFrm({{executable, platform::systemEnvironment()}, nullptr, {}, {}});
  QObject::connect(&guard, &app::SingleInstance::ActivationRequested, &mainFrm,
                   &app::TtoVTmainFrm::BringToFront);
  app::CloseOnTermination(&mainFrm);
  mainFrm.show();
  return QApplication::exec();
}

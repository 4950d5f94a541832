// Stands in for a running first copy of the program: takes the single-instance lock under the
// key it is given, says "first" on its output and runs until it is killed.
#include <QCoreApplication>
#include <cstdio>

#include "app/single_instance.h"

int main(int argc, char* argv[]) {
  QCoreApplication application(argc, argv);
  if (argc < 2) return 2;
  tovantra::app::SingleInstance first(QString::fromLocal8Bit(argv[1]));
  if (!first.TryBecomeFirst()) return 1;
  std::puts("first");
  std::fflush(stdout);
  return QCoreApplication::exec();
}

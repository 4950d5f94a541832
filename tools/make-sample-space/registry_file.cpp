#include "registry_file.h"

#include <QDir>
#include <QStringList>

namespace tovantra::samplespace {

namespace {

QString keyLine(const QString& subKey) {
  return QStringLiteral("[HKEY_LOCAL_MACHINE\\%1%2]")
      .arg(kApplicationKey, subKey.isEmpty() ? QString() : QLatin1Char('\\') + subKey);
}

QString valueLine(const QString& name, const QString& value) {
  return regString(name) + QLatin1Char('=') + regString(value);
}

// Labels renamed in the application's options; the others are absent and read as their defaults.
// Both material labels carry the same name, which the application shows with a suffix.
QStringList labelValues() {
  const char* renamed[][2] = {{"Location1", "Area"},     {"Contact1", "Owner"},
                              {"Contact2", "Architect"}, {"Markup2", "Fee"},
                              {"Material1", "Supply"},   {"Material2", "Supply"},
                              {"Labor1", "Shop"},        {"Labor2", "Field"},
                              {"Mile1", "Ordered"},      {"Mile2", "Delivered"}};
  QStringList lines;
  for (const auto& r : renamed)
    lines << valueLine(QString::fromLatin1(r[0]), QString::fromLatin1(r[1]));
  return lines;
}

// The recent projects and, for the first user, the project spaces opened before: a folder that is
// no project space any more and the space itself.
QStringList userLines(const UserPlan& user, bool first, const QString& dataPath) {
  const QString users = QStringLiteral("USERS\\") + user.name;
  QStringList lines{keyLine(users), QString(), keyLine(users + QStringLiteral("\\MRULIST"))};
  for (int i = 0; i < user.recentProjects.size(); ++i)
    lines << valueLine(QStringLiteral("MRU%1").arg(i + 1), user.recentProjects[i]);
  if (first) {
    lines << valueLine(QStringLiteral("PATH1"),
                       QDir::toNativeSeparators(dataPath + QStringLiteral("/Archive")))
          << valueLine(QStringLiteral("PATH2"), QDir::toNativeSeparators(dataPath));
  }
  return lines << QString();
}

}  // namespace

QString regString(const QString& value) {
  QString escaped = value;
  escaped.replace(QLatin1Char('\\'), QStringLiteral("\\\\"))
      .replace(QLatin1Char('"'), QStringLiteral("\\\""));
  return QLatin1Char('"') + escaped + QLatin1Char('"');
}

QString registryText(const SpacePlan& plan, const QString& dataPath) {
  QStringList lines{QStringLiteral("Windows Registry Editor Version 5.00"),
                    QString(),
                    keyLine(QString()),
                    QString(),
                    keyLine(QStringLiteral("SYSTEM")),
                    valueLine(QStringLiteral("DATAPATH"), QDir::toNativeSeparators(dataPath)),
                    valueLine(QStringLiteral("LASTUSER"), plan.lastUser),
                    valueLine(QStringLiteral("VERSION"), QStringLiteral("2.0.3.17")),
                    QStringLiteral("\"REGISTERED\"=dword:00000001"),
                    QString(),
                    keyLine(QStringLiteral("Labels"))};
  lines << labelValues() << QString() << keyLine(QStringLiteral("USERS")) << QString();
  for (std::size_t i = 0; i < plan.users.size(); ++i)
    if (!plan.users[i].recentProjects.isEmpty())
      lines << userLines(plan.users[i], i == 0, dataPath);
  return lines.join(QStringLiteral("\r\n"));
}

}  // namespace tovantra::samplespace

// registry.reg beside the space carries what the application keeps in the registry: data path,
// last user, renamed labels, and per user the recent projects and project spaces.
#include "registry_file.h"
#include "space_fixture.h"

#include <QDir>
#include <QFile>
#include <QHash>
#include <QRegularExpression>

#include <gtest/gtest.h>

using namespace tovantra::samplespace::testing;

namespace {

// The application key in lower case, with a trailing backslash. parse lowers each key before
// comparing it with this. Chopping the backslash lets the application key itself pass the check.
// Taking the part past this prefix turns "[HKEY_LOCAL_MACHINE\...\2.0\System]" into "system".
const QString kRoot =
    QStringLiteral("hkey_local_machine\\software\\corvane software corp.\\quantiv\\2.0\\");

// registry.reg is written beside the System and Projects folders of the small space.
QByteArray registryBytes() {
  QFile f(QDir(smallSpace()).filePath(QStringLiteral("registry.reg")));
  EXPECT_TRUE(f.open(QIODevice::ReadOnly));
  return f.readAll();
}

// Key path (lower case, below the application's key) -> value name -> string value.
using Keys = QHash<QString, QHash<QString, QString>>;

QString unescape(const QString& s) {
  QString out;
  for (int i = 0; i < s.size(); ++i) out += s[i] == u'\\' && i + 1 < s.size() ? s[++i] : s[i];
  return out;
}

// Lines are split on CRLF only. A "[...]" line sets the current key and creates it even if it
// holds no values. Lines of the form "name"="value" are filed under the current key. Every other
// line is ignored, including the header, blank lines and lines whose value is not a quoted string.
Keys parse(const QString& text) {
  static const QRegularExpression value(
      QStringLiteral(R"re(^"((?:[^"\\]|\\.)*)"="((?:[^"\\]|\\.)*)"$)re"));
  Keys keys;
  QString key;
  for (const QString& line : text.split(QStringLiteral("\r\n"))) {
    if (line.startsWith(u'[')) {
      key = line.mid(1, line.size() - 2).toLower();
      EXPECT_TRUE(key.startsWith(kRoot.chopped(1))) << line.toStdString();
      key = key.mid(kRoot.size());
      keys[key];
    } else if (const auto m = value.match(line); m.hasMatch()) {
      keys[key].insert(unescape(m.captured(1)), unescape(m.captured(2)));
    }
  }
  return keys;
}

}  // namespace

// The header must be followed by a blank line. Counting LF equal to CRLF means no line ends with a
// bare LF. The file must end with CRLF.
TEST(Registry, EditorExportFormatWithWindowsLineEnds) {
  const QByteArray bytes = registryBytes();
  EXPECT_TRUE(bytes.startsWith("Windows Registry Editor Version 5.00\r\n\r\n"));
  EXPECT_EQ(bytes.count("\n"), bytes.count("\r\n"));
  EXPECT_TRUE(bytes.endsWith("\r\n"));
}

// DATAPATH must be the space's absolute native path and contain System. LASTUSER must match a user
// name in column 0 of Users; if several rows match, the last one decides whether Fullname is set.
TEST(Registry, SystemKeyNamesTheSpaceAndAUserWithDetails) {
  const Keys keys = parse(QString::fromUtf8(registryBytes()));
  const auto system = keys.value(QStringLiteral("system"));
  EXPECT_EQ(system.value(QStringLiteral("DATAPATH")),
            QDir::toNativeSeparators(QDir(smallSpace()).absolutePath()));
  EXPECT_TRUE(QDir(system.value(QStringLiteral("DATAPATH"))).exists(QStringLiteral("System")));
  const QString user = system.value(QStringLiteral("LASTUSER"));
  const TableData users = readTable(systemFolder(), QStringLiteral("users"));
  bool found = false;
  for (std::size_t r = 0; r < users.rows.size(); ++r)
    if (users.rows[r][0].toText() == user) found = !users.at(r, "Fullname").isNull();
  EXPECT_TRUE(found) << user.toStdString();
}

// Some labels must be present but not all of them; a label that is absent keeps its default.
TEST(Registry, SomeLabelsRenamedTheRestLeftToTheirDefaults) {
  const auto labels = parse(QString::fromUtf8(registryBytes())).value(QStringLiteral("labels"));
  const QStringList stored{"Location1",   "Location2",   "Location3", "Location4",   "Contact1",
                           "Contact2",    "Contact3",    "Contact4",  "Alteration1", "Alteration2",
                           "Alteration3", "Alteration4", "Markup1",   "Markup2",     "Material1",
                           "Material2",   "Labor1",      "Labor2"};
  int present = 0;
  for (const QString& name : stored) present += labels.contains(name) ? 1 : 0;
  EXPECT_GT(present, 0);
  EXPECT_LT(present, stored.size());
}

// The user name is lowered because parse lowers key paths. MRU1 to MRU5 must all be set, with at
// least two and at most four of them found among the catalogue titles. PATH1 to PATH4 must include
// this space.
TEST(Registry, LastUserHasFiveRecentProjectsAndTheSpaceAmongItsProjectSpaces) {
  const Keys keys = parse(QString::fromUtf8(registryBytes()));
  const QString user =
      keys.value(QStringLiteral("system")).value(QStringLiteral("LASTUSER")).toLower();
  const auto mru = keys.value(QStringLiteral("users\\%1\\mrulist").arg(user));
  const TableData projname = readTable(systemFolder(), QStringLiteral("Projname"));
  QStringList titles;
  for (std::size_t r = 0; r < projname.rows.size(); ++r)
    titles << projname.at(r, "LongName").toText();
  int known = 0;
  for (int n = 1; n <= 5; ++n) {
    const QString title = mru.value(QStringLiteral("MRU%1").arg(n));
    EXPECT_FALSE(title.isEmpty()) << n;
    known += titles.contains(title) ? 1 : 0;
  }
  EXPECT_GE(known, 2);
  EXPECT_LT(known, 5) << "one recent title is no longer in the catalogue";
  QStringList spaces;
  for (int n = 1; n <= 4; ++n) spaces << mru.value(QStringLiteral("PATH%1").arg(n));
  EXPECT_TRUE(spaces.contains(QDir::toNativeSeparators(QDir(smallSpace()).absolutePath())));
}

TEST(Registry, StringValuesEscapeBackslashesAndQuotes) {
  // The value is wrapped in quotes, and each backslash and quote is escaped: C:\Data "Q" becomes
  // "C:\\Data \"Q\"".
  const QString escaped = tovantra::samplespace::regString(QStringLiteral("C:\\Data \"Q\""));
  EXPECT_EQ(escaped, QStringLiteral("\"C:\\\\Data \\\"Q\\\"\""));
}

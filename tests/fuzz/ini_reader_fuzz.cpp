// Fuzz target: a settings file read as the program reads it (every section, every key the file
// names, as text and as a number), then one value written into it, which must read back as
// written whatever the file held before. Set TMPDIR to a memory file system (/dev/shm): each
// input is written to a file and each write is synced.
#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <cstdint>
#include <cstdlib>

#include "platform/ini_file.h"

namespace {

using tovantra::platform::IniFile;

void writeInput(const QString& path, const std::uint8_t* data, std::size_t size) {
  QFile f(path);
  if (f.open(QIODevice::WriteOnly | QIODevice::Truncate))
    f.write(reinterpret_cast<const char*>(data), qint64(size));
}

// The key names the file's lines offer: what stands before each '='.
QStringList namedKeys(const std::uint8_t* data, std::size_t size) {
  QStringList keys;
  const QString text = QString::fromLatin1(reinterpret_cast<const char*>(data), qsizetype(size));
  for (const QString& line : text.split('\n'))
    if (const qsizetype eq = line.indexOf('='); eq > 0) keys << line.left(eq);
  return keys;
}

void readEverything(const IniFile& ini, const QStringList& keys) {
  for (const QString& section : ini.ReadSections()) {
    ini.SectionExists(section);
    for (const QString& key : keys) {
      ini.ReadString(section, key, QStringLiteral("-"));
      ini.ReadInteger(section, key, -1);
    }
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  static QTemporaryDir dir;
  static const QString path = QDir(dir.path()).filePath(QStringLiteral("toVANTRA.INI"));
  writeInput(path, data, size);
  IniFile ini(path);
  readEverything(ini, namedKeys(data, size));
  const QString inbox = QStringLiteral("C:\\VANTRA\\Inbox");
  ini.WriteString(QStringLiteral("VANTRA"), QStringLiteral("Inbox"), inbox);
  if (ini.ReadString(QStringLiteral("vantra"), QStringLiteral("INBOX"), QString()) != inbox)
    std::abort();
  return 0;
}

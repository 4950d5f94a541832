// A settings file with the rules of the Windows profile functions, so that a file made by the
// Windows program reads the same here and a file written here reads the same there.
#pragma once

#include <QString>
#include <QStringList>

namespace tovantra::platform {

// Section and key names match without regard to case; lines, comments and order are kept;
// each write goes to the file at once and a refused write raises WriteError
// ("Unable to write to <path>").
class IniFile {
 public:
  explicit IniFile(QString path) : path_(std::move(path)) {}

  const QString& path() const { return path_; }

  QString ReadString(const QString& section, const QString& key, const QString& fallback) const;
  // A value that is not an integer (decimal, or hexadecimal with "$" or "0x") reads as fallback.
  int ReadInteger(const QString& section, const QString& key, int fallback) const;
  // Any integer other than 0 is true.
  bool ReadBool(const QString& section, const QString& key, bool fallback) const;
  bool SectionExists(const QString& section) const;
  QStringList ReadSections() const;

  void WriteString(const QString& section, const QString& key, const QString& value);
  void WriteInteger(const QString& section, const QString& key, int value);
  void WriteBool(const QString& section, const QString& key, bool value);

 private:
  QString path_;
};

// Parses an integer as the Windows program's settings reader did; false when it is none.
bool parseProfileInteger(const QString& text, int& value);

}  // namespace tovantra::platform

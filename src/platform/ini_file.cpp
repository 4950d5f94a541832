/*
 * Reads and edits a settings file as whole lines. Every call reads the file afresh; a section runs
 * from its header to the next header line, and a key is the trimmed text before the first '=' of a
 * line in that body. A write changes or adds one line, keeps the rest, and writes the whole file
 * back.
 */
#include "platform/ini_file.h"

#include <optional>

#include "platform/text_file.h"

namespace tovantra::platform {

namespace {

// Text after the closing bracket is ignored, so "[Main] ; note" names Main; a line with '[' but no
// ']' is body text.
std::optional<QString> sectionName(const QString& line) {
  const QString text = line.trimmed();
  if (!text.startsWith('[')) return std::nullopt;
  const qsizetype close = text.indexOf(']');
  if (close < 0) return std::nullopt;
  return text.mid(1, close - 1).trimmed();
}

bool sameName(const QString& a, const QString& b) {
  return a.trimmed().compare(b.trimmed(), Qt::CaseInsensitive) == 0;
}

// Lines [first, end) of a section's body.
struct SectionSpan {
  qsizetype header = -1;
  qsizetype end = -1;
};

// The first section with the name wins, so a later duplicate is neither read nor written.
SectionSpan findSection(const QStringList& lines, const QString& section) {
  for (qsizetype i = 0; i < lines.size(); ++i) {
    const auto name = sectionName(lines[i]);
    if (!name || !sameName(*name, section)) continue;
    qsizetype end = i + 1;
    while (end < lines.size() && !sectionName(lines[end])) ++end;
    return {i, end};
  }
  return {};
}

qsizetype findKey(const QStringList& lines, const SectionSpan& span, const QString& key) {
  for (qsizetype i = span.header + 1; i < span.end; ++i) {
    const qsizetype eq = lines[i].indexOf('=');
    // Lines beginning with ';', and lines with nothing before '=', are not keys; the first match
    // in the body wins.
    if (eq > 0 && !lines[i].trimmed().startsWith(';') && sameName(lines[i].left(eq), key)) return i;
  }
  return -1;
}

QString unquoted(const QString& value) {
  // Only a pair of the same quote is removed: 'a' gives a, while "a' stays as it is.
  if (value.size() >= 2 && (value.front() == '"' || value.front() == '\'') &&
      value.back() == value.front())
    return value.mid(1, value.size() - 2);
  return value;
}

QStringList currentLines(const QString& path) {
  return readLines(path).value_or(QStringList{});
}

// The file as it stands, so that a write keeps its encoding and line ends.
TextContent currentText(const QString& path) {
  return readText(path).value_or(TextContent{});
}

}  // namespace

bool parseProfileInteger(const QString& text, int& value) {
  QString digits = text.trimmed();
  bool negative = false;
  if (digits.startsWith('-') || digits.startsWith('+')) {
    negative = digits.startsWith('-');
    digits = digits.mid(1);
  }
  int base = 10;
  if (digits.startsWith('$')) {
    base = 16;
    digits = digits.mid(1);
  } else if (digits.startsWith("0x", Qt::CaseInsensitive)) {
    base = 16;
    digits = digits.mid(2);
  }
  // A second sign, before or after the prefix, is rejected: "--5" and "$-5" are not integers.
  if (digits.isEmpty() || digits.startsWith('-') || digits.startsWith('+')) return false;
  bool ok = false;
  const qlonglong magnitude = digits.toLongLong(&ok, base);
  if (!ok) return false;
  const qlonglong signedValue = negative ? -magnitude : magnitude;
  // Decimal text must fit a signed 32-bit int, so "3000000000" is refused; hexadecimal text is
  // limited by its magnitude alone, up to 0xFFFFFFFF.
  if (base == 10 && (signedValue < INT32_MIN || signedValue > INT32_MAX)) return false;
  if (base == 16 && magnitude > 0xFFFFFFFFLL) return false;
  // Hexadecimal texts cover the full 32 bits, as "$FFFFFFFF" meant -1 to the Windows program.
  value = static_cast<int>(static_cast<qint32>(static_cast<quint32>(signedValue)));
  return true;
}

QString IniFile::ReadString(const QString& section, const QString& key,
                            const QString& fallback) const {
  const QStringList lines = currentLines(path_);
  const SectionSpan span = findSection(lines, section);
  if (span.header < 0) return fallback;
  const qsizetype at = findKey(lines, span, key);
  if (at < 0) return fallback;
  // A key with nothing after '=' reads as an empty string, not as the fallback.
  return unquoted(lines[at].mid(lines[at].indexOf('=') + 1).trimmed());
}

int IniFile::ReadInteger(const QString& section, const QString& key, int fallback) const {
  int value = 0;
  // An empty text never parses, so a missing key gives the fallback.
  return parseProfileInteger(ReadString(section, key, QString()), value) ? value : fallback;
}

bool IniFile::ReadBool(const QString& section, const QString& key, bool fallback) const {
  // Texts such as "true" are not integers and give the fallback.
  return ReadInteger(section, key, fallback ? 1 : 0) != 0;
}

bool IniFile::SectionExists(const QString& section) const {
  return findSection(currentLines(path_), section).header >= 0;
}

QStringList IniFile::ReadSections() const {
  QStringList names;
  for (const QString& line : currentLines(path_)) {
    if (const auto name = sectionName(line)) names << *name;
  }
  return names;
}

void IniFile::WriteString(const QString& section, const QString& key, const QString& value) {
  TextContent text = currentText(path_);
  QStringList& lines = text.lines;
  const SectionSpan span = findSection(lines, section);
  if (span.header < 0) {
    // A missing section goes at the end of the file, with its header and the key.
    lines << "[" + section + "]" << key + "=" + value;
  } else if (const qsizetype at = findKey(lines, span, key); at >= 0) {
    // Keep the file's own spelling of the key: only the value changes.
    lines[at] = lines[at].left(lines[at].indexOf('=')).trimmed() + "=" + value;
  } else {
    // Blank lines that end the section are stepped over, so the new key follows the section's last
    // entry and the blank line before the next header stays in place.
    qsizetype insertAt = span.end;
    while (insertAt > span.header + 1 && lines[insertAt - 1].trimmed().isEmpty()) --insertAt;
    lines.insert(insertAt, key + "=" + value);
  }
  writeTextOrThrow(path_, text);
}

void IniFile::WriteInteger(const QString& section, const QString& key, int value) {
  WriteString(section, key, QString::number(value));
}

void IniFile::WriteBool(const QString& section, const QString& key, bool value) {
  WriteString(section, key, value ? "1" : "0");
}

}  // namespace tovantra::platform

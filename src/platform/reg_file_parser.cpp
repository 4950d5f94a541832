/*
 * Parses the text of a registry export into keys and values held in a RegFileKeys. parse() joins
 * continued physical lines into logical lines and takes the first non-empty one as the header,
 * which sets whether hex text data is UTF-16 and whether Wine's syntax applies. Each later line is
 * read as a comment, a key or a value. A key line sets values_, the map that the following value
 * lines write into. A line that fails throws RegLineError, which readLineOrSkip() records before
 * the parse moves on, while a bad header or an empty file throws RegistryError and ends the parse.
 */
#include "platform/reg_file_parser.h"

#include "platform/reg_text.h"
#include "platform/registry.h"

namespace tovantra::platform {

namespace {

// The first logical line must equal one of these exactly; only kHeaderV4 makes hex data be read as
// ANSI.
const char* const kHeaderV4 = "REGEDIT4";
const char* const kHeaderV5 = "Windows Registry Editor Version 5.00";
const char* const kHeaderWine = "WINE REGISTRY Version 2";

struct RootName {
  const char* longName;
  const char* shortName;
  TRegRoots root;
};

// Searched in order by rootNamed(); an empty short name means the root has no short form and
// matches only by its long name.
const RootName kRoots[] = {
    {"HKEY_CLASSES_ROOT", "HKCR", TRegRoots::CLASSES_ROOT},
    {"HKEY_CURRENT_USER", "HKCU", TRegRoots::CURRENT_USER},
    {"HKEY_LOCAL_MACHINE", "HKLM", TRegRoots::LOCAL_MACHINE},
    {"HKEY_USERS", "HKU", TRegRoots::USERS},
    {"HKEY_PERFORMANCE_DATA", "", TRegRoots::PERFORMANCE_DATA},
    {"HKEY_CURRENT_CONFIG", "HKCC", TRegRoots::CURRENT_CONFIG},
    {"HKEY_DYN_DATA", "", TRegRoots::DYN_DATA},
};

TRegRoots rootNamed(const QString& name) {
  for (const RootName& r : kRoots) {
    if (name.compare(r.longName, Qt::CaseInsensitive) == 0) return r.root;
    if (*r.shortName && name.compare(r.shortName, Qt::CaseInsensitive) == 0) return r.root;
  }
  // Only the first 40 characters of the name are quoted, which keeps the message short for a long
  // bad line.
  throw RegLineError{"unknown root key \"" + name.left(40) + "\""};
}

// Scans one physical line, carrying whether a quoted text is open from the line before; true
// when the line ends in a '\' outside quotes, which continues it on the next line. Carrying the
// state keeps a long run of continued lines linear.
bool endsContinued(const QString& piece, bool& quoted) {
  for (qsizetype i = 0; i < piece.size(); ++i) {
    // Inside quotes a backslash skips the next character, so an escaped quote does not close the
    // text; for example a"b\"c" ends still quoted.
    if (quoted && piece[i] == '\\') {
      ++i;
    } else if (piece[i] == '"') {
      quoted = !quoted;
    }
  }
  // The line is trimmed first, so spaces after the final backslash still let it continue.
  return !quoted && piece.trimmed().endsWith('\\');
}

// The line that starts at lines[i] with the lines that continue it; `i` ends on its last line.
QString logicalLine(const QStringList& lines, qsizetype& i) {
  QString line = lines[i].trimmed();
  bool quoted = false;
  // The check on i + 1 leaves a backslash on the file's last line in place, as there is no next
  // line to join.
  while (endsContinued(lines[i], quoted) && i + 1 < lines.size()) {
    // Drops the trailing backslash before joining; the next line is trimmed, so its indent is
    // dropped too.
    line.chop(1);
    line += lines[++i].trimmed();
  }
  return line;
}

QString upToNul(const QString& text) {
  // Text after an embedded NUL is dropped, for example "ab", NUL, "c" gives "ab".
  const qsizetype nul = text.indexOf(QChar(0));
  return nul < 0 ? text : text.left(nul);
}

QByteArray utf16Bytes(const QString& text) {
  // The string's UTF-16 code units in host byte order, two bytes each.
  return QByteArray(reinterpret_cast<const char*>(text.utf16()), text.size() * 2);
}

}  // namespace

class RegFileParser {
 public:
  // Each parser fills one fresh RegFileKeys, which is handed out in the returned content.
  explicit RegFileParser(const QString& source) : source_(source) {
    content_.keys = std::make_shared<RegFileKeys>();
  }

  RegFileContent parse(const QString& text) {
    const QStringList lines = text.split('\n');
    bool headerSeen = false;
    // lineNo_ is set before logicalLine() advances i, so messages name the line where a logical
    // line starts.
    for (qsizetype i = 0; i < lines.size(); ++i) {
      lineNo_ = i + 1;
      const QString line = logicalLine(lines, i);
      if (line.isEmpty()) continue;
      if (!headerSeen) {
        readHeader(line);
        headerSeen = true;
      } else {
        readLineOrSkip(line);
      }
    }
    if (!headerSeen) throw RegistryError(where() + "the file is empty");
    // content_ is moved out, which leaves the parser without its keys; parseRegFile() builds a new
    // parser for each text.
    return std::move(content_);
  }

 private:
  QString where() const { return source_ + ", line " + QString::number(lineNo_) + ": "; }

  void readHeader(QString line) {
    // A byte-order mark still left at the start is dropped before the header is compared.
    if (line.startsWith(QChar(0xFEFF))) line.remove(0, 1);
    // Every header but REGEDIT4, Wine's included, makes hex text data be read as UTF-16.
    unicode_ = line != kHeaderV4;
    wine_ = line == kHeaderWine;
    if (line != kHeaderV4 && line != kHeaderV5 && !wine_)
      throw RegistryError(where() + "not a registry export (the first line is \"" + line.left(60) +
                          "\")");
  }

  void readLineOrSkip(const QString& line) {
    try {
      readLine(line);
    } catch (const RegLineError& error) {
      // Only the first kSkippedLinesKept messages are kept, but every skipped line is counted.
      if (content_.skippedCount < Registry::kSkippedLinesKept)
        content_.skipped << where() + error.what;
      ++content_.skippedCount;
    }
  }

  void readLine(const QString& line) {
    if (line.startsWith(';') || (wine_ && line.startsWith('#'))) return;
    if (line.startsWith('[')) return readKeyLine(line);
    // Set while the current key is deleted or could not be read, so its values are dropped without
    // a message.
    if (ignoreValues_) return;
    // Reached only before the first key line, since each key line either sets values_ or sets
    // ignoreValues_.
    if (!values_) throw RegLineError{"a value before the first key"};
    readValue(line);
  }

  // The values under a deleted key go nowhere, as the registry editor ignores them; so do
  // those under a key line that cannot be read, which is reported once for them all.
  void readKeyLine(const QString& line) {
    // Reset before reading, so if readKey() throws, the values that follow stay ignored and only
    // the key line itself is reported.
    values_ = nullptr;
    ignoreValues_ = true;
    try {
      readKey(line);
    } catch (RegLineError& error) {
      error.what += " (the values under it are left out too)";
      throw;
    }
    // A deleting key line leaves values_ null, so the values under it are ignored.
    ignoreValues_ = values_ == nullptr;
  }

  void readKey(const QString& line) {
    if (wine_) {
      // Every Wine key is placed under HKEY_LOCAL_MACHINE.
      values_ = &content_.keys->makeKey(TRegRoots::LOCAL_MACHINE, readWineKeyPath(line));
      return;
    }
    // The last ']' closes the path, so in [HKCU\a]b] the path is HKCU\a]b.
    const qsizetype close = line.lastIndexOf(']');
    if (close < 0) throw RegLineError{"a key without its closing ']'"};
    QString path = line.mid(1, close - 1);
    // A path such as [-HKCU\Foo] deletes the key and everything below it.
    const bool remove = path.startsWith('-');
    if (remove) path.remove(0, 1);
    const qsizetype cut = path.indexOf('\\');
    // The root is the text before the first backslash; [HKCU] alone gives the root with an empty
    // path.
    const TRegRoots root = rootNamed(cut < 0 ? path : path.left(cut));
    path = cut < 0 ? QString() : path.mid(cut + 1);
    if (remove) {
      content_.keys->deleteKey(root, path);
    } else {
      values_ = &content_.keys->makeKey(root, path);
    }
  }

  void readValue(const QString& line) {
    qsizetype pos = 0;
    QString name;
    // '@' is the key's default value, stored under the empty name.
    if (line.startsWith('@')) {
      pos = 1;
    } else if (line.startsWith('"')) {
      name = readQuoted(line, pos, escapes());
    } else {
      throw RegLineError{"a line that is neither a key nor a value"};
    }
    while (pos < line.size() && line[pos].isSpace()) ++pos;
    // pos now points past the quoted name, or past '@'.
    if (pos >= line.size() || line[pos] != '=') throw RegLineError{"'=' expected after the name"};
    const QString data = line.mid(pos + 1).trimmed();
    // A "-" value deletes that value; names are stored lower-case so that lookups ignore case, and
    // a repeated name replaces the earlier value.
    if (data == "-") {
      values_->remove(name.toLower());
    } else {
      values_->insert(name.toLower(), readData(data));
    }
  }

  RegValue readData(const QString& data) const {
    if (data.startsWith('"')) {
      RegValue v;
      v.text = upToNul(quotedAlone(data, 0));
      return v;
    }
    if (data.startsWith("dword:", Qt::CaseInsensitive)) {
      // For example dword:0000001f gives 31; from 1 to 8 hexadecimal digits are taken.
      const std::optional<quint32> n = hexNumber(data.mid(6).trimmed(), 8);
      if (!n) throw RegLineError{"a dword that is not 1 to 8 hexadecimal digits"};
      RegValue v;
      v.kind = RegValue::Kind::Dword;
      v.dword = *n;
      return v;
    }
    // Checked before "hex", and only in Wine files.
    if (wine_ && data.startsWith("str(", Qt::CaseInsensitive)) return wineString(data);
    if (data.startsWith("hex", Qt::CaseInsensitive)) return hexValue(data);
    throw RegLineError{"a value of unknown form: " + data.left(40)};
  }

  // The quoted text at `pos`, which must end the line.
  QString quotedAlone(const QString& data, qsizetype pos) const {
    const QString text = readQuoted(data, pos, escapes());
    if (!data.mid(pos).trimmed().isEmpty()) throw RegLineError{"text after the closing quote"};
    return text;
  }

  // Wine writes string values of other types than REG_SZ as str(type):"text", the text without
  // its closing NUL.
  RegValue wineString(const QString& data) const {
    // For str(2):"%P%", close is 5 and mid(4, 1) gives the type 2; close > 4 requires at least one
    // type digit.
    const qsizetype close = data.indexOf("):");
    const auto type = close > 4 ? hexNumber(data.mid(4, close - 4), 8) : std::nullopt;
    if (!type || close + 2 >= data.size() || data[close + 2] != '"')
      throw RegLineError{"a malformed str() value"};
    const QString text = quotedAlone(data, close + 2);
    // A NUL is appended because Wine omits it, and the text is passed as UTF-16 bytes whatever the
    // header.
    return typedRegValue(*type, utf16Bytes(text + QChar(0)), RegTextBytes::Utf16);
  }

  RegValue hexValue(const QString& data) const {
    const qsizetype colon = data.indexOf(':');
    if (colon < 0) throw RegLineError{"a hex value without ':'"};
    const QString head = data.left(colon);
    quint32 type = 3;  // plain "hex:" is binary
    if (head.compare("hex", Qt::CaseInsensitive) != 0) {
      const bool framed = head.startsWith("hex(", Qt::CaseInsensitive) && head.endsWith(')');
      // For hex(7), mid(4, 1) gives 7; a head such as hexa or hex() has no number and is rejected.
      const auto n = framed ? hexNumber(head.mid(4, head.size() - 5), 8) : std::nullopt;
      if (!n) throw RegLineError{"a malformed hex value type"};
      type = *n;
    }
    // The text encoding follows the header: ANSI for REGEDIT4, UTF-16 otherwise.
    return typedRegValue(type, readHexBytes(data.mid(colon + 1)),
                         unicode_ ? RegTextBytes::Utf16 : RegTextBytes::Ansi);
  }

  RegEscapes escapes() const { return wine_ ? RegEscapes::Wine : RegEscapes::Editor; }

  QString source_;
  RegFileContent content_;
  qsizetype lineNo_ = 0;
  bool unicode_ = true;
  bool wine_ = false;
  // Points into the map of the current key; null before the first key line and after a deleted or
  // unreadable key.
  RegFileKeys::Values* values_ = nullptr;
  bool ignoreValues_ = false;
};

RegFileContent parseRegFile(const QString& text, const QString& source) {
  return RegFileParser(source).parse(text);
}

}  // namespace tovantra::platform

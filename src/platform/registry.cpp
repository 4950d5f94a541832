#include "platform/registry.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QStringDecoder>
#include <QStringList>

#include "platform/windows1252.h"

namespace tovantra::platform {

namespace {

const char* const kHeaderV4 = "REGEDIT4";
const char* const kHeaderV5 = "Windows Registry Editor Version 5.00";
const char* const kHeaderWine = "WINE REGISTRY Version 2";

struct RootName {
  const char* longName;
  const char* shortName;
  TRegRoots root;
};

const RootName kRoots[] = {
    {"HKEY_CLASSES_ROOT", "HKCR", TRegRoots::CLASSES_ROOT},
    {"HKEY_CURRENT_USER", "HKCU", TRegRoots::CURRENT_USER},
    {"HKEY_LOCAL_MACHINE", "HKLM", TRegRoots::LOCAL_MACHINE},
    {"HKEY_USERS", "HKU", TRegRoots::USERS},
    {"HKEY_PERFORMANCE_DATA", "", TRegRoots::PERFORMANCE_DATA},
    {"HKEY_CURRENT_CONFIG", "HKCC", TRegRoots::CURRENT_CONFIG},
    {"HKEY_DYN_DATA", "", TRegRoots::DYN_DATA},
};

// An empty name between two separators is kept: such a path names no key, as in the registry.
QString cleanKeyPath(QString keyPath) {
  if (keyPath.startsWith('\\')) keyPath.remove(0, 1);
  if (keyPath.endsWith('\\')) keyPath.chop(1);
  return keyPath.toLower();
}

// Whether the line ends in a '\' that continues it on the next line (not one inside a string).
bool continues(const QString& line) {
  bool quoted = false;
  for (int i = 0; i < line.size(); ++i) {
    if (quoted && line[i] == '\\') {
      ++i;
    } else if (line[i] == '"') {
      quoted = !quoted;
    }
  }
  return !quoted && line.trimmed().endsWith('\\');
}

}  // namespace

// Reads an export line by line; every error names the file and the line.
class RegFileParser {
 public:
  RegFileParser(Registry& registry, const QString& source) : reg_(registry), source_(source) {}

  void parse(const QString& text) {
    const QStringList lines = text.split('\n');
    bool headerSeen = false;
    for (int i = 0; i < lines.size(); ++i) {
      lineNo_ = i + 1;
      QString line = lines[i];
      while (continues(line) && i + 1 < lines.size()) {
        line = line.trimmed().chopped(1) + lines[++i].trimmed();
      }
      line = line.trimmed();
      if (line.isEmpty()) continue;
      if (!headerSeen) {
        readHeader(line);
        headerSeen = true;
        continue;
      }
      readLine(line);
    }
    if (!headerSeen) fail("the file is empty");
  }

 private:
  [[noreturn]] void fail(const QString& what) const {
    throw RegistryError(QString("%1, line %2: %3").arg(source_).arg(lineNo_).arg(what));
  }

  void readHeader(QString line) {
    if (line.startsWith(QChar(0xFEFF))) line.remove(0, 1);
    if (line == kHeaderV4) {
      unicode_ = false;
    } else if (line == kHeaderV5) {
      unicode_ = true;
    } else if (line == kHeaderWine) {
      unicode_ = true;
      wine_ = true;
    } else {
      fail("not a registry export (the first line is \"" + line.left(60) + "\")");
    }
  }

  void readLine(const QString& line) {
    if (line.startsWith(';') || (wine_ && line.startsWith('#'))) return;
    if (line.startsWith('[')) return readKey(line);
    if (!values_) fail("a value before the first key");
    readValue(line);
  }

  void readKey(const QString& line) {
    const int close = line.lastIndexOf(']');
    if (close < 0) fail("a key without its closing ']'");
    QString path = line.mid(1, close - 1);
    const bool remove = path.startsWith('-');
    if (remove) path.remove(0, 1);
    TRegRoots root = TRegRoots::LOCAL_MACHINE;
    if (wine_) {
      path.replace("\\\\", "\\");
    } else {
      const int cut = path.indexOf('\\');
      root = rootNamed(cut < 0 ? path : path.left(cut));
      path = cut < 0 ? QString() : path.mid(cut + 1);
    }
    if (remove) {
      reg_.deleteKey(root, path);
      values_ = nullptr;
    } else {
      values_ = &reg_.makeKey(root, path);
    }
  }

  TRegRoots rootNamed(const QString& name) const {
    for (const RootName& r : kRoots) {
      if (name.compare(r.longName, Qt::CaseInsensitive) == 0) return r.root;
      if (*r.shortName && name.compare(r.shortName, Qt::CaseInsensitive) == 0) return r.root;
    }
    fail("unknown root key \"" + name + "\"");
  }

  void readValue(const QString& line) {
    int pos = 0;
    QString name;
    if (line.startsWith('@')) {
      pos = 1;
    } else if (line.startsWith('"')) {
      name = quoted(line, pos);
    } else {
      fail("a line that is neither a key nor a value");
    }
    while (pos < line.size() && line[pos].isSpace()) ++pos;
    if (pos >= line.size() || line[pos] != '=') fail("'=' expected after the value name");
    const QString data = line.mid(pos + 1).trimmed();
    if (data == "-") {
      values_->remove(name.toLower());
      return;
    }
    values_->insert(name.toLower(), readData(data));
  }

  // The quoted text that starts at `pos`; `pos` ends after the closing quote.
  QString quoted(const QString& line, int& pos) const {
    QString out;
    for (int i = pos + 1; i < line.size(); ++i) {
      const QChar c = line[i];
      if (c == '"') {
        pos = i + 1;
        return out;
      }
      if (c != '\\' || i + 1 >= line.size()) {
        out += c;
        continue;
      }
      const QChar e = line[++i];
      if (e == '\\' || e == '"') {
        out += e;
      } else if (wine_ && e == 'n') {
        out += '\n';
      } else if (wine_ && e == 'r') {
        out += '\r';
      } else if (wine_ && e == 't') {
        out += '\t';
      } else if (wine_ && e == '0') {
        out += QChar(0);
      } else {
        out += '\\';
        out += e;
      }
    }
    fail("a text without its closing quote");
  }

  RegValue readData(const QString& data) const {
    RegValue v;
    if (data.startsWith('"')) {
      int pos = 0;
      v.text = quoted(data, pos);
      if (!data.mid(pos).trimmed().isEmpty()) fail("text after the closing quote");
      return v;
    }
    if (data.startsWith("dword:", Qt::CaseInsensitive)) {
      bool ok = false;
      const QString digits = data.mid(6).trimmed();
      v.dword = digits.toUInt(&ok, 16);
      if (!ok || digits.size() > 8) fail("a dword that is not 1 to 8 hexadecimal digits");
      v.kind = RegValue::Kind::Dword;
      return v;
    }
    if (wine_ && data.startsWith("str(", Qt::CaseInsensitive)) return wineString(data);
    if (data.startsWith("hex", Qt::CaseInsensitive)) return hexValue(data);
    fail("a value of unknown form: " + data.left(40));
  }

  RegValue wineString(const QString& data) const {
    const int colon = data.indexOf(':');
    const int type = data.mid(4, colon - 5).toInt(nullptr, 16);
    int pos = colon + 1;
    if (colon < 0 || pos >= data.size() || data[pos] != '"') fail("a malformed str() value");
    RegValue v;
    v.text = quoted(data, pos);
    v.kind = type == 2 ? RegValue::Kind::ExpandString : RegValue::Kind::MultiString;
    if (type == 1) v.kind = RegValue::Kind::String;
    return v;
  }

  RegValue hexValue(const QString& data) const {
    const int colon = data.indexOf(':');
    if (colon < 0) fail("a hex value without ':'");
    int type = 3;  // plain "hex:" is binary
    const QString head = data.left(colon);
    if (head.compare("hex", Qt::CaseInsensitive) != 0) {
      bool ok = false;
      if (!head.startsWith("hex(", Qt::CaseInsensitive) || !head.endsWith(')'))
        fail("a malformed hex value type");
      type = head.mid(4, head.size() - 5).toInt(&ok, 16);
      if (!ok) fail("a malformed hex value type");
    }
    RegValue v;
    v.bytes = hexBytes(data.mid(colon + 1));
    switch (type) {
      case 1:
      case 2:
        v.kind = type == 1 ? RegValue::Kind::String : RegValue::Kind::ExpandString;
        v.text = decodeText(v.bytes);
        break;
      case 4:
        if (v.bytes.size() != 4) fail("a hex(4) value that is not 4 bytes");
        v.kind = RegValue::Kind::Dword;
        v.dword = quint32(quint8(v.bytes[0])) | quint32(quint8(v.bytes[1])) << 8 |
                  quint32(quint8(v.bytes[2])) << 16 | quint32(quint8(v.bytes[3])) << 24;
        break;
      case 3:
        v.kind = RegValue::Kind::Binary;
        break;
      case 7:
        v.kind = RegValue::Kind::MultiString;
        break;
      default:
        v.kind = RegValue::Kind::Other;
    }
    return v;
  }

  QByteArray hexBytes(const QString& list) const {
    QByteArray out;
    for (const QString& item : list.split(',', Qt::SkipEmptyParts)) {
      const QString byte = item.trimmed();
      bool ok = false;
      const uint b = byte.toUInt(&ok, 16);
      if (!ok || byte.size() != 2) fail("\"" + byte + "\" is not a hexadecimal byte");
      out.append(char(b));
    }
    return out;
  }

  // Strings stored as bytes: UTF-16 in version 5 exports, the ANSI code page in version 4.
  QString decodeText(QByteArray bytes) const {
    QString text;
    if (unicode_) {
      if (bytes.size() % 2) bytes.chop(1);
      text = QString::fromUtf16(reinterpret_cast<const char16_t*>(bytes.constData()),
                                bytes.size() / 2);
    } else {
      text = decodeWindows1252(bytes);
    }
    const int nul = text.indexOf(QChar(0));
    return nul < 0 ? text : text.left(nul);
  }

  Registry& reg_;
  QString source_;
  int lineNo_ = 0;
  bool unicode_ = true;
  bool wine_ = false;
  QMap<QString, RegValue>* values_ = nullptr;
};

Registry Registry::fromText(const QString& text, const QString& source) {
  Registry registry;
  QString unified = text;
  unified.replace("\r\n", "\n");
  RegFileParser(registry, source).parse(unified);
  return registry;
}

Registry Registry::fromFile(const QString& path) {
  QFile file(path);
  if (!file.open(QIODevice::ReadOnly)) throw RegistryError("Cannot read " + path);
  const QByteArray bytes = file.readAll();
  QString text;
  if (bytes.startsWith("\xFF\xFE") || bytes.startsWith("\xFE\xFF")) {
    text = QStringDecoder(QStringDecoder::Utf16)(bytes);
  } else {
    QStringDecoder utf8(QStringDecoder::Utf8);
    text = utf8(bytes);
    // Version 4 exports are in the ANSI code page, which is rarely valid UTF-8.
    if (utf8.hasError()) text = decodeWindows1252(bytes);
  }
  if (text.startsWith(QChar(0xFEFF))) text.remove(0, 1);
  return fromText(text, path);
}

QString Registry::keyId(TRegRoots root, const QString& keyPath) {
  return QString::number(int(root)) + ':' + cleanKeyPath(keyPath);
}

Registry::Values& Registry::makeKey(TRegRoots root, const QString& keyPath) {
  // Importing a key brings its parents into being, as the registry editor does.
  const QStringList parts = cleanKeyPath(keyPath).split('\\', Qt::SkipEmptyParts);
  QString path;
  for (const QString& part : parts) {
    path += (path.isEmpty() ? "" : "\\") + part;
    keys_[keyId(root, path)];
  }
  return keys_[keyId(root, path)];
}

void Registry::deleteKey(TRegRoots root, const QString& keyPath) {
  const QString id = keyId(root, keyPath);
  for (auto it = keys_.begin(); it != keys_.end();) {
    if (it.key() == id || it.key().startsWith(id + '\\')) {
      it = keys_.erase(it);
    } else {
      ++it;
    }
  }
}

bool Registry::keyExists(TRegRoots root, const QString& keyPath) const {
  return keys_.contains(keyId(root, keyPath));
}

const RegValue* Registry::value(TRegRoots root, const QString& keyPath, const QString& name) const {
  const auto key = keys_.constFind(keyId(root, keyPath));
  if (key == keys_.constEnd()) return nullptr;
  const auto found = key->constFind(name.toLower());
  return found == key->constEnd() ? nullptr : &*found;
}

bool RegAccessor::openKey(const QString& keyPath, bool /*canCreate*/) {
  path_ = keyPath;
  open_ = registry_.keyExists(root_, keyPath);
  if (!open_ && root_ == TRegRoots::LOCAL_MACHINE) {
    const QString clean = keyPath.startsWith('\\') ? keyPath.mid(1) : keyPath;
    const QString software = "SOFTWARE\\";
    if (clean.startsWith(software, Qt::CaseInsensitive)) {
      const QString view32 = software + "WOW6432Node\\" + clean.mid(software.size());
      open_ = registry_.keyExists(root_, view32);
      if (open_) path_ = view32;
    }
  }
  return open_;
}

bool RegAccessor::valueExists(const QString& name) const {
  return open_ && registry_.value(root_, path_, name) != nullptr;
}

QString RegAccessor::readString(const QString& name) const {
  const RegValue* v = open_ ? registry_.value(root_, path_, name) : nullptr;
  if (!v) return QString();
  if (v->kind != RegValue::Kind::String && v->kind != RegValue::Kind::ExpandString)
    throw RegistryError("Invalid data type for '" + name + "'");
  return v->text;
}

QString locateRegistryFile(const EnvLookup& env, const QString& programFolder) {
  const QString named = env("TOVANTRA_REGISTRY");
  if (!named.isEmpty()) return named;
  const QString beside = programFolder + "/registry.reg";
  if (QFileInfo(beside).isFile()) return beside;
  const QString prefix = winePrefix(env);
  const QString wine = prefix + "/system.reg";
  if (!prefix.isEmpty() && QFileInfo(wine).isFile()) return wine;
  return QString();
}

Registry loadRegistry(const EnvLookup& env, const QString& programFolder) {
  const QString path = locateRegistryFile(env, programFolder);
  Registry registry = path.isEmpty() ? Registry() : Registry::fromFile(path);
  registry.setDrives(wineDrives(env));
  return registry;
}

}  // namespace tovantra::platform

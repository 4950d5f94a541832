// A read-only registry: the keys and values of a file that the Windows registry editor exported
// (or a Wine prefix's system.reg), looked up the way the Windows registry answers reads.
#pragma once

#include <QByteArray>
#include <QHash>
#include <QMap>
#include <QString>
#include <exception>
#include <string>

#include "platform/drive_map.h"
#include "platform/folders.h"

namespace tovantra::platform {

// A damaged registry file, or a value read as a kind it does not hold.
class RegistryError : public std::exception {
 public:
  explicit RegistryError(QString message)
      : message_(std::move(message)), utf8_(message_.toStdString()) {}
  const QString& message() const noexcept { return message_; }
  const char* what() const noexcept override { return utf8_.c_str(); }

 private:
  QString message_;
  std::string utf8_;
};

// The predefined roots, in the order the registry components number them.
enum class TRegRoots {
  CLASSES_ROOT,
  CURRENT_USER,
  LOCAL_MACHINE,
  USERS,
  PERFORMANCE_DATA,
  CURRENT_CONFIG,
  DYN_DATA
};

struct RegValue {
  enum class Kind { String, ExpandString, Dword, Binary, MultiString, Other };
  Kind kind = Kind::String;
  QString text;       // String and ExpandString
  quint32 dword = 0;  // Dword
  QByteArray bytes;   // every other kind, as stored
};

class Registry {
 public:
  // Reads the text of a .reg file; `source` names it in error messages. Throws RegistryError
  // naming the line when the text is not a registry export.
  static Registry fromText(const QString& text, const QString& source);
  // Reads a file, decoding UTF-16 (with its byte-order mark) or 8-bit text. Throws RegistryError.
  static Registry fromFile(const QString& path);

  // Key paths are relative to the root, separated by '\', compared without regard to case.
  bool keyExists(TRegRoots root, const QString& keyPath) const;
  const RegValue* value(TRegRoots root, const QString& keyPath, const QString& name) const;

  // What the drive letters of the paths stored here stand for: a Wine prefix's drives, or none.
  const DriveMap& drives() const { return drives_; }
  void setDrives(DriveMap drives) { drives_ = std::move(drives); }

 private:
  using Values = QMap<QString, RegValue>;  // by lower-case value name
  static QString keyId(TRegRoots root, const QString& keyPath);
  Values& makeKey(TRegRoots root, const QString& keyPath);
  void deleteKey(TRegRoots root, const QString& keyPath);

  QHash<QString, Values> keys_;  // by root number and lower-case path
  DriveMap drives_;

  friend class RegFileParser;
};

// A read cursor on one key, as programs use the registry: pick a root, open a key, read values.
class RegAccessor {
 public:
  explicit RegAccessor(const Registry& registry) : registry_(registry) {}

  void setRootKey(TRegRoots root) { root_ = root; }
  TRegRoots rootKey() const { return root_; }
  // Opens `keyPath` (a leading '\' is allowed). This registry is read-only, so a missing key
  // stays missing whether or not creation is asked for. A missing LOCAL_MACHINE\SOFTWARE key is
  // looked for in the 32-bit view (SOFTWARE\WOW6432Node), where a 64-bit Windows or Wine keeps
  // the keys of 32-bit programs such as the estimating application.
  bool openKey(const QString& keyPath, bool canCreate);
  void closeKey() { open_ = false; }
  // The open key's path as given to openKey, for messages that name a value.
  const QString& currentPath() const { return path_; }
  bool valueExists(const QString& name) const;
  // The value as text: "" when it is missing; RegistryError when it holds no string.
  QString readString(const QString& name) const;

 private:
  const Registry& registry_;
  TRegRoots root_ = TRegRoots::CURRENT_USER;
  QString path_;
  bool open_ = false;
};

// The registry file in use: TOVANTRA_REGISTRY, else registry.reg in the program folder, else
// the system.reg of the Wine prefix (WINEPREFIX, else ~/.wine); empty when there is none.
QString locateRegistryFile(const EnvLookup& env, const QString& programFolder);

// The registry of that file, its drive letters mapped through the Wine prefix's drives when
// there is a prefix; an empty registry when there is no file. Throws RegistryError for a damaged
// file.
Registry loadRegistry(const EnvLookup& env, const QString& programFolder);

}  // namespace tovantra::platform

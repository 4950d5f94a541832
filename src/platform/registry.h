// A read-only registry, looked up the way the Windows registry answers reads: the keys and values
// of a file that the Windows registry editor exported or a Wine prefix's system.reg, or on
// Windows the system's own registry.
#pragma once

#include <QByteArray>
#include <QString>
#include <QStringList>
#include <exception>
#include <memory>
#include <optional>
#include <string>

#include "platform/drive_map.h"
#include "platform/folders.h"
#include "platform/reg_value.h"
#include "platform/registry_source.h"

namespace tovantra::platform {

// A registry file that cannot be read at all, or a value read as a kind it does not hold.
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

class Registry {
 public:
  // The lines a damaged file loses are all named in the debug log, up to this many.
  static constexpr int kSkippedLinesKept = 20;

  Registry() = default;  // no keys at all
  explicit Registry(std::shared_ptr<const RegistrySource> source) : source_(std::move(source)) {}

  // Reads the text of a .reg file; `source` names it in messages. A line it cannot read is left
  // out and listed in skippedLines(); RegistryError when the text is no registry file at all.
  static Registry fromText(const QString& text, const QString& source);
  // The same for a file's bytes: UTF-16 (with its byte-order mark) or 8-bit text.
  static Registry fromBytes(const QByteArray& bytes, const QString& source);
  // The same for a file; RegistryError also when it cannot be read.
  static Registry fromFile(const QString& path);

  // Key paths are relative to the root, separated by '\', compared without regard to case.
  bool keyExists(TRegRoots root, const QString& keyPath, RegView view = RegView::Bit64) const;
  std::optional<RegValue> value(TRegRoots root, const QString& keyPath, const QString& name,
                                RegView view = RegView::Bit64) const;

  // The lines left out, each as "<file>, line <n>: <why>"; the first kSkippedLinesKept of them.
  const QStringList& skippedLines() const { return skipped_; }
  int skippedLineCount() const { return skippedCount_; }

  // What the drive letters of the paths stored here stand for: a Wine prefix's drives, or none.
  const DriveMap& drives() const { return drives_; }
  void setDrives(DriveMap drives) { drives_ = std::move(drives); }

 private:
  std::shared_ptr<const RegistrySource> source_;
  QStringList skipped_;
  int skippedCount_ = 0;
  DriveMap drives_;
};

// A read cursor on one key, as programs use the registry: pick a root, open a key, read values.
class RegAccessor {
 public:
  explicit RegAccessor(const Registry& registry) : registry_(registry) {}

  void setRootKey(TRegRoots root) { root_ = root; }
  TRegRoots rootKey() const { return root_; }
  // Opens `keyPath` (a leading '\' is allowed) in the 32-bit view, else in the 64-bit view: the
  // estimating application is a 32-bit program, and Windows shows such a program its own view
  // first. This registry is read-only, so a missing key stays missing whether or not creation is
  // asked for.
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
  RegView view_ = RegView::Bit32;
  QString path_;
  bool open_ = false;
};

// The registry file in use: TOVANTRA_REGISTRY, else registry.reg in the program folder, else on
// Linux the system.reg of the Wine prefix (WINEPREFIX, else ~/.wine); empty when there is none.
QString locateRegistryFile(const EnvLookup& env, const QString& programFolder);

// The registry of that file, its drive letters mapped through the Wine prefix's drives when
// there is a prefix. Without a file, the system's own registry on Windows and an empty registry
// elsewhere. Throws RegistryError for a file that cannot be read at all.
Registry loadRegistry(const EnvLookup& env, const QString& programFolder);

}  // namespace tovantra::platform

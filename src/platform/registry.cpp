/*
 * Registry passes each read on to its source and answers "no key" or "no value" when it has none,
 * as a default-constructed one does. RegAccessor opens a key by trying the 32-bit view and then
 * the 64-bit view, and keeps the view where it found the key for every later value read.
 * loadRegistry picks a file through locateRegistryFile, reads it or falls back to the system's
 * registry, and then attaches the drive map.
 */
#include "platform/registry.h"

#include <QFileInfo>

#include "platform/registry_system.h"

namespace tovantra::platform {

bool Registry::keyExists(TRegRoots root, const QString& keyPath, RegView view) const {
  return source_ && source_->keyExists(root, keyPath, view);
}

std::optional<RegValue> Registry::value(TRegRoots root, const QString& keyPath, const QString& name,
                                        RegView view) const {
  if (!source_) return std::nullopt;
  return source_->value(root, keyPath, name, view);
}

bool RegAccessor::openKey(const QString& keyPath, bool /*canCreate*/) {
  path_ = keyPath;
  open_ = false;
  // The order decides which view wins: a key present in both views is read from the 32-bit one,
  // and view_ then serves every later read of this key.
  for (const RegView view : {RegView::Bit32, RegView::Bit64}) {
    if (registry_.keyExists(root_, keyPath, view)) {
      view_ = view;
      open_ = true;
      break;
    }
  }
  return open_;
}

bool RegAccessor::valueExists(const QString& name) const {
  return open_ && registry_.value(root_, path_, name, view_).has_value();
}

QString RegAccessor::readString(const QString& name) const {
  const std::optional<RegValue> v =
      open_ ? registry_.value(root_, path_, name, view_) : std::nullopt;
  if (!v) return QString();
  if (v->kind != RegValue::Kind::String && v->kind != RegValue::Kind::ExpandString)
    throw RegistryError("Invalid data type for '" + name + "'");
  return v->text;
}

QString locateRegistryFile(const EnvLookup& env, const QString& programFolder) {
  const QString named = env("TOVANTRA_REGISTRY");
  // A nonempty variable is used even when no file exists at that path; fromFile then reports the
  // file as unreadable.
  if (!named.isEmpty()) return named;
  const QString beside = programFolder + "/registry.reg";
  if (QFileInfo(beside).isFile()) return beside;
  return systemRegistryFile(env);
}

Registry loadRegistry(const EnvLookup& env, const QString& programFolder) {
  const QString path = locateRegistryFile(env, programFolder);
  Registry registry = path.isEmpty() ? systemRegistry() : Registry::fromFile(path);
  registry.setDrives(registryDrives(env));
  return registry;
}

}  // namespace tovantra::platform

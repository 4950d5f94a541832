// Windows: the system's own registry, opened for reading only; the program never writes it.
#define NOMINMAX
#define WIN32_LEAN_AND_MEAN
#include <windows.h>

#include <algorithm>
#include <memory>
#include <string>

#include "platform/registry_system.h"

namespace tovantra::platform {

namespace {

HKEY rootKey(TRegRoots root) {
  switch (root) {
    case TRegRoots::CLASSES_ROOT:
      return HKEY_CLASSES_ROOT;
    case TRegRoots::CURRENT_USER:
      return HKEY_CURRENT_USER;
    case TRegRoots::LOCAL_MACHINE:
      return HKEY_LOCAL_MACHINE;
    case TRegRoots::USERS:
      return HKEY_USERS;
    case TRegRoots::PERFORMANCE_DATA:
      return HKEY_PERFORMANCE_DATA;
    case TRegRoots::CURRENT_CONFIG:
      return HKEY_CURRENT_CONFIG;
    case TRegRoots::DYN_DATA:
      return HKEY_DYN_DATA;
  }
  return HKEY_LOCAL_MACHINE;
}

// The path relative to its root, as RegOpenKeyEx takes it: without the leading '\' that the
// program's key paths may carry, and without a trailing one, as a file's keys are looked up.
std::wstring subKey(QString keyPath) {
  if (keyPath.startsWith('\\')) keyPath.remove(0, 1);
  if (keyPath.endsWith('\\')) keyPath.chop(1);
  return keyPath.toStdWString();
}

// A key open for reading in one view; closed when it goes.
class OpenKey {
 public:
  OpenKey(TRegRoots root, const QString& keyPath, RegView view) {
    const REGSAM access = KEY_READ | (view == RegView::Bit32 ? KEY_WOW64_32KEY : KEY_WOW64_64KEY);
    open_ =
        RegOpenKeyExW(rootKey(root), subKey(keyPath).c_str(), 0, access, &key_) == ERROR_SUCCESS;
  }
  ~OpenKey() {
    if (open_) RegCloseKey(key_);
  }
  OpenKey(const OpenKey&) = delete;
  OpenKey& operator=(const OpenKey&) = delete;

  explicit operator bool() const { return open_; }
  HKEY handle() const { return key_; }

 private:
  HKEY key_ = nullptr;
  bool open_ = false;
};

// The value's type and bytes, asked for again when it grew between the calls. The number of
// tries is bounded: for HKEY_PERFORMANCE_DATA the size that a refused read reports means nothing.
std::optional<RegValue> queryValue(HKEY key, const std::wstring& name) {
  DWORD type = 0;
  DWORD size = 0;
  if (RegQueryValueExW(key, name.c_str(), nullptr, &type, nullptr, &size) != ERROR_SUCCESS)
    return std::nullopt;
  for (int attempt = 0; attempt < 8; ++attempt) {
    QByteArray data(qsizetype(size), '\0');
    const LONG rc = RegQueryValueExW(key, name.c_str(), nullptr, &type,
                                     reinterpret_cast<BYTE*>(data.data()), &size);
    if (rc == ERROR_SUCCESS) {
      data.truncate(qsizetype(size));
      return typedRegValue(type, data, RegTextBytes::Utf16);
    }
    if (rc != ERROR_MORE_DATA) return std::nullopt;
    size = std::max<DWORD>(size, DWORD(data.size()) * 2 + 256);
  }
  return std::nullopt;
}

class NativeRegistry final : public RegistrySource {
 public:
  bool keyExists(TRegRoots root, const QString& keyPath, RegView view) const override {
    return bool(OpenKey(root, keyPath, view));
  }

  std::optional<RegValue> value(TRegRoots root, const QString& keyPath, const QString& name,
                                RegView view) const override {
    const OpenKey key(root, keyPath, view);
    if (!key) return std::nullopt;
    return queryValue(key.handle(), name.toStdWString());
  }
};

}  // namespace

QString systemRegistryFile(const EnvLookup& /*env*/) {
  return QString();
}

Registry systemRegistry() {
  return Registry(std::make_shared<NativeRegistry>());
}

DriveMap registryDrives(const EnvLookup& /*env*/) {
  return DriveMap();
}

}  // namespace tovantra::platform

#include "platform/version.h"

#include <vector>

#include <windows.h>

namespace tovantra::platform {

namespace {

// The resource of the running program's own file, as Explorer's properties page reads it.
std::vector<char> ownVersionResource() {
  wchar_t path[MAX_PATH * 4];
  const DWORD n = GetModuleFileNameW(nullptr, path, DWORD(std::size(path)));
  if (n == 0 || n >= std::size(path)) return {};
  DWORD ignored = 0;
  const DWORD size = GetFileVersionInfoSizeW(path, &ignored);
  std::vector<char> data(size);
  if (size == 0 || !GetFileVersionInfoW(path, 0, size, data.data())) return {};
  return data;
}

// The string table of the first translation; a key that is missing reads as empty.
class StringTable {
 public:
  explicit StringTable(std::vector<char> data) : data_(std::move(data)) {
    struct Translation {
      WORD language, codePage;
    }* first = nullptr;
    UINT length = 0;
    if (data_.empty() ||
        !VerQueryValueW(data_.data(), L"\\VarFileInfo\\Translation",
                        reinterpret_cast<void**>(&first), &length) ||
        length < sizeof(Translation))
      return;
    prefix_ = QStringLiteral("\\StringFileInfo\\%1%2\\")
                  .arg(first->language, 4, 16, QLatin1Char('0'))
                  .arg(first->codePage, 4, 16, QLatin1Char('0'));
  }

  QString value(const char* key) {
    if (prefix_.isEmpty()) return {};
    const std::wstring query = (prefix_ + QLatin1String(key)).toStdWString();
    wchar_t* text = nullptr;
    UINT length = 0;
    if (!VerQueryValueW(data_.data(), query.c_str(), reinterpret_cast<void**>(&text), &length) ||
        !text)
      return {};
    QString out = QString::fromWCharArray(text, int(length));
    while (out.endsWith(QChar(0))) out.chop(1);
    return out;
  }

 private:
  std::vector<char> data_;
  QString prefix_;
};

}  // namespace

VersionInfo programVersion() {
  StringTable table(ownVersionResource());
  return VersionInfo{table.value("ProductName"),    table.value("FileDescription"),
                     table.value("Comments"),       table.value("FileVersion"),
                     table.value("ProductVersion"), table.value("CompanyName"),
                     table.value("LegalCopyright")};
}

}  // namespace tovantra::platform

/*
 * Converts between text and Windows numbered code pages through MultiByteToWideChar and
 * WideCharToMultiByte, after windowsPage turns the page number into a Windows page or 0. Page 0
 * sends both directions to Latin-1, and the test function reports such a page as not convertible.
 */
#include "platform/code_page_system.h"
#include "platform/code_page_text.h"

#include <windows.h>

namespace tovantra::platform {

namespace {

// Windows converts its own numbered pages; HP Roman-8 is not among them.
UINT windowsPage(int codePage) {
  // Numbers of zero or below, and numbers codePageName gives no name for, become 0.
  return codePage > 0 && !codePageName(codePage).isEmpty() ? UINT(codePage) : 0;
}

}  // namespace

bool systemCodePageConvertible(int codePage) {
  CPINFO info{};
  const UINT page = windowsPage(codePage);
  return page != 0 && IsValidCodePage(page) && GetCPInfo(page, &info);
}

QString systemDecodeCodePage(int codePage, const char* data, int length) {
  const UINT page = windowsPage(codePage);
  if (page == 0 || length <= 0) return QString::fromLatin1(data, qMax(length, 0));
  // The first call has no buffer and only counts the UTF-16 units; the second fills a string of
  // that size.
  const int units = MultiByteToWideChar(page, 0, data, length, nullptr, 0);
  std::wstring out(std::size_t(qMax(units, 0)), L'\0');
  MultiByteToWideChar(page, 0, data, length, out.data(), units);
  return QString::fromWCharArray(out.data(), int(out.size()));
}

QByteArray systemEncodeCodePage(int codePage, QStringView text, bool* lossless) {
  const UINT page = windowsPage(codePage);
  if (page == 0) {
    if (lossless) *lossless = false;
    return text.toLatin1();
  }
  bool exact = true;
  QByteArray out;
  for (qsizetype i = 0; i < text.size(); ++i) {
    // A high surrogate is converted together with the unit after it, so a character outside the
    // basic plane gives one '?' rather than two.
    const int units = text.at(i).isHighSurrogate() && i + 1 < text.size() ? 2 : 1;
    const auto* in = reinterpret_cast<const wchar_t*>(text.data() + i);
    char buf[16];
    BOOL usedDefault = FALSE;
    // No best fit: a character the page lacks must not turn into a look-alike.
    const int n = WideCharToMultiByte(page, WC_NO_BEST_FIT_CHARS, in, units, buf, sizeof buf,
                                      nullptr, &usedDefault);
    if (n <= 0 || usedDefault) {
      out += '?';
      exact = false;
    } else {
      out.append(buf, n);
    }
    i += units - 1;
  }
  if (lossless) *lossless = exact;
  return out;
}

}  // namespace tovantra::platform

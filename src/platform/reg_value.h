// One value of the registry, as the .reg reader and the system's own registry both give it.
#pragma once

#include <QByteArray>
#include <QString>

namespace tovantra::platform {

struct RegValue {
  enum class Kind { String, ExpandString, Dword, Binary, MultiString };
  Kind kind = Kind::String;
  QString text;       // String and ExpandString
  quint32 dword = 0;  // Dword
  QByteArray bytes;   // every other kind, as stored
};

// How a registry stores the characters of a string value's bytes: UTF-16 everywhere but in a
// version 4 export, which writes them in the ANSI code page.
enum class RegTextBytes { Utf16, Ansi };

// The value of registry type `type` (REG_SZ = 1, REG_EXPAND_SZ = 2, REG_BINARY = 3, REG_DWORD =
// 4, REG_MULTI_SZ = 7) stored as `bytes`. A type it does not know, such as the device properties
// that Wine stores under types of its own (0xffff0007 and the like), reads as binary; so does a
// dword that is not 4 bytes long.
RegValue typedRegValue(quint32 type, const QByteArray& bytes, RegTextBytes encoding);

}  // namespace tovantra::platform

/*
 * Checks IniFile against files in the Windows INI format: lookups that ignore the letter case of
 * section and key names, writes that change only the line they touch and append new keys or
 * sections, the encoding a file keeps when rewritten, the integer syntax of parseProfileInteger,
 * and the WriteError a refused write raises. Each fixture test works on one file in a fresh
 * temporary folder. The file is written as raw bytes with writeAll and compared byte for byte with
 * readAll, so line endings and code-page bytes are checked exactly.
 */
#include "platform/ini_file.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include "platform/text_file.h"

namespace tovantra::platform {
namespace {

// Returns an empty array when the file cannot be opened, so a missing file fails the byte
// comparison against any non-empty expected content.
QByteArray readAll(const QString& path) {
  QFile file(path);
  return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// ASSERT_TRUE in a void helper returns only from this helper. The calling test carries on after a
// failed open, and its later checks report the failure.
void writeAll(const QString& path, const QByteArray& bytes) {
  QFile file(path);
  ASSERT_TRUE(file.open(QIODevice::WriteOnly));
  file.write(bytes);
}

// Every test gets its own QTemporaryDir, removed with the fixture, so the INI file is absent
// unless the test writes it.
class IniFileTest : public ::testing::Test {
 protected:
  QTemporaryDir dir_;
  // path_ is declared after dir_, so it is initialised from a folder that already exists.
  QString path_ = dir_.filePath("toVANTRA.INI");
};

TEST_F(IniFileTest, ReadsAWindowsMadeFileWhateverTheCaseOfNames) {
  // CR LF lines, spaces around "=", a comment, a quoted value and an ANSI "é" (0xE9).
  writeAll(path_,
           "; made on Windows\r\n[System]\r\nsavelog = 1\r\nContactType=3\r\n"
           "[vantra]\r\nINBOX=\"C:\\Imports\\Caf\xE9\"\r\n");
  // The lookups below spell names in other letter cases than the file does: "SYSTEM" finds
  // [System] and "SaveLog" finds savelog.
  const IniFile ini(path_);
  EXPECT_TRUE(ini.ReadBool("SYSTEM", "SaveLog", false));
  EXPECT_EQ(ini.ReadInteger("system", "CONTACTTYPE", 1), 3);
  // The surrounding quotes are stripped and the 0xE9 byte reads as é.
  EXPECT_EQ(ini.ReadString("VANTRA", "Inbox", ""), QString::fromUtf8("C:\\Imports\\Café"));
  EXPECT_EQ(ini.ReadString("VANTRA", "Missing", "dflt"), "dflt");
  EXPECT_EQ(ini.ReadString("NOSECTION", "Inbox", "dflt"), "dflt");
  // Section names keep the spelling and order of the file, not the spelling used in the lookups.
  EXPECT_EQ(ini.ReadSections(), QStringList({"System", "vantra"}));
}

TEST_F(IniFileTest, WritesChangeOnlyTheValueAndKeepEverythingElse) {
  writeAll(path_, "; settings\r\n[System]\r\nSaveLog=0\r\n\r\n[Other]\r\nKeep=me\r\n");
  IniFile ini(path_);
  // The line keeps the file's spelling, SaveLog; only its value becomes 1.
  ini.WriteString("SYSTEM", "savelog", "1");     // existing key, other case
  // The new key goes right after the last key of [System], before the blank line, not at the end
  // of the file.
  ini.WriteString("system", "IncLaborL1", "0");  // new key in an existing section
  // An unknown section is appended after the last line, spelled as in this call, with CR LF ends
  // like the rest of the file.
  ini.WriteString("OPTIONS", "MILEINDEX", "2");  // new section at the end
  EXPECT_EQ(readAll(path_),
            "; settings\r\n[System]\r\nSaveLog=1\r\nIncLaborL1=0\r\n\r\n[Other]\r\nKeep=me\r\n"
            "[OPTIONS]\r\nMILEINDEX=2\r\n");
}

TEST_F(IniFileTest, AFileWrittenFromScratchHasItsSectionsInFirstWriteOrder) {
  IniFile ini(path_);
  // With no file present, the first write creates it. WriteBool stores 1 or 0, and lines end in CR
  // LF.
  ini.WriteBool("SYSTEM", "SaveLog", true);
  ini.WriteString("VANTRA", "Inbox", "/x");
  ini.WriteInteger("OPTIONS", "MILEINDEX", -3);
  // IncLaborL1 joins the existing [SYSTEM] section instead of starting a second one, so sections
  // appear in the order they were first written.
  ini.WriteBool("SYSTEM", "IncLaborL1", false);
  EXPECT_EQ(readAll(path_),
            "[SYSTEM]\r\nSaveLog=1\r\nIncLaborL1=0\r\n[VANTRA]\r\nInbox=/x\r\n"
            "[OPTIONS]\r\nMILEINDEX=-3\r\n");
}

// An 8-bit file is Windows-1252 (0x80: €, 0x92: ’, 0x93/0x94: “ ”), and a write changes the
// bytes of the line it writes and of no other.
TEST_F(IniFileTest, AnAnsiFileReadsAsWindows1252AndKeepsItsBytesOnAWrite) {
  // Each case gives the file's bytes, the [SYSTEM] key to write, its value, and the exact bytes
  // expected afterwards.
  struct Case {
    QByteArray before;
    const char* key;
    QString value;
    QByteArray after;
  };
  const QByteArray ansi =
      "; Kosten in \x80\r\n[VANTRA]\r\nInbox=C:\\Caf\xE9 \x93Neu\x94\r\n[SYSTEM]\r\nSaveLog=0\r\n";
  const QByteArray unixAnsi = "[VANTRA]\nInbox=D:\\Est\x92s\n[SYSTEM]\nSaveLog=0\n";
  const QByteArray bomUtf8 =
      "\xEF\xBB\xBF[VANTRA]\r\nInbox=C:\\Caf\xC3\xA9\r\n[SYSTEM]\r\nSaveLog=0\r\n";
  // Cases in order: an ANSI file with an existing key changed; the same file with a new key whose
  // en dash is stored as a single code-page byte; an LF-only ANSI file, whose LF ends are kept; a
  // UTF-8 file with a byte order mark, which keeps the mark; and an LF-only ANSI file given a
  // character outside Windows-1252.
  const Case cases[] = {
      {ansi, "SaveLog", "1",
       "; Kosten in \x80\r\n[VANTRA]\r\nInbox=C:\\Caf\xE9 "
       "\x93Neu\x94\r\n[SYSTEM]\r\nSaveLog=1\r\n"},
      {ansi, "ContactType", QString::fromUtf8("Nr. \u2013 2"),
       "; Kosten in \x80\r\n[VANTRA]\r\nInbox=C:\\Caf\xE9 \x93Neu\x94\r\n[SYSTEM]\r\nSaveLog=0\r\n"
       "ContactType=Nr. \x96 2\r\n"},
      {unixAnsi, "SaveLog", "1", "[VANTRA]\nInbox=D:\\Est\x92s\n[SYSTEM]\nSaveLog=1\n"},
      {bomUtf8, "SaveLog", "1",
       "\xEF\xBB\xBF[VANTRA]\r\nInbox=C:\\Caf\xC3\xA9\r\n[SYSTEM]\r\nSaveLog=1\r\n"},
      // A character the code page lacks is not turned into "?": the file becomes UTF-8.
      {unixAnsi, "SaveLog", QString::fromUtf8("\u6771"),
       "[VANTRA]\nInbox=D:\\Est\xE2\x80\x99s\n[SYSTEM]\nSaveLog=\xE6\x9D\xB1\n"},
  };
  for (const Case& c : cases) {
    writeAll(path_, c.before);
    IniFile ini(path_);
    // Inbox is read before the write, so the check after it shows that the write did not change
    // how other lines read.
    const QString inbox = ini.ReadString("VANTRA", "Inbox", "");
    ini.WriteString("SYSTEM", c.key, c.value);
    EXPECT_EQ(readAll(path_), c.after) << c.key;
    EXPECT_EQ(ini.ReadString("VANTRA", "Inbox", ""), inbox);
    // Reading the key back returns the value as written, whichever encoding the file ended up in.
    EXPECT_EQ(ini.ReadString("SYSTEM", c.key, ""), c.value);
  }
  // The file is written again because the loop left the last case's UTF-8 file behind.
  writeAll(path_, ansi);
  EXPECT_EQ(IniFile(path_).ReadString("VANTRA", "Inbox", ""),
            QString::fromUtf8("C:\\Caf\u00E9 \u201CNeu\u201D"));
  // readLines, a separate reader, also decodes the comment line's 0x80 byte as the euro sign.
  EXPECT_EQ(readLines(path_).value().first(), QString::fromUtf8("; Kosten in \u20AC"));
}

// The cases show the accepted syntax: surrounding spaces, a minus sign, decimal digits, and
// hexadecimal after $ or 0x. Hex is taken as 32 bits, so $FFFFFFFF gives -1, while decimal
// 2147483648 exceeds int and is refused.
TEST(ProfileInteger, ParsesAsTheWindowsReaderDid) {
  struct Case {
    const char* text;
    bool ok;
    int value;
  };
  const Case cases[] = {
      {"2", true, 2},     {"-7", true, -7},        {" 5 ", true, 5},         {"$1F", true, 31},
      {"0x10", true, 16}, {"$FFFFFFFF", true, -1}, {"yes", false, 0},        {"", false, 0},
      {"1.5", false, 0},  {"12abc", false, 0},     {"2147483648", false, 0}, {"--1", false, 0},
  };
  for (const Case& c : cases) {
    // value is compared only on success, because the cases leave open what a failed parse stores.
    int value = 0;
    EXPECT_EQ(parseProfileInteger(c.text, value), c.ok) << c.text;
    if (c.ok) {
      EXPECT_EQ(value, c.value) << c.text;
    }
  }
}

TEST_F(IniFileTest, ARefusedWriteRaisesUnableToWriteAndLeavesTheFileAlone) {
  // A folder where the file should be refuses the write even for the superuser.
  ASSERT_TRUE(QDir().mkpath(path_));
  IniFile ini(path_);
  try {
    ini.WriteString("SYSTEM", "SaveLog", "1");
    FAIL() << "write went through";
  } catch (const WriteError& error) {
    // The message shows the path with native separators.
    EXPECT_EQ(error.message(), "Unable to write to " + QDir::toNativeSeparators(path_));
  }
  EXPECT_TRUE(QFileInfo(path_).isDir());

  // A path under folders that do not exist also throws, so the write does not create the folders.
  IniFile nowhere(dir_.filePath("missing/folder/toVANTRA.INI"));
  EXPECT_THROW(nowhere.WriteString("SYSTEM", "SaveLog", "1"), WriteError);
}

}  // namespace
}  // namespace tovantra::platform

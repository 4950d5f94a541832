/*
 * Tests Registry, an in-memory set of registry keys and values parsed from a registry export or a
 * Wine registry file, and RegAccessor, which reads it through a root key and an opened key path.
 * The first line decides the format: a version 5 export, REGEDIT4 or WINE REGISTRY. Parsing
 * continues past a bad line and lists it in skippedLines, while an empty or unrecognised text
 * raises RegistryError. Keys and value names match regardless of letter case. locateRegistryFile
 * and loadRegistry choose the file from an environment lookup and a folder.
 */
#include "platform/registry.h"

#include <gtest/gtest.h>

#include <QFile>
#include <QTemporaryDir>

namespace tovantra::platform {
namespace {

const TRegRoots kLM = TRegRoots::LOCAL_MACHINE;

// Returns separate markers for a missing key and a missing value, so neither is confused with an
// empty text. A value of a non-string kind still raises from readString.
QString readString(const Registry& reg, const QString& key, const QString& name) {
  RegAccessor accessor(reg);
  accessor.setRootKey(kLM);
  if (!accessor.openKey(key, false)) return "<no key>";
  return accessor.valueExists(name) ? accessor.readString(name) : "<no value>";
}

// One key covers: escaped backslashes and quotes, the default value written as @, a dword, a hex
// value continued onto a second line by a trailing backslash, hex(2) and hex(7), and a value set
// and then deleted with =-. A key under another root repeats DATAPATH to show that roots stay
// apart.
const char* const kV5 =
    "Windows Registry Editor Version 5.00\r\n"
    "\r\n"
    "; exported for the tests\r\n"
    "[HKEY_LOCAL_MACHINE\\SOFTWARE\\Corvane Software Corp.\\Quantiv\\2.0\\SYSTEM]\r\n"
    "\"DATAPATH\"=\"D:\\\\Estimates\\\\\"\r\n"
    "\"Quote\"=\"say \\\"hi\\\"; ok\"\r\n"
    "@=\"default\"\r\n"
    "\"Count\"=dword:0000002a\r\n"
    "\"Blob\"=hex:01,02,\\\r\n"
    "  03,ff\r\n"
    "\"Expand\"=hex(2):25,00,54,00,\\\r\n"
    "  4d,00,50,00,25,00,00,00\r\n"
    "\"Multi\"=hex(7):41,00,00,00,00,00\r\n"
    "\"Gone\"=\"x\"\r\n"
    "\"Gone\"=-\r\n"
    "\r\n"
    "[HKEY_CURRENT_USER\\Other]\r\n"
    "\"DATAPATH\"=\"elsewhere\"\r\n";

TEST(RegistryFile, ReadsEveryValueKindOfAVersion5Export) {
  const Registry reg = Registry::fromText(kV5, "test.reg");
  const QString key = "software\\corvane software corp.\\QUANTIV\\2.0\\system";
  // The key and value name differ in case from the file, and the text keeps its trailing
  // backslash.
  EXPECT_EQ(readString(reg, key, "datapath"), "D:\\Estimates\\");
  EXPECT_EQ(readString(reg, key, "Quote"), "say \"hi\"; ok");
  // An empty name reads the default value written as @.
  EXPECT_EQ(readString(reg, key, ""), "default");
  EXPECT_EQ(readString(reg, key, "Expand"), "%TMP%");
  // Gone was set and then deleted by the later =- line, so it no longer exists.
  EXPECT_EQ(readString(reg, key, "Gone"), "<no value>");
  // dword digits are hexadecimal: 0000002a is 42.
  EXPECT_EQ(reg.value(kLM, key, "Count")->dword, 42u);
  EXPECT_EQ(reg.value(kLM, key, "Blob")->bytes, QByteArray("\x01\x02\x03\xff", 4));
  // Parents of an imported key exist; other roots stay apart.
  EXPECT_TRUE(reg.keyExists(kLM, "SOFTWARE\\Corvane Software Corp."));
  EXPECT_FALSE(reg.keyExists(kLM, "Other"));
  EXPECT_TRUE(reg.keyExists(TRegRoots::CURRENT_USER, "other"));
}

TEST(RegistryFile, ValuesThatHoldNoStringRaiseWhenReadAsText) {
  const Registry reg = Registry::fromText(kV5, "test.reg");
  const QString key = "SOFTWARE\\Corvane Software Corp.\\Quantiv\\2.0\\SYSTEM";
  for (const char* name : {"Count", "Blob", "Multi"}) {
    try {
      readString(reg, key, name);
      ADD_FAILURE() << name << " read as text";
    } catch (const RegistryError& error) {
      // The message names only the value, not the key.
      EXPECT_EQ(error.message(), QString("Invalid data type for '%1'").arg(name));
    }
  }
}

TEST(RegistryFile, ReadsVersion4AndWineFilesAndDeletesKeys) {
  const Registry v4 = Registry::fromText(
      "REGEDIT4\n\n[HKEY_LOCAL_MACHINE\\A\\B]\n\"S\"=hex(2):43,3a,5c,00\n\"T\"=\"t\"\n"
      "[HKEY_LOCAL_MACHINE\\A\\B\\C]\n[-HKEY_LOCAL_MACHINE\\A\\B]\n[HKEY_LOCAL_MACHINE\\A\\D]\n",
      "v4.reg");
  // The [-...] line deletes A\B along with its subkey C, which was listed earlier. A\D, listed
  // afterwards, stays.
  EXPECT_FALSE(v4.keyExists(kLM, "A\\B"));
  EXPECT_FALSE(v4.keyExists(kLM, "A\\B\\C"));
  EXPECT_TRUE(v4.keyExists(kLM, "A\\D"));

  const Registry ansi =
      Registry::fromText("REGEDIT4\n[HKEY_LOCAL_MACHINE\\A]\n\"S\"=hex(2):43,3a,5c,00\n", "v4.reg");
  // In a REGEDIT4 file, hex(2) holds one byte per character, so these bytes read as the expected
  // text up to the terminating zero.
  EXPECT_EQ(readString(ansi, "A", "S"), "C:\\");

  const Registry wine = Registry::fromText(
      "WINE REGISTRY Version 2\n;; All keys relative to \\\\Machine\n#arch=win32\n\n"
      "[Software\\\\Corvane Software Corp.\\\\Quantiv\\\\2.0\\\\SYSTEM] 1700000000\n"
      "#time=1d9a\n\"DATAPATH\"=\"Z:\\\\srv\\\\space\"\n\"E\"=str(2):\"%HOME%\"\n",
      "system.reg");
  // The Wine key has doubled backslashes and a number after the bracket, and it reads under
  // LOCAL_MACHINE with single separators. The str(2) form carries an expandable string in quotes.
  EXPECT_EQ(readString(wine, "SOFTWARE\\Corvane Software Corp.\\Quantiv\\2.0\\SYSTEM", "DATAPATH"),
            "Z:\\srv\\space");
  EXPECT_EQ(readString(wine, "SOFTWARE\\Corvane Software Corp.\\Quantiv\\2.0\\SYSTEM", "E"),
            "%HOME%");
}

// hex(n) carries the type number that the Windows registry stores with the value, and which the
// system's own registry gives the program on Windows: both read through the same rules. A type
// the program does not know, such as those Wine keeps for device properties, reads as binary.
TEST(RegistryFile, StoredTypesReadAsTheirKinds) {
  using Kind = RegValue::Kind;
  struct Case {
    const char* data;
    Kind kind;
  };
  // A known type number gives its kind, but a hex(4) value that is not four bytes long falls back
  // to Binary, as does any unknown number.
  const Case cases[] = {
      {"hex(1):41,00,00,00", Kind::String},
      {"hex(2):25,00,54,00,25,00,00,00", Kind::ExpandString},
      {"hex:01,02", Kind::Binary},
      {"hex(3):01,02", Kind::Binary},
      {"hex(4):2a,00,00,00", Kind::Dword},
      {"hex(4):2a,00", Kind::Binary},
      {"hex(7):41,00,00,00,00,00", Kind::MultiString},
      {"hex(b):2a,00,00,00,00,00,00,00", Kind::Binary},
      {"hex(0):", Kind::Binary},
      {"hex(ffff0007):03,00,00,00", Kind::Binary},
  };
  for (const Case& c : cases) {
    const Registry reg = Registry::fromText(
        QString("Windows Registry Editor Version 5.00\n[HKLM\\K]\n\"V\"=") + c.data + "\n",
        "r.reg");
    const std::optional<RegValue> v = reg.value(kLM, "K", "V");
    ASSERT_TRUE(v) << c.data;
    EXPECT_EQ(v->kind, c.kind) << c.data;
    // Whatever the kind, the stored bytes equal the hex digits after the colon with the commas
    // removed.
    const QString data = c.data;
    EXPECT_EQ(v->bytes,
              QByteArray::fromHex(data.mid(data.indexOf(':') + 1).remove(',').toLatin1()));
  }
}

TEST(RegistryFile, TextsThatAreNoRegistryFileAreRefused) {
  struct Case {
    const char* text;
    const char* message;
  };
  const Case cases[] = {
      {"", "r.reg, line 1: the file is empty"},
      {"\n  \n", "r.reg, line 3: the file is empty"},
      {"Hello\n[HKLM\\A]\n", "r.reg, line 1: not a registry export (the first line is \"Hello\")"},
  };
  for (const Case& c : cases) {
    try {
      Registry::fromText(c.text, "r.reg");
      ADD_FAILURE() << "accepted: " << c.text;
    } catch (const RegistryError& error) {
      EXPECT_EQ(error.message(), c.message);
    }
  }
  // missing.reg is never created in the new temporary folder, so fromFile fails on a missing file.
  EXPECT_THROW(Registry::fromFile(QTemporaryDir().filePath("missing.reg")), RegistryError);
}

// The line is named with its number and left out; the values around it, and the keys after it,
// still read. An unreadable key line also leaves out the values under it, which have no key.
TEST(RegistryFile, AnUnreadableLineCostsOnlyItself) {
  struct Case {
    const char* line;
    const char* why;
    bool keyLine;
  };
  const Case cases[] = {
      {"\"A\"=\"open", "a text without its closing quote", false},
      {"\"A\"=\"b\" c", "text after the closing quote", false},
      {"\"A\"=dword:xyz", "a dword that is not 1 to 8 hexadecimal digits", false},
      {"\"A\"=dword:123456789", "a dword that is not 1 to 8 hexadecimal digits", false},
      {"\"A\"=hex:01,\\\n  2g", "\"2g\" is not a hexadecimal byte", false},
      {"\"A\"=hex(ffffz007):01", "a malformed hex value type", false},
      {"\"A\"=hex(1ffff0007):01", "a malformed hex value type", false},
      {"\"A\"=hex(2)01", "a hex value without ':'", false},
      {"\"A\" \"b\"", "'=' expected after the name", false},
      {"\"A\"=float:1", "a value of unknown form: float:1", false},
      {"A=b", "a line that is neither a key nor a value", false},
      {"[HKEY_NOWHERE\\A]",
       "unknown root key \"HKEY_NOWHERE\" (the values under it are left out too)", true},
      {"[HKLM\\A", "a key without its closing ']' (the values under it are left out too)", true},
  };
  for (const Case& c : cases) {
    // HKLM is accepted as the short form of HKEY_LOCAL_MACHINE, since the values read back under
    // kLM.
    const QString text = QString("REGEDIT4\n[HKLM\\K]\n\"Before\"=\"1\"\n") + c.line +
                         "\n\"After\"=\"2\"\n[HKLM\\L]\n\"Next\"=\"3\"\n";
    const Registry reg = Registry::fromText(text, "r.reg");
    EXPECT_EQ(reg.skippedLines(), QStringList(QString("r.reg, line 4: ") + c.why)) << c.line;
    // After a bad key line, the values it swallows add no further entries: exactly one line is
    // listed.
    EXPECT_EQ(reg.skippedLineCount(), 1);
    EXPECT_EQ(readString(reg, "K", "Before"), "1");
    EXPECT_EQ(readString(reg, "K", "A"), "<no value>");
    EXPECT_EQ(readString(reg, "K", "After"), c.keyLine ? "<no value>" : "2") << c.line;
    EXPECT_EQ(readString(reg, "L", "Next"), "3");
  }
  // A value before any key line gets its own message, and the key after it still loads.
  const Registry early = Registry::fromText("REGEDIT4\n\"A\"=\"b\"\n[HKLM\\K]\n", "r.reg");
  EXPECT_EQ(early.skippedLines(), QStringList("r.reg, line 2: a value before the first key"));
  EXPECT_TRUE(early.keyExists(kLM, "K"));
}

// Wine writes control characters as C escapes and every character beyond ASCII as \x with up
// to four hexadecimal digits (four when a hexadecimal digit follows), in names as in texts.
TEST(RegistryFile, WineEscapesReadAsTheirCharacters) {
  struct Case {
    const char* written;
    QString read;
  };
  // \x takes up to four hex digits, so \x20ac is one character. \x00e2 is padded to four digits so
  // that the B after it, itself a hex digit, stays a letter. Octal escapes also read, and \0 ends
  // the text.
  const Case cases[] = {
      {"B\\xe2timent", QString::fromUtf8("B\u00e2timent")},
      {"\\x20ac 5", QString::fromUtf8("\u20ac 5")},
      {"\\x00e2B", QString::fromUtf8("\u00e2B")},
      {"C:\\\\Data\\\\", "C:\\Data\\"},
      {"say \\\"hi\\\"", "say \"hi\""},
      {"a\\tb\\nc\\r", "a\tb\nc\r"},
      {"\\101\\60", "A0"},
      {"x\\0y", "x"},
  };
  for (const Case& c : cases) {
    const Registry reg = Registry::fromText(
        QString("WINE REGISTRY Version 2\n\n[Software\\\\K] 1700000000\n\"V\"=\"") + c.written +
            "\"\n",
        "system.reg");
    EXPECT_EQ(readString(reg, "Software\\K", "V"), c.read) << c.written;
  }
  // Names take the same escapes. In the key, \[ and \] stand for brackets. In the value name,
  // \x00df is padded because the e after it is a hex digit.
  const Registry names = Registry::fromText(
      "WINE REGISTRY Version 2\n\n[Software\\\\Caf\\xe9\\\\\\[1\\]] 1700000000\n"
      "\"Gr\\xf6\\x00dfe\"=\"ok\"\n",
      "system.reg");
  EXPECT_EQ(readString(names, QString::fromUtf8("Software\\Caf\u00e9\\[1]"),
                       QString::fromUtf8("Gr\u00f6\u00dfe")),
            "ok");
}

TEST(RegistryFile, ReadsUtf16FilesAndIsFoundInItsOrder) {
  QTemporaryDir dir;
  const QString path = dir.filePath("registry.reg");
  QFile file(path);
  ASSERT_TRUE(file.open(QIODevice::WriteOnly));
  const QString text = QString(
      "Windows Registry Editor Version 5.00\r\n\r\n[HKEY_LOCAL_MACHINE\\K]\r\n\"N\"=\"Grüße\"\r\n");
  // The bytes FF FE mark the file as UTF-16, and the text's code units follow as they lie in
  // memory.
  file.write("\xFF\xFE");
  file.write(reinterpret_cast<const char*>(text.utf16()), text.size() * 2);
  file.close();
  EXPECT_EQ(readString(Registry::fromFile(path), "K", "N"), "Grüße");

  QMap<QString, QString> vars{{"HOME", dir.filePath("home")}};
  const EnvLookup env = [&vars](const QString& name) { return vars.value(name); };
  // With only HOME set, registry.reg is found in the given folder. A folder without one gives an
  // empty path.
  EXPECT_EQ(locateRegistryFile(env, dir.path()), path);
  EXPECT_EQ(locateRegistryFile(env, dir.filePath("nowhere")), QString());
  vars["TOVANTRA_REGISTRY"] = "/x/y.reg";
  // TOVANTRA_REGISTRY takes precedence over the folder and is returned as set, even though no file
  // is there.
  EXPECT_EQ(locateRegistryFile(env, dir.path()), "/x/y.reg");
  // When no file is found, loadRegistry returns a registry without the key instead of raising.
  EXPECT_FALSE(loadRegistry([](const QString&) { return QString(); }, dir.filePath("none"))
                   .keyExists(kLM, "K"));
}

// A version 4 export is in the ANSI code page: Windows-1252, in its text and in hex(1) values.
TEST(RegistryFile, AnAnsiExportReadsAsWindows1252) {
  QTemporaryDir dir;
  const QString path = dir.filePath("v4.reg");
  QFile file(path);
  ASSERT_TRUE(file.open(QIODevice::WriteOnly));
  file.write(
      "REGEDIT4\r\n\r\n[HKEY_LOCAL_MACHINE\\K]\r\n\"Quoted\"=\"\x93Preis\x94 in \x80\"\r\n"
      "\"Bytes\"=hex(1):92,80,e9,00\r\n");
  file.close();
  const Registry reg = Registry::fromFile(path);
  // Both the quoted text and the hex(1) bytes of a version 4 file decode as Windows-1252.
  EXPECT_EQ(readString(reg, "K", "Quoted"), QString::fromUtf8("\u201CPreis\u201D in \u20AC"));
  EXPECT_EQ(readString(reg, "K", "Bytes"), QString::fromUtf8("\u2019\u20AC\u00E9"));
}

TEST(RegistryKeyPaths, AnEmptyNameBetweenSeparatorsNamesNoKey) {
  const Registry reg =
      Registry::fromText("REGEDIT4\n[HKEY_LOCAL_MACHINE\\A\\USERS\\MRULIST]\n", "r.reg");
  // Separators at either end of the path are ignored, but an empty name between two inner
  // separators makes the path name no key.
  EXPECT_TRUE(reg.keyExists(kLM, "\\A\\USERS\\MRULIST\\"));
  EXPECT_FALSE(reg.keyExists(kLM, "A\\USERS\\\\MRULIST"));
}

}  // namespace
}  // namespace tovantra::platform

// Code pages this program cannot convert: plain ASCII text still reads and writes exactly; any
// other text is refused with the page named, never turned into other letters.
#include "engine/paradox/codepage.h"
#include "engine/paradox/paradox_table.h"
#include "engine/paradox/table_writer.h"
#include "engine/types/engine_error.h"
#include "engine_fixtures.h"

#include <QDir>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <functional>

using namespace tovantra::engine;
using namespace tovantra::engine::testing;

namespace {

// Writes a one-field table in code page 1252, then stores `codePage` in its header instead.
QString tableInCodePage(const QTemporaryDir& dir, const QStringList& texts, int codePage) {
  TableSchema schema;
  schema.fields = {field("Name", FieldType::Alpha, 20)};
  schema.codePage = 1252;
  std::vector<Record> rows;
  for (const QString& text : texts) rows.push_back({Value::text(text)});
  const QString db = QDir(dir.path()).filePath(QStringLiteral("PAGED.DB"));
  writeTable(db, schema, rows);
  QByteArray bytes = readBytes(db);
  bytes[0x6A] = char(codePage & 0xFF);
  bytes[0x6B] = char(codePage >> 8);
  writeBytes(db, bytes);
  return db;
}

std::string errorOf(const std::function<void()>& action) {
  try {
    action();
    return {};
  } catch (const EngineError& e) {
    return e.what();
  }
}

}  // namespace

TEST(CodePages, UnknownPageReadsAsciiAndNamesItselfOtherwise) {
  QTemporaryDir dir;
  const QString ascii =
      tableInCodePage(dir, {QStringLiteral("plain"), QStringLiteral("text")}, 12345);
  ParadoxTable readable(ascii);
  const std::vector<Record> rows = readable.readAll();
  ASSERT_EQ(rows.size(), 2u);
  EXPECT_EQ(rows[1][0].toText(), QStringLiteral("text"));

  const QString accented =
      tableInCodePage(dir, {QStringLiteral("plain"), QStringLiteral("café")}, 12345);
  const std::string message = errorOf([&] { ParadoxTable(accented).readAll(); });
  for (const char* part : {"PAGED.DB", "Name", "12345", "caf<e9>"})
    EXPECT_NE(message.find(part), std::string::npos) << part << " in: " << message;

  const CodePage& unknown = CodePage::forNumber(12345);
  EXPECT_EQ(unknown.number(), 12345);
  EXPECT_EQ(unknown.encode(QStringLiteral("cafe")), QByteArray("cafe"));
  EXPECT_NE(errorOf([&] { unknown.encode(QStringLiteral("café")); }).find("12345"),
            std::string::npos);
}

TEST(CodePages, MissingConverterIsNamedRatherThanReadAsLatin1) {
  const CodePage page(1252, false);
  EXPECT_EQ(page.decode("cafe", 4), QStringLiteral("cafe"));
  const std::string message = errorOf([&] { page.decode("caf\xe9", 4); });
  EXPECT_NE(message.find("no converter for code page 1252 (CP1252)"), std::string::npos) << message;
  EXPECT_NE(errorOf([&] { page.encode(QStringLiteral("café")); }), "");
}

#include "engine/paradox/val_file.h"

#include "engine/paradox/byte_io.h"
#include "engine/paradox/px_header.h"
#include "engine/paradox/table_family.h"
#include "engine/types/engine_error.h"

#include <QFile>
#include <QFileInfo>

#include <algorithm>

namespace tovantra::engine {

namespace {

constexpr int kFirstCheck = 0x35;
constexpr int kCheckHead = 0x1C;
constexpr int kLookupBytes = 0x1A + 0x36;
constexpr int kTableNameBytes = 0x4F;

struct BadLayout {
  QString why;
};

// Bounds-checked view of the file: every offset comes from the file itself.
class ValBytes {
 public:
  explicit ValBytes(const QByteArray& data) : data_(data) {}
  const std::uint8_t* at(qint64 offset, qint64 length) const {
    if (offset < 0 || length < 0 || offset + length > data_.size())
      throw BadLayout{QStringLiteral("offset %1 beyond the end of the file").arg(offset)};
    return reinterpret_cast<const std::uint8_t*>(data_.constData()) + offset;
  }
  int size() const { return int(data_.size()); }

 private:
  const QByteArray& data_;
};

// The footer's field list: what the field indexes of the checks refer to.
std::vector<FieldDef> readFooter(const ValBytes& bytes, qint64 footer, const CodePage& cp) {
  const int count = le::u16(bytes.at(footer, 2));
  qint64 p = footer + 6 + 2 * qint64(count);
  std::vector<FieldDef> fields(static_cast<std::size_t>(count));
  for (FieldDef& f : fields) {
    const std::uint8_t* d = bytes.at(p, 2);
    f.type = FieldType(d[0]);
    f.size = d[1];
    p += 2;
  }
  p += kTableNameBytes;
  for (FieldDef& f : fields) {
    qint64 end = p;
    while (*bytes.at(end, 1) != 0) ++end;
    f.name = cp.decode(reinterpret_cast<const char*>(bytes.at(p, end - p)), int(end - p));
    p = end + 1;
  }
  return fields;
}

void readChecks(const QByteArray& data, const CodePage& cp, ValidityChecks& out) {
  const ValBytes bytes(data);
  const std::uint8_t* head = bytes.at(0, kFirstCheck);
  if (head[1] < 0x09 || head[1] > 0x0C)
    throw BadLayout{QStringLiteral("layout version %1 is not known").arg(head[1])};
  out.referentialIntegrity = le::u32(head + 0x0D) != 0;
  const std::vector<FieldDef> fields = readFooter(bytes, le::u32(head + 0x09), cp);
  qint64 p = kFirstCheck;
  for (int i = 0; i < head[2]; ++i) {
    const std::uint8_t* c = bytes.at(p, kCheckHead);
    if (c[0] >= fields.size())
      throw BadLayout{QStringLiteral("check %1 names field %2 of %3")
                          .arg(i + 1)
                          .arg(c[0] + 1)
                          .arg(fields.size())};
    const FieldDef& field = fields[c[0]];
    const bool lookup = le::u32(c + 0x04), minimum = le::u32(c + 0x0C), maximum = le::u32(c + 0x10),
               fallback = le::u32(c + 0x14), picture = le::u32(c + 0x18);
    if (c[2] == 1) out.requiredFields << field.name;
    if (lookup || minimum || maximum || fallback || picture) out.otherChecks << field.name;
    p += kCheckHead + (lookup ? kLookupBytes : 0) +
         field.recordBytes() * (int(minimum) + int(maximum) + int(fallback)) + (picture ? c[1] : 0);
  }
}

}  // namespace

ValidityChecks readValidityChecks(const QString& dbPath, const CodePage& codePage) {
  ValidityChecks out;
  const QFileInfo info(dbPath);
  out.path = findFamilyMember(info.absolutePath(), info.completeBaseName(), QStringLiteral("VAL"));
  if (out.path.isEmpty()) return out;
  out.present = true;
  QFile f(out.path);
  if (!f.open(QIODevice::ReadOnly)) {
    out.unreadable = f.errorString();
    return out;
  }
  try {
    readChecks(f.readAll(), codePage, out);
  } catch (const BadLayout& bad) {
    out.requiredFields.clear();
    out.unreadable = bad.why;
  }
  return out;
}

void applyRequiredFlags(std::vector<FieldDef>& fields, const ValidityChecks& checks) {
  for (FieldDef& f : fields)
    f.required = checks.requiredFields.contains(f.name, Qt::CaseInsensitive);
}

bool anyRequired(const TableSchema& schema) {
  return std::any_of(schema.fields.begin(), schema.fields.end(),
                     [](const FieldDef& f) { return f.required; });
}

QByteArray buildValidityFile(const TableSchema& schema, int structureStamp,
                             const QString& tableName) {
  if (schema.level < 4)
    throw EngineError(
        QStringLiteral("Cannot write the required fields of %1: table level 3 has no such file")
            .arg(tableName),
        {ErrorCode::kUnsupported});
  const CodePage& cp = CodePage::forTable(schema.codePage, schema.sortOrder);
  const int n = int(schema.fields.size());
  QByteArray out(kFirstCheck, '\0');
  int checks = 0;
  for (int i = 0; i < n; ++i) {
    if (!schema.fields[std::size_t(i)].required) continue;
    QByteArray check(kCheckHead, '\0');
    check[0] = char(i);
    check[2] = 1;
    out += check;
    ++checks;
  }
  auto* head = reinterpret_cast<std::uint8_t*>(out.data());
  head[0] = std::uint8_t(structureStamp);
  head[1] = std::uint8_t(versionByteForLevel(schema.level));
  head[2] = std::uint8_t(checks);
  le::put32(head + 0x09, std::uint32_t(out.size()));

  QByteArray footer(6 + 4 * n + kTableNameBytes, '\0');
  auto* f = reinterpret_cast<std::uint8_t*>(footer.data());
  le::put16(f, std::uint16_t(n));
  for (int i = 0; i < n; ++i) {
    const FieldDef& def = schema.fields[std::size_t(i)];
    le::put16(f + 6 + 2 * i, std::uint16_t(i + 1));
    f[6 + 2 * n + 2 * i] = std::uint8_t(def.type);
    f[6 + 2 * n + 2 * i + 1] = std::uint8_t(def.size);
  }
  const QByteArray name = tableName.toLatin1().left(kTableNameBytes - 1);
  std::copy(name.begin(), name.end(), footer.begin() + 6 + 4 * n);
  for (const FieldDef& def : schema.fields) footer += cp.encode(def.name) + '\0';
  return out + footer;
}

}  // namespace tovantra::engine

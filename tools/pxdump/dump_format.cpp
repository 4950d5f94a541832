#include "dump_format.h"

#include "engine/paradox/index_defs.h"
#include "engine/paradox/paradox_table.h"

#include <QFileInfo>

#include <charconv>

namespace tovantra::pxdump {

using namespace tovantra::engine;

namespace {

void appendEscaped(QByteArray& out, const QString& text) {
  const QByteArray utf8 = text.toUtf8();
  for (char c : utf8) {
    switch (c) {
      case '\\':
        out += "\\\\";
        break;
      case '\t':
        out += "\\t";
        break;
      case '\r':
        out += "\\r";
        break;
      case '\n':
        out += "\\n";
        break;
      default:
        out += c;
    }
  }
}

void appendDouble(QByteArray& out, double v) {
  char buf[64];
  const auto res = std::to_chars(buf, buf + sizeof buf, v);
  out.append(buf, res.ptr - buf);
}

void appendValue(QByteArray& out, const FieldDef& f, const Value& v) {
  if (v.isNull()) return;
  switch (f.type) {
    case FieldType::Alpha:
    case FieldType::Memo:
      appendEscaped(out, v.toText());
      return;
    case FieldType::Short:
    case FieldType::Long:
    case FieldType::AutoInc:
      out += QByteArray::number(v.toInt());
      return;
    case FieldType::Number:
    case FieldType::Money:
    case FieldType::Bcd:
      appendDouble(out, v.toDouble());
      return;
    case FieldType::Date:
      out += v.toDate().toString(QStringLiteral("yyyy-MM-dd")).toLatin1();
      return;
    case FieldType::Time:
      out += v.toTime().toString(QStringLiteral("HH:mm:ss.zzz")).toLatin1();
      return;
    case FieldType::Timestamp:
      out += v.toDateTime().toString(QStringLiteral("yyyy-MM-dd HH:mm:ss.zzz")).toLatin1();
      return;
    case FieldType::Logical:
      out += v.toBool() ? '1' : '0';
      return;
    case FieldType::Bytes:
      out += v.bytes().toHex();
      return;
    default:
      out += '<' + QByteArray::number(v.bytes().size()) + " bytes>";
      return;
  }
}

}  // namespace

QByteArray dumpRecords(const QString& path) {
  ParadoxTable table(path);
  const auto& fields = table.fields();
  QByteArray out;
  for (std::size_t i = 0; i < fields.size(); ++i) {
    if (i) out += '\t';
    appendEscaped(out, fields[i].name);
  }
  out += '\n';
  table.forEachRecord([&](const std::uint8_t* rec) {
    const Record values = table.decodeRecord(rec);
    for (std::size_t i = 0; i < fields.size(); ++i) {
      if (i) out += '\t';
      appendValue(out, fields[i], values[i]);
    }
    out += '\n';
    return true;
  });
  return out;
}

QByteArray dumpSchema(const QString& path) {
  ParadoxTable table(path);
  const PxHeader& h = table.header();
  QByteArray out;
  out += "level " + QByteArray::number(h.level()) + '\n';
  out += "version 0x" + QByteArray::number(h.versionByte, 16).rightJustified(2, '0') + '\n';
  out += "codepage " + QByteArray::number(h.codePage) + '\n';
  out += "sortorder " + h.sortOrder.toUtf8() + '\n';
  out += "encrypted " + QByteArray(h.encrypted() ? "1" : "0") + '\n';
  out += "records " + QByteArray::number(h.numRecords) + '\n';
  out += "keyfields " + QByteArray::number(h.fileType == kKeyedDb ? h.keyFields : 0) + '\n';
  for (std::size_t i = 0; i < h.fields.size(); ++i) {
    const FieldDef& f = h.fields[i];
    out += "field " + QByteArray::number(qulonglong(i + 1)) + ' ' + f.name.toUtf8() + " 0x" +
           QByteArray::number(int(f.type), 16).rightJustified(2, '0') + ' ' +
           QByteArray::number(f.recordBytes()) + '\n';
  }
  for (const IndexDef& def : readSecondaryIndexes(path, h)) {
    out += "index " + def.fileName.toUtf8() + ' ' + def.name.toUtf8() + " (" +
           def.fields.join(QStringLiteral(", ")).toUtf8() + ')';
    if (def.caseInsensitive) out += " caseinsensitive";
    if (def.descending) out += " descending";
    if (def.unique) out += " unique";
    if (def.maintained) out += " maintained";
    out += '\n';
  }
  return out;
}

}  // namespace tovantra::pxdump

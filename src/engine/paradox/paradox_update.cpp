// In-place updates of single records of an existing table.
#include "engine/paradox/blob_file.h"
#include "engine/paradox/field_codec.h"
#include "engine/paradox/index_defs.h"
#include "engine/paradox/paradox_table.h"
#include "engine/paradox/px_crypt.h"
#include "engine/types/engine_error.h"

#include <QFile>
#include <QFileInfo>

#include <cstring>

namespace tovantra::engine {

namespace {

void writeAt(const QString& path, qint64 offset, const char* data, qint64 length) {
  QFile f(path);
  if (!f.open(QIODevice::ReadWrite) || !f.seek(offset) || f.write(data, length) != length ||
      !f.flush())
    throw EngineError(QStringLiteral("Cannot write to %1: %2").arg(path, f.errorString()),
                      {ErrorCode::kIoError});
}

QByteArray readPlainBlobFile(const QString& path, std::uint32_t key) {
  QFile f(path);
  if (!f.open(QIODevice::ReadOnly))
    throw EngineError(QStringLiteral("Cannot open blob file %1: %2").arg(path, f.errorString()),
                      {ErrorCode::kIoError});
  QByteArray data = f.readAll();
  if (data.size() < kBlobUnit || data.size() % kBlobUnit != 0)
    throw EngineError(QStringLiteral("Corrupt blob file %1: size %2").arg(path).arg(data.size()),
                      {ErrorCode::kCorruptFile});
  if (key)
    crypt::decryptBlobData(reinterpret_cast<std::uint8_t*>(data.data()), std::size_t(data.size()),
                           key);
  return data;
}

// Writes the blob-file units the builder changed, scrambled again for protected tables.
void flushBlobFile(const QString& path, const BlobFileBuilder& builder, std::uint32_t key) {
  for (int unit : builder.changedUnits()) {
    QByteArray bytes = builder.bytes().mid(qsizetype(unit) * kBlobUnit, kBlobUnit);
    if (key) crypt::encryptBlobData(reinterpret_cast<std::uint8_t*>(bytes.data()), kBlobUnit, key);
    writeAt(path, qint64(unit) * kBlobUnit, bytes.constData(), kBlobUnit);
  }
}

}  // namespace

void ParadoxTable::checkUpdatable(const std::vector<std::pair<int, Value>>& changes) {
  for (const auto& [field, value] : changes) {
    if (field < 0 || field >= int(header_.fields.size()))
      throw EngineError(
          QStringLiteral("Field number %1 does not exist in %2").arg(field + 1).arg(path_),
          {ErrorCode::kFieldNotFound});
    const QString& name = header_.fields[std::size_t(field)].name;
    if (header_.fileType == kKeyedDb && field < header_.keyFields)
      throw EngineError(
          QStringLiteral("Cannot change key field %1 of %2 in place").arg(name, path_),
          {ErrorCode::kUnsupported});
    for (const IndexDef& def : secondaryIndexes())
      if (def.fields.contains(name, Qt::CaseInsensitive))
        throw EngineError(
            QStringLiteral("Cannot change field %1 of %2 in place: index %3 covers it")
                .arg(name, path_, def.fileName),
            {ErrorCode::kUnsupported});
  }
}

void ParadoxTable::updateRecord(std::uint32_t index,
                                const std::vector<std::pair<int, Value>>& changes) {
  checkUpdatable(changes);
  const auto& locs = locations();
  if (index >= locs.size())
    throw EngineError(QStringLiteral("Record %1 does not exist in %2").arg(index + 1).arg(path_),
                      {ErrorCode::kGeneral});
  const Location loc = locs[index];
  const int recordOffset = 6 + loc.slot * header_.recordSize;
  std::uint8_t* record = blockData(loc.block) + recordOffset;
  QByteArray updated(reinterpret_cast<const char*>(record), header_.recordSize);
  auto* out = reinterpret_cast<std::uint8_t*>(updated.data());

  std::unique_ptr<BlobFileBuilder> blobs;
  QString mbPath = blobPath();
  for (const auto& [field, value] : changes) {
    int offset = 0;
    for (int i = 0; i < field; ++i) offset += header_.fields[std::size_t(i)].recordBytes();
    const FieldDef& f = header_.fields[std::size_t(field)];
    if (isBlobType(f.type) && !blobs) {
      blobs =
          mbPath.isEmpty()
              ? std::make_unique<BlobFileBuilder>()
              : std::make_unique<BlobFileBuilder>(readPlainBlobFile(mbPath, header_.encryptionKey));
    }
    if (isBlobType(f.type)) blobs->release(blobRefOf(f, out + offset));
    encodeField(f, value, out + offset, *codePage_, blobs.get());
  }

  // Blob data first: a record never points at blob data that is not on disk yet.
  if (blobs) {
    if (mbPath.isEmpty()) {
      const QFileInfo info(path_);
      mbPath =
          info.absolutePath() + QLatin1Char('/') + info.completeBaseName() + QStringLiteral(".MB");
    }
    flushBlobFile(mbPath, *blobs, header_.encryptionKey);
    blobs_.reset();
  }
  std::memcpy(record, out, std::size_t(header_.recordSize));
  writeBlock(loc.block, recordOffset, header_.recordSize);
}

void ParadoxTable::writeBlock(int block, int offset, int length) {
  const qint64 blockStart = header_.headerSize + qint64(block - 1) * header_.blockSize;
  if (!header_.encrypted()) {
    writeAt(path_, blockStart + offset, reinterpret_cast<const char*>(blockData(block) + offset),
            length);
    return;
  }
  // Scrambling works on 256-byte chunks: write back every chunk the record touches.
  const int first = offset / 256 * 256, end = (offset + length + 255) / 256 * 256;
  QByteArray scrambled(reinterpret_cast<const char*>(blockData(block)), header_.blockSize);
  crypt::encryptDataBlock(reinterpret_cast<std::uint8_t*>(scrambled.data()),
                          std::size_t(header_.blockSize), header_.encryptionKey, unsigned(block));
  writeAt(path_, blockStart + first, scrambled.constData() + first, end - first);
}

}  // namespace tovantra::engine

#pragma once

#include "engine/paradox/codepage.h"
#include "engine/types/field_def.h"
#include "engine/types/value.h"

#include <QByteArray>

#include <cstdint>

namespace tovantra::engine {

// Where a blob field's data lives when it is longer than the leader kept in the record.
struct BlobRef {
  std::uint32_t pointer = 0;  // block offset in the .MB file | slot index in the low byte
  std::uint32_t length = 0;   // total bytes; 0 = blank
  std::uint16_t modNumber = 0;
};

class BlobReader {
 public:
  virtual ~BlobReader() = default;
  // Returns exactly ref.length bytes or throws EngineError naming the blob file.
  virtual QByteArray read(const BlobRef& ref) = 0;
};

class BlobWriter {
 public:
  virtual ~BlobWriter() = default;
  // Stores `data` (longer than the record's leader) and returns its pointer and mod number.
  virtual BlobRef write(const QByteArray& data) = 0;
};

// Decodes the record bytes of one field. `blobs` may be null when the table has no blob file;
// a blob that needs one then raises an error. Throws EngineError on damaged blob pointers.
Value decodeField(const FieldDef& field, const std::uint8_t* bytes, const CodePage& codePage,
                  BlobReader* blobs);

// The blob descriptor at the end of a blob field's bytes.
BlobRef blobRefOf(const FieldDef& field, const std::uint8_t* bytes);

// Encodes `value` into the field's record bytes (all of them; blank = zeros). A value that does not
// fit (text longer than the field, a number outside the type's range, a kind that cannot convert)
// raises EngineError with ErrorCode::kValueDoesNotFit naming the field. Blob data longer than the
// leader goes to `blobs`, which must then be non-null.
void encodeField(const FieldDef& field, const Value& value, std::uint8_t* out,
                 const CodePage& codePage, BlobWriter* blobs);

// Whether `value` encodes into the field (not a blob field): throws as encodeField does when it
// does not fit, and writes nothing anywhere.
void checkEncodes(const FieldDef& field, const Value& value, const CodePage& codePage);

// Sortable big-endian forms, shared with index building.
void encodeSortableInt(std::int64_t v, int bytes, std::uint8_t* out);
std::int64_t decodeSortableInt(const std::uint8_t* p, int bytes);
void encodeSortableDouble(double v, std::uint8_t* out);
double decodeSortableDouble(const std::uint8_t* p);

}  // namespace tovantra::engine

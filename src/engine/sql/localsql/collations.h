#pragma once

#include <QByteArrayView>

struct sqlite3;

namespace tovantra::engine::localsql {

// Paradox 'ascii' order on UTF-8 text: compares the Windows-1252 bytes of the characters
// (characters outside the code page after all of them), so "Zebra" < "apple". Returns <0, 0, >0.
int compareAscii(QByteArrayView a, QByteArrayView b);

// Paradox 'intl' dictionary order on UTF-8 text. Level 1: letters without regard to case or
// accent (ß, æ, œ expand to ss, ae, oe); "[\]^_`" sort after the letters, as in Borland's
// tables. Level 2: lower case first, its accented variants next, then upper case (a < à < A).
// Last: code points, so only identical strings compare equal, which keeps =, GROUP BY and
// DISTINCT exact. "apple" < "Apple" < "apples" < "Banana".
int compareIntl(QByteArrayView a, QByteArrayView b);

// Makes a connection ready for translated SQL: switches off double-quoted string literals
// (a left-over "x" then fails as an unknown column instead of silently changing results),
// makes LIKE case-sensitive as in Local SQL, and registers the collations PDX_ASCII and
// PDX_INTL. Call it before creating mirrors, on every connection. Throws EngineError.
void prepareConnection(sqlite3* db);

}  // namespace tovantra::engine::localsql

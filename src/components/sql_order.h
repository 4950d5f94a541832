// Sorting a query by rewriting the ORDER BY clause of its text: the clicked column becomes the
// first sort key and the columns of earlier sorts stay behind it.
#pragma once

#include <QString>
#include <QStringList>

#include "engine/sql/query.h"

namespace tovantra::components {

// Words of the text, each ending in one blank; each comma is the token ", ".
QStringList TokenizeSql(const QStringList& lines);
// Index of the "ORDER" of the first "ORDER BY" pair (case ignored); -1 when there is none.
int FindOrderBy(const QStringList& tokens);
// Removes `column` with its direction and one separating comma from the ORDER BY list that
// starts at k + 2; returns the number of other columns met before the walk stopped.
int RemoveOrderColumn(QStringList& tokens, const QString& column, int k);
// The text sorted on `fieldName` first, as one line.
QString OrderedSql(const QStringList& lines, const QString& fieldName, bool ascending);

// Rewrites the query's text from `savedSql` and reopens it on the first record. An error in the
// rewrite restores the saved text and answers false; an error of the reopen passes on and
// leaves the query closed.
bool RewriteOrderBy(engine::Query& query, const QStringList& savedSql, const QString& fieldName,
                    bool ascending);

}  // namespace tovantra::components

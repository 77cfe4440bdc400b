#pragma once
// Columns declared `string` (the schema of the earlier program, and of every
// version-1 document) get NUMERIC affinity in SQLite: a postal code "02134"
// would be stored as the number 2134, "1e3" as 1000. These functions rebuild
// such tables with `text` in place of `string`: the same table and column
// names in the same order, the same rows and ids, the autoincrement
// sequence, indexes and triggers kept, every value of a changed column
// converted as CAST(value AS TEXT) renders it.
#include <string>

namespace platform {
class SQLDatabase;
}

namespace TextColumns {

// True when some table of the database declares a column `string`; false
// also when the schema cannot be read (the connection's error tells).
bool HasStringColumns(platform::SQLDatabase& db);

// Rebuilds every such table inside the connection's transaction, without
// committing. False, with the connection's error set, when a statement
// fails: the caller then drops the connection so that nothing is kept.
// A table whose definition is not of the expected shape is left as it is.
bool RebuildStringColumnsAsText(platform::SQLDatabase& db);

// The column part of a CREATE TABLE statement, from its opening parenthesis
// on, with each column type that is the one word `string` (any letter case)
// written `text`; `changed` counts them. Empty when the statement has no
// column part. Quoted names, literals and comments are kept as they are.
std::string WithTextTypes(const std::string& createTable, int& changed);

}  // namespace TextColumns

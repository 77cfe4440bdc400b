#pragma once
// Columns declared `string` (the schema of the earlier program, and of every
// version-1 document) get NUMERIC affinity in SQLite: a postal code "02134"
// would be stored as the number 2134, "1e3" as 1000. These functions rebuild
// the program's own tables (trip, location, vehicle, settings) that have such
// columns with `text` in place of `string`: the same table and column names
// in the same order, the same rows and ids, the autoincrement sequence kept,
// every value of a changed column converted as CAST(value AS TEXT) renders
// it. Indexes, triggers and views, the user's own included, are made again as
// they were; tables of the user's own are never touched.
#include <string>

namespace platform {
class SQLDatabase;
}

namespace TextColumns {

// True when one of the program's tables declares a column `string`; false
// also when the schema cannot be read (the connection's error tells).
bool HasStringColumns(platform::SQLDatabase& db);

// Rebuilds those tables inside the connection's transaction, following
// SQLite's documented procedure for changing a table's schema, without
// committing. False when it could not finish (the connection's error tells
// why when a statement failed): the caller then drops the connection so
// that nothing is kept. A table whose definition is not of the expected
// shape is left as it is.
bool RebuildStringColumnsAsText(platform::SQLDatabase& db);

// The column part of a CREATE TABLE statement, from its opening parenthesis
// on, with each column type that is the one word `string` (any letter case)
// written `text`; `changed` counts them. Empty when the statement has no
// column part. Quoted names, literals and comments are kept as they are.
std::string WithTextTypes(const std::string& createTable, int& changed);

}  // namespace TextColumns

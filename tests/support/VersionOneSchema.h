#pragma once
// The tables of a version-1 document as the earlier program wrote them
// (text columns declared `string`, no vehicles) and its version row, for
// tests that start from such a document.
#include "platform/SQLDatabase.h"

namespace testsupport {

inline constexpr const char* kVersionOneSchema[] = {
    "CREATE TABLE trip ( id integer primary key autoincrement, date date, from_loc string, to_loc string, "
    "odo_end integer, odo_start integer, label string, memo string, purpose string )",
    "CREATE TABLE location ( id integer primary key autoincrement, name string, street string, street2 string, "
    "city string, state string, zip string )",
    "CREATE TABLE settings ( key string, value string )",
    "INSERT INTO settings ( key, value ) VALUES ( 'version', '1' )",
};

// Runs the statements on `db` (not committed).
inline void WriteVersionOneSchema(platform::SQLDatabase& db) {
    for (const char* sql : kVersionOneSchema) db.SQLExecute(sql);
}

}  // namespace testsupport

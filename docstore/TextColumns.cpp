#include "docstore/TextColumns.h"

#include <optional>
#include <string_view>
#include <utility>
#include <vector>

#include "platform/RecordSet.h"
#include "platform/SQLDatabase.h"

using platform::SQLDatabase;

namespace TextColumns {

namespace {

enum class Kind { Space, Word, Quoted, Other };
struct Token {
    size_t begin;
    size_t end;
    Kind kind;
};

bool isBlank(char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\f' || c == '\v'; }
bool isWordChar(char c) {
    const auto u = static_cast<unsigned char>(c);
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '_' || c == '$' ||
           u >= 0x80;
}

// One token of SQL text from `i`: blanks and comments, a word, a quoted name
// or literal (doubled quotes inside), or one other character.
Token nextToken(const std::string& s, size_t i) {
    const size_t n = s.size();
    const char c = s[i];
    if (isBlank(c)) {
        size_t j = i + 1;
        while (j < n && isBlank(s[j])) ++j;
        return {i, j, Kind::Space};
    }
    if (c == '-' && i + 1 < n && s[i + 1] == '-') {
        const size_t j = s.find('\n', i);
        return {i, j == std::string::npos ? n : j + 1, Kind::Space};
    }
    if (c == '/' && i + 1 < n && s[i + 1] == '*') {
        const size_t j = s.find("*/", i + 2);
        return {i, j == std::string::npos ? n : j + 2, Kind::Space};
    }
    if (c == '\'' || c == '"' || c == '`' || c == '[') {
        const char close = c == '[' ? ']' : c;
        for (size_t j = i + 1; j < n; ++j) {
            if (s[j] != close) continue;
            if (close != ']' && j + 1 < n && s[j + 1] == close) {
                ++j;
                continue;
            }
            return {i, j + 1, Kind::Quoted};
        }
        return {i, n, Kind::Quoted};
    }
    if (isWordChar(c)) {
        size_t j = i + 1;
        while (j < n && isWordChar(s[j])) ++j;
        return {i, j, Kind::Word};
    }
    return {i, i + 1, Kind::Other};
}

bool isWord(std::string_view text, std::string_view word) {
    if (text.size() != word.size()) return false;
    for (size_t i = 0; i < text.size(); ++i) {
        char c = text[i];
        if (c >= 'A' && c <= 'Z') c = char(c - 'A' + 'a');
        if (c != word[i]) return false;
    }
    return true;
}

std::string quoted(const std::string& name) { return SQLDatabase::QuoteName(name); }

bool startsWithCreateTable(const std::string& sql) {
    size_t i = 0;
    std::vector<std::string_view> words;
    while (i < sql.size() && words.size() < 2) {
        const Token t = nextToken(sql, i);
        if (t.kind == Kind::Word) words.emplace_back(sql.data() + t.begin, t.end - t.begin);
        else if (t.kind != Kind::Space) return false;
        i = t.end;
    }
    return words.size() == 2 && isWord(words[0], "create") && isWord(words[1], "table");
}

bool execute(SQLDatabase& db, const std::string& sql, const std::vector<platform::SQLValue>& values = {}) {
    db.SQLExecute(sql, values);
    return !db.Error();
}

// The program's own tables; no other table of a document is ever rebuilt.
const std::string kStringTables =
    "SELECT m.name, m.sql FROM sqlite_master AS m WHERE m.type = 'table' AND m.sql IS NOT NULL AND "
    "lower(m.name) IN ( 'trip', 'location', 'vehicle', 'settings' ) AND EXISTS ( SELECT 1 FROM "
    "pragma_table_info(m.name) AS p WHERE lower(p.type) = 'string' ) ORDER BY m.name";

// One entry of the schema that goes with a rebuilt table and is made again
// afterwards from its own SQL text.
struct SchemaEntry {
    std::string type, name, table, sql;
};

// Lower-case ASCII, as SQLite compares names.
std::string folded(std::string_view text) {
    std::string out(text);
    for (char& c : out)
        if (c >= 'A' && c <= 'Z') c = char(c - 'A' + 'a');
    return out;
}

// The name a word or quoted token stands for, folded.
std::string nameOf(const std::string& sql, const Token& t) {
    const std::string_view text(sql.data() + t.begin, t.end - t.begin);
    if (t.kind != Kind::Quoted || text.size() < 2) return folded(text);
    const char close = text.front() == '[' ? ']' : text.front();
    std::string inner;
    for (size_t i = 1; i + 1 < text.size(); ++i) {
        inner += text[i];
        if (close != ']' && text[i] == close && text[i + 1] == close) ++i;  // a doubled quote
    }
    return folded(inner);
}

// True when the statement names one of `names` (folded), as a word or a
// quoted name; a literal counts too, since SQLite takes 'trip' as a table
// name where one is expected. A false alarm only remakes an entry as it was.
bool mentions(const std::string& sql, const std::vector<std::string>& names) {
    for (size_t i = 0; i < sql.size();) {
        const Token t = nextToken(sql, i);
        i = t.end;
        if (t.kind != Kind::Word && t.kind != Kind::Quoted) continue;
        const std::string name = nameOf(sql, t);
        for (const auto& n : names)
            if (name == n) return true;
    }
    return false;
}

// Where the column part of a CREATE TABLE statement begins: its first
// opening parenthesis outside quotes and comments; npos when there is none.
size_t columnPartStart(const std::string& sql) {
    for (size_t i = 0; i < sql.size();) {
        const Token t = nextToken(sql, i);
        if (t.kind == Kind::Other && sql[t.begin] == '(') return t.begin;
        i = t.end;
    }
    return std::string::npos;
}

// Where a token stands in the column part: how deep in parentheses, and
// how many words and names the current column definition has had before it
// (its name first, then its type).
struct ColumnPlace {
    int depth = 0;
    int position = 0;
    void punctuation(std::string_view text) {
        if (text == "(") {
            if (++depth == 1) position = 0;
        } else if (text == ")") {
            --depth;
        } else if (text == "," && depth == 1) {
            position = 0;
        }
    }
    void word() {
        if (depth == 1) ++position;
    }
    bool atType() const { return depth == 1 && position == 1; }
};

// True for the word `string` as a whole type: "string(20)" keeps its own
// form, as only the plain word is the type this rebuild changes.
bool isPlainString(const std::string& sql, const Token& t) {
    if (!isWord(std::string_view(sql.data() + t.begin, t.end - t.begin), "string")) return false;
    size_t j = t.end;
    while (j < sql.size() && nextToken(sql, j).kind == Kind::Space) j = nextToken(sql, j).end;
    return j >= sql.size() || sql[j] != '(';
}

// True when the table's definition is one this rebuild follows exactly: a
// plain CREATE TABLE in which the rewrite finds every `string` column.
bool rebuildable(SQLDatabase& db, const std::string& table, const std::string& createSql, bool& failed) {
    int changed = 0;
    const std::string columnPart = WithTextTypes(createSql, changed);
    auto rs = db.SQLSelect("SELECT count(*), total(lower(type) = 'string') FROM pragma_table_info(?)", {table});
    if (!rs) {
        failed = true;
        return false;
    }
    const int64_t columns = rs->IdxField(1)->Int64Value();
    const auto declaredString = int64_t(rs->IdxField(2)->DoubleValue());
    return startsWithCreateTable(createSql) && !columnPart.empty() && changed == declaredString && columns > 0;
}

// One table rebuilt under its own name with `text` for `string` (steps 4 to
// 7 of SQLite's procedure: make the new table, copy the rows, drop the old
// table, rename the new one). What goes with it has been saved and dropped
// by the caller. False when a statement failed.
bool rebuildTable(SQLDatabase& db, const std::string& table, const std::string& createSql, bool hasSequence) {
    int changed = 0;
    const std::string columnPart = WithTextTypes(createSql, changed);

    std::vector<std::pair<std::string, bool>> columns;  // name, declared `string`
    {
        auto rs = db.SQLSelect("SELECT name, lower(type) = 'string' FROM pragma_table_info(?) ORDER BY cid", {table});
        if (!rs) return false;
        for (; !rs->AtEOF(); rs->MoveNext())
            columns.emplace_back(rs->IdxField(1)->StringValue(), rs->IdxField(2)->IntegerValue() != 0);
    }
    std::optional<int64_t> sequence;
    if (hasSequence) {
        auto rs = db.SQLSelect("SELECT seq FROM sqlite_sequence WHERE name = ?", {table});
        if (!rs) return false;
        if (!rs->AtEOF()) sequence = rs->IdxField(1)->Int64Value();
    }

    const std::string rebuilt = table + " text columns";
    std::string names, values;
    for (const auto& [name, isString] : columns) {
        if (!names.empty()) {
            names += ", ";
            values += ", ";
        }
        names += quoted(name);
        values += isString ? "CAST(" + quoted(name) + " AS TEXT)" : quoted(name);
    }
    if (!execute(db, "CREATE TABLE " + quoted(rebuilt) + " " + columnPart)) return false;
    if (!execute(db, "INSERT INTO " + quoted(rebuilt) + " ( " + names + " ) SELECT " + values + " FROM " +
                         quoted(table) + " ORDER BY rowid"))
        return false;
    if (!execute(db, "DROP TABLE " + quoted(table))) return false;
    // The rename checks every view and trigger of the schema again, and
    // refuses while one names a table that is not there (SQLite lets a
    // user drop a table that a view of theirs still names). The views and
    // triggers of the rebuilt tables were dropped and are made again from
    // their own SQL, so the rename needs none of its own rewriting: in
    // SQLite's legacy mode it renames the table alone and checks nothing
    // else, and the user's objects stay exactly as they were.
    // (On a failure the caller drops the connection, and the setting with it.)
    if (!execute(db, "PRAGMA legacy_alter_table = ON")) return false;
    if (!execute(db, "ALTER TABLE " + quoted(rebuilt) + " RENAME TO " + quoted(table))) return false;
    if (!execute(db, "PRAGMA legacy_alter_table = OFF")) return false;
    if (sequence) {
        // The next id continues where the old table's would have, also
        // after its last rows were deleted.
        if (!execute(db, "DELETE FROM sqlite_sequence WHERE name = ?", {table})) return false;
        if (!execute(db, "INSERT INTO sqlite_sequence ( name, seq ) VALUES ( ?, ? )", {table, *sequence})) return false;
    }
    return true;
}

using TableDefinition = std::pair<std::string, std::string>;  // name, CREATE TABLE statement

// The program's tables that have `string` columns and whose definitions
// this rebuild follows exactly, and whether the schema keeps an
// autoincrement sequence. False when the schema cannot be read.
bool findRebuildableTables(SQLDatabase& db, std::vector<TableDefinition>& tables, bool& hasSequence) {
    auto rs = db.SQLSelect(kStringTables);
    if (!rs) return false;
    for (; !rs->AtEOF(); rs->MoveNext()) {
        std::string name = rs->IdxField(1)->StringValue();
        std::string sql = rs->IdxField(2)->StringValue();
        bool failed = false;
        // A definition this reading does not follow exactly is not touched.
        if (rebuildable(db, name, sql, failed)) tables.emplace_back(std::move(name), std::move(sql));
        if (failed) return false;
    }
    auto sequence = db.SQLSelect("SELECT count(*) FROM sqlite_master WHERE type = 'table' AND name = "
                                 "'sqlite_sequence'");
    if (!sequence) return false;
    hasSequence = sequence->IdxField(1)->IntegerValue() > 0;
    return true;
}

// PRAGMA foreign_keys: 1 on, 0 off, -1 when it cannot be read.
int64_t foreignKeys(SQLDatabase& db) {
    auto rs = db.SQLSelect("PRAGMA foreign_keys");
    return rs && !rs->AtEOF() ? rs->IdxField(1)->Int64Value() : -1;
}

// Step 1: foreign keys off, noting whether they were on (`keysAtStart`).
bool turnForeignKeysOff(SQLDatabase& db, int64_t& keysAtStart) {
    keysAtStart = foreignKeys(db);
    if (keysAtStart < 0) return false;
    // Inside a transaction they cannot be turned off.
    return keysAtStart != 1 || (execute(db, "PRAGMA foreign_keys = OFF") && foreignKeys(db) == 0);
}

// Every index, trigger and view of the schema, in the order first made.
bool readSchema(SQLDatabase& db, std::vector<SchemaEntry>& schema) {
    auto rs = db.SQLSelect(
        "SELECT type, name, tbl_name, sql FROM sqlite_master WHERE type IN ( 'index', 'trigger', 'view' ) "
        "AND sql IS NOT NULL ORDER BY rowid");
    if (!rs) return false;
    for (; !rs->AtEOF(); rs->MoveNext())
        schema.push_back({rs->IdxField(1)->StringValue(), rs->IdxField(2)->StringValue(),
                          rs->IdxField(3)->StringValue(), rs->IdxField(4)->StringValue()});
    return true;
}

// Step 3: the indexes and triggers of the tables, and every view and
// trigger that names a table or view that goes, until no more are added;
// in the order they were first made.
bool saveWhatGoesWith(SQLDatabase& db, const std::vector<TableDefinition>& tables, std::vector<SchemaEntry>& saved) {
    std::vector<SchemaEntry> schema;
    if (!readSchema(db, schema)) return false;
    std::vector<std::string> going;  // folded names of the tables and views dropped
    for (const auto& table : tables) going.push_back(folded(table.first));
    const auto goes = [&going](const SchemaEntry& e) {
        for (const auto& name : going)
            if (folded(e.table) == name) return true;
        return e.type != "index" && mentions(e.sql, going);
    };
    std::vector<bool> kept(schema.size(), false);
    for (bool added = true; added;) {
        added = false;
        for (size_t i = 0; i < schema.size(); ++i) {
            if (kept[i] || !goes(schema[i])) continue;
            kept[i] = added = true;
            if (schema[i].type == "view") going.push_back(folded(schema[i].name));
        }
    }
    for (size_t i = 0; i < schema.size(); ++i)
        if (kept[i]) saved.push_back(std::move(schema[i]));
    return true;
}

// Step 3 still: the saved views and triggers are dropped, since renaming a
// table fails while one names a table that is not there. Triggers first:
// dropping a view takes its triggers with it.
bool dropSavedViewsAndTriggers(SQLDatabase& db, const std::vector<SchemaEntry>& saved) {
    for (const char* type : {"trigger", "view"}) {
        for (const auto& e : saved) {
            if (e.type != type) continue;
            const std::string kind = e.type == "view" ? "VIEW" : "TRIGGER";
            if (!execute(db, "DROP " + kind + " IF EXISTS " + quoted(e.name))) return false;
        }
    }
    return true;
}

// Steps 8 and 9: the saved entries made again in the order first made; an
// entry that needs one made after it (a view renamed in the past) is tried
// again in a later pass.
bool makeAgain(SQLDatabase& db, const std::vector<SchemaEntry>& saved) {
    std::vector<const SchemaEntry*> pending;
    for (const auto& e : saved) pending.push_back(&e);
    while (!pending.empty()) {
        std::vector<const SchemaEntry*> left;
        for (const SchemaEntry* e : pending) {
            if (execute(db, e->sql)) continue;
            // Only SQLite's refusal of the statement is worth another pass;
            // a full disk or a lost lock ends the rebuild.
            if (!db.ErrorIsInStatement()) return false;
            left.push_back(e);
        }
        if (left.size() == pending.size()) return false;  // the connection's error tells why
        pending = std::move(left);
    }
    return true;
}

// Step 10: with foreign keys on at the start, foreign_key_check finds
// nothing.
bool foreignKeysHold(SQLDatabase& db, int64_t keysAtStart) {
    if (keysAtStart != 1) return true;
    auto rs = db.SQLSelect("PRAGMA foreign_key_check");
    return rs && rs->AtEOF();
}

}  // namespace

std::string WithTextTypes(const std::string& sql, int& changed) {
    changed = 0;
    const size_t start = columnPartStart(sql);
    if (start == std::string::npos) return std::string();
    std::string out;
    ColumnPlace place;
    for (size_t i = start; i < sql.size();) {
        const Token t = nextToken(sql, i);
        const std::string_view text(sql.data() + t.begin, t.end - t.begin);
        i = t.end;
        if (t.kind == Kind::Other) place.punctuation(text);
        const bool isType = place.atType() && t.kind == Kind::Word && isPlainString(sql, t);
        out += isType ? std::string_view("text") : text;
        changed += isType ? 1 : 0;
        if (t.kind == Kind::Word || t.kind == Kind::Quoted) place.word();
    }
    return out;
}

bool HasStringColumns(SQLDatabase& db) {
    auto rs = db.SQLSelect(kStringTables + " LIMIT 1");
    return rs && !rs->AtEOF();
}

// SQLite's documented procedure for changing a table's schema ("Making
// Other Kinds Of Table Schema Changes" in its ALTER TABLE documentation),
// for all of the program's tables at once:
//  1. foreign keys off. They are never on in this program's connections
//     (SQLite's default); should they be, they are turned off first, or the
//     rebuild refuses, so that dropping a table never deletes rows elsewhere;
//  2. the caller's transaction (opened by the first change);
//  3. the SQL of every index and trigger of the rebuilt tables, and of every
//     view and trigger that names one of them (or a view so saved), is saved;
//     those views and triggers are dropped, since renaming a table fails
//     while a view or trigger names a table that is not there;
//  4-7. each table made anew, filled, the old one dropped, the new renamed;
//  8-9. the saved indexes, triggers and views made again from their own SQL,
//     in the order they were first made;
//  10. with foreign keys on at the start, foreign_key_check must find
//     nothing;
//  11. the caller commits (or drops the connection, which undoes it all).
bool RebuildStringColumnsAsText(SQLDatabase& db) {
    std::vector<TableDefinition> tables;
    bool hasSequence = false;
    if (!findRebuildableTables(db, tables, hasSequence)) return false;
    if (tables.empty()) return true;
    int64_t keysAtStart = 0;
    if (!turnForeignKeysOff(db, keysAtStart)) return false;  // step 1
    std::vector<SchemaEntry> saved;
    if (!saveWhatGoesWith(db, tables, saved) || !dropSavedViewsAndTriggers(db, saved)) return false;  // step 3
    for (const auto& [table, sql] : tables)  // steps 4 to 7
        if (!rebuildTable(db, table, sql, hasSequence)) return false;
    return makeAgain(db, saved) && foreignKeysHold(db, keysAtStart);  // steps 8 to 10
}

}  // namespace TextColumns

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

// One table with `string` columns rebuilt under its own name. True when it
// was rebuilt or left alone on purpose; false when a statement failed.
bool rebuildTable(SQLDatabase& db, const std::string& table, const std::string& createSql, bool hasSequence) {
    int changed = 0;
    const std::string columnPart = WithTextTypes(createSql, changed);

    std::vector<std::pair<std::string, bool>> columns;  // name, declared `string`
    int declaredString = 0;
    {
        auto rs = db.SQLSelect("SELECT name, lower(type) = 'string' FROM pragma_table_info(?) ORDER BY cid", {table});
        if (!rs) return false;
        for (; !rs->AtEOF(); rs->MoveNext()) {
            const bool isString = rs->IdxField(2)->IntegerValue() != 0;
            declaredString += isString ? 1 : 0;
            columns.emplace_back(rs->IdxField(1)->StringValue(), isString);
        }
    }
    // A definition this reading does not follow exactly is not touched.
    if (!startsWithCreateTable(createSql) || columnPart.empty() || changed != declaredString || columns.empty())
        return true;

    // Indexes and triggers go with the old table; they are made again.
    std::vector<std::string> dependents;
    {
        auto rs = db.SQLSelect(
            "SELECT sql FROM sqlite_master WHERE tbl_name = ? AND type IN ( 'index', 'trigger' ) AND sql IS NOT NULL "
            "ORDER BY type = 'trigger', rowid",
            {table});
        if (!rs) return false;
        for (; !rs->AtEOF(); rs->MoveNext()) dependents.push_back(rs->IdxField(1)->StringValue());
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
    if (!execute(db, "ALTER TABLE " + quoted(rebuilt) + " RENAME TO " + quoted(table))) return false;
    if (sequence) {
        // The next id continues where the old table's would have, also
        // after its last rows were deleted.
        if (!execute(db, "DELETE FROM sqlite_sequence WHERE name = ?", {table})) return false;
        if (!execute(db, "INSERT INTO sqlite_sequence ( name, seq ) VALUES ( ?, ? )", {table, *sequence})) return false;
    }
    for (const auto& sql : dependents)
        if (!execute(db, sql)) return false;
    return true;
}

const char* const kStringTables =
    "SELECT m.name, m.sql FROM sqlite_master AS m WHERE m.type = 'table' AND m.sql IS NOT NULL AND "
    "m.name NOT LIKE 'sqlite\\_%' ESCAPE '\\' AND EXISTS ( SELECT 1 FROM pragma_table_info(m.name) AS p WHERE "
    "lower(p.type) = 'string' ) ORDER BY m.name";

}  // namespace

std::string WithTextTypes(const std::string& sql, int& changed) {
    changed = 0;
    const size_t n = sql.size();
    size_t i = 0;
    while (i < n) {
        const Token t = nextToken(sql, i);
        if (t.kind == Kind::Other && sql[t.begin] == '(') break;
        i = t.end;
    }
    if (i >= n) return std::string();

    std::string out;
    int depth = 0;
    int position = 0;  // words and names seen in the current column definition
    while (i < n) {
        const Token t = nextToken(sql, i);
        const std::string_view text(sql.data() + t.begin, t.end - t.begin);
        i = t.end;
        if (t.kind == Kind::Space) {
            out += text;
            continue;
        }
        if (t.kind == Kind::Other) {
            if (text == "(") {
                if (++depth == 1) position = 0;
            } else if (text == ")") {
                --depth;
            } else if (text == "," && depth == 1) {
                position = 0;
            }
            out += text;
            continue;
        }
        bool typeIsString = depth == 1 && position == 1 && t.kind == Kind::Word && isWord(text, "string");
        if (typeIsString) {
            // "string(20)" keeps its own form: only the plain word is the
            // type this rebuild changes.
            size_t j = i;
            while (j < n && nextToken(sql, j).kind == Kind::Space) j = nextToken(sql, j).end;
            if (j < n && sql[j] == '(') typeIsString = false;
        }
        if (typeIsString) {
            out += "text";
            ++changed;
        } else {
            out += text;
        }
        if (depth == 1) ++position;
    }
    return out;
}

bool HasStringColumns(SQLDatabase& db) {
    auto rs = db.SQLSelect(std::string(kStringTables) + " LIMIT 1");
    return rs && !rs->AtEOF();
}

bool RebuildStringColumnsAsText(SQLDatabase& db) {
    std::vector<std::pair<std::string, std::string>> tables;
    bool hasSequence = false;
    {
        auto rs = db.SQLSelect(kStringTables);
        if (!rs) return false;
        for (; !rs->AtEOF(); rs->MoveNext())
            tables.emplace_back(rs->IdxField(1)->StringValue(), rs->IdxField(2)->StringValue());
        auto sequence = db.SQLSelect("SELECT count(*) FROM sqlite_master WHERE type = 'table' AND name = "
                                     "'sqlite_sequence'");
        if (!sequence) return false;
        hasSequence = sequence->IdxField(1)->IntegerValue() > 0;
    }
    for (const auto& [table, sql] : tables)
        if (!rebuildTable(db, table, sql, hasSequence)) return false;
    return true;
}

}  // namespace TextColumns

/*
 * Fills one record from one split CSV row, matching cells to fields by position. Text cells go
 * through ReadTextCell, which decodes them as the inside of a JSON string; other cells are parsed
 * as a bare JSON value that the field then converts. Each failure leaves as a TableImportError
 * carrying the row's line and a 1-based column.
 */
#include "game/config/csv_import.h"

#include <nlohmann/json.hpp>

#include "game/config/table_import_error.h"
#include "game/data/data_error.h"
#include "game/data/json_text.h"

namespace tombeck {
namespace {

// A text cell is the inside of a JSON string: a backslash starts an escape
// ("Caf\u00e9", "A\\B"), and what JSON cannot hold unescaped is refused.
// Returns the problem, or empty with `out` set.
std::string ReadTextCell(const std::string& cell, std::string& out) {
  for (std::size_t i = 0; i < cell.size(); ++i) {
    // Skipping the next character lets \" through, while a bare quote, which would end the JSON
    // string early, is refused below.
    if (cell[i] == '\\')
      ++i;  // the escaped character is the escape's business
    else if (cell[i] == '"')
      return "a double quote in a text cell (write it as \\\")";
    else if (static_cast<unsigned char>(cell[i]) < 0x20)
      return "a control character in a text cell";
  }
  if (!json_text::IsValidUtf8(cell)) return "a text cell that is not valid UTF-8";
  try {
    // A cell ending in a lone backslash escapes the closing quote added here, so the parse fails
    // and the catch reports it.
    out = nlohmann::json::parse("\"" + cell + "\"").get<std::string>();
  } catch (const nlohmann::json::exception&) {
    return "\"" + cell + "\" holds a backslash that starts no JSON escape";
  }
  for (char c : out)
    if (static_cast<unsigned char>(c) < 0x20) return "an escape in a text cell makes a control character";
  return {};
}

}  // namespace

void ImportCsvRow(const CsvRow& row, Record& record, const std::string& table) {
  const FieldTable& fields = record.Fields();
  // A trailing comma counts as one more, empty cell: a row of six values ending in a comma has
  // seven cells, and a six-field record reports column 7.
  if (row.cells.size() > fields.size()) {
    throw TableImportError(table, row.line, static_cast<int>(fields.size()) + 1,
                           std::to_string(row.cells.size()) + " cells, but " + fields.RecordName() + " has " +
                               std::to_string(fields.size()) + " fields");
  }
  for (std::size_t j = 0; j < row.cells.size(); ++j) {
    const Field& field = fields[j];
    const std::string& cell = row.cells[j];
    const int column = static_cast<int>(j) + 1;
    const std::string where = field.Name() + ": ";
    if (field.IsText()) {
      std::string text;
      if (auto problem = ReadTextCell(cell, text); !problem.empty())
        throw TableImportError(table, row.line, column, field.Name() + ": " + problem);
      field.Set(record, DataValue(std::move(text)));
      continue;
    }
    // The parse knows nothing of the field's type, so a well-formed value of the wrong kind gets
    // past it and is left to ReadJson.
    nlohmann::json value;
    try {
      value = nlohmann::json::parse(cell);
    } catch (const nlohmann::json::out_of_range&) {
      throw TableImportError(table, row.line, column,
                             where + "\"" + cell + "\" is out of range for " + field.TypeName());
    } catch (const nlohmann::json::parse_error&) {
      throw TableImportError(table, row.line, column,
                             where + (cell.empty() ? "the cell is empty (" + field.TypeName() + " expected)"
                                                   : "\"" + cell + "\" is not a valid " + field.TypeName()));
    }
    try {
      field.ReadJson(record, value);
    } catch (const JsonShapeError& e) {
      throw TableImportError(table, row.line, column, where + "\"" + cell + "\": " + e.what());
    }
  }
}

}  // namespace tombeck

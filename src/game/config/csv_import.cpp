#include "game/config/csv_import.h"

#include <nlohmann/json.hpp>

#include "game/config/table_import_error.h"
#include "game/data/data_error.h"
#include "game/data/json_text.h"

namespace tombeck {
namespace {

// A text cell becomes a JSON string without escaping, so what JSON cannot hold
// unescaped is refused here rather than read as something else.
std::string TextCellProblem(const std::string& cell) {
  for (char c : cell) {
    if (c == '"' || c == '\\') return "a double quote or backslash in a text cell";
    if (static_cast<unsigned char>(c) < 0x20) return "a control character in a text cell";
  }
  if (!json_text::IsValidUtf8(cell)) return "a text cell that is not valid UTF-8";
  return {};
}

}  // namespace

void ImportCsvRow(const CsvRow& row, Record& record, const std::string& table) {
  const FieldTable& fields = record.Fields();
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
      if (auto problem = TextCellProblem(cell); !problem.empty())
        throw TableImportError(table, row.line, column, field.Name() + ": " + problem);
      field.Set(record, DataValue(cell));
      continue;
    }
    nlohmann::json value;
    try {
      value = nlohmann::json::parse(cell);
    } catch (const nlohmann::json::out_of_range&) {
      throw TableImportError(table, row.line, column, where + "\"" + cell + "\" is out of range for " + field.TypeName());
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

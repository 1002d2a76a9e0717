#include "game/config/csv_reader.h"

namespace tombeck {
namespace {

std::string CleanCell(std::string_view cell) {
  std::string out;
  out.reserve(cell.size());
  for (char c : cell)
    if (c != '\t' && c != '\n' && c != '\r') out += c;
  return out;
}

std::vector<std::string> SplitCells(std::string_view line) {
  std::vector<std::string> cells;
  std::size_t start = 0;
  for (;;) {
    std::size_t comma = line.find(',', start);
    if (comma == std::string_view::npos) {
      cells.push_back(CleanCell(line.substr(start)));
      return cells;
    }
    cells.push_back(CleanCell(line.substr(start, comma - start)));
    start = comma + 1;
  }
}

}  // namespace

std::vector<CsvRow> GetDataCSV(std::string_view text) {
  // Lines end at a line feed only. A carriage return is no line end: it is
  // removed from the cell it stands in, so "Hut\r,0" reads as "Hut", "0".
  // A line that holds nothing but carriage returns (a blank line of a CRLF
  // file) is blank and skipped like an empty one.
  std::vector<CsvRow> rows;
  std::size_t start = 0;
  for (int line = 1; start <= text.size(); ++line) {
    std::size_t end = text.find('\n', start);
    if (end == std::string_view::npos) end = text.size();
    std::string_view content = text.substr(start, end - start);
    start = end + 1;
    if (content.find_first_not_of('\r') == std::string_view::npos) continue;
    rows.push_back({line, SplitCells(content)});
  }
  return rows;
}

}  // namespace tombeck

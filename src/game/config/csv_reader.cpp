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
  // A line ends at a line feed, or at a carriage return that no line feed
  // follows (files saved with the old Mac line ends); CRLF is one end.
  std::vector<CsvRow> rows;
  std::size_t start = 0;
  for (int line = 1; start <= text.size(); ++line) {
    std::size_t end = text.find_first_of("\r\n", start);
    if (end == std::string_view::npos) end = text.size();
    std::string_view content = text.substr(start, end - start);
    start = end + 1;
    if (end < text.size() && text[end] == '\r' && end + 1 < text.size() && text[end + 1] == '\n') ++start;
    if (content.empty()) continue;
    rows.push_back({line, SplitCells(content)});
  }
  return rows;
}

}  // namespace tombeck

#pragma once
// GetDataCSV: CSV text to rows of cells, the way the tables are authored.
// Lines end at every line feed (a carriage return ends no line); a line that is empty (or holds only
// carriage returns) is skipped; cells are split at every comma,
// with no quoting; tabs, carriage returns and line feeds are removed from
// every cell. Spaces are kept: nothing is trimmed.
#include <string>
#include <string_view>
#include <vector>

namespace tombeck {

struct CsvRow {
  int line = 0;  // 1-based line number in the text, for messages
  std::vector<std::string> cells;
};

std::vector<CsvRow> GetDataCSV(std::string_view text);

}  // namespace tombeck

#pragma once
// The error of a CSV import: which table, which line, which column, and why.
#include <stdexcept>
#include <string>

namespace tombeck {

class TableImportError : public std::runtime_error {
 public:
  TableImportError(std::string table, int line, int column, const std::string& problem)
      : std::runtime_error("table " + table + ", line " + std::to_string(line) + ", column " + std::to_string(column) +
                           ": " + problem),
        table_(std::move(table)),
        line_(line),
        column_(column) {}

  const std::string& table() const { return table_; }
  int line() const { return line_; }
  int column() const { return column_; }  // 1-based

 private:
  std::string table_;
  int line_;
  int column_;
};

}  // namespace tombeck

#pragma once
// One CSV row into one record: cell j fills the j-th field of the record's
// field table (the header is not consulted). A text field takes the cell as it
// stands; any other field reads the cell as a JSON value. Cells missing at the
// end of a row leave their fields at their defaults.
#include <string>

#include "game/config/csv_reader.h"
#include "game/data/record.h"

namespace tombeck {

// Throws TableImportError naming `table`, the row's line and the column.
void ImportCsvRow(const CsvRow& row, Record& record, const std::string& table);

}  // namespace tombeck

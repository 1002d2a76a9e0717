#pragma once
// The errors of the player data layer. Each names what failed and where; the
// game catches none of them (an error ends the operation that raised it).
#include <stdexcept>
#include <string>

namespace tombeck {

// A path that names no field, an empty record on the way, a value of another
// type, or a store that was not created yet.
class DataError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

// A JSON value of the wrong shape for the field it fills; `where` is the
// slash path of the field inside the record being read ("playerBuilder/posBuilder/3/x").
class JsonShapeError : public std::runtime_error {
 public:
  JsonShapeError(std::string where, std::string problem)
      : std::runtime_error(where.empty() ? problem : "at \"" + where + "\": " + problem),
        where_(std::move(where)),
        problem_(std::move(problem)) {}
  const std::string& where() const { return where_; }
  const std::string& problem() const { return problem_; }
  // The same problem, one level further out.
  JsonShapeError Within(const std::string& outer) const {
    return JsonShapeError(where_.empty() ? outer : outer + "/" + where_, problem_);
  }

 private:
  std::string where_;
  std::string problem_;
};

// A key of the wrong kind, or a key field whose values have no natural order.
class InvalidConversionError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

}  // namespace tombeck

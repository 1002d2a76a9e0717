/*
 * Turns line-based model text into ModelDefinition objects. A Parser handles one text: each line
 * loses its comment, then is either dispatched on its first word or, while a layer is open, stored
 * in a character grid as a row of cells. After the last line, Finish checks that the layers are
 * complete and converts the grid to cells through the key table. Order matters: size comes before
 * layers and torches, a type before the keys naming it, and a key before the rows using it. Format
 * errors throw ModelLoadError, so a caller gets a complete model or none.
 */
#include "voxel/model_loader.h"

#include <cctype>
#include <charconv>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <optional>
#include <set>
#include <sstream>

#include "engine/file_read.h"

namespace voxel {
namespace {

constexpr int kMaxSize = 64;

// The type pointer is empty for both "empty" and "default" keys; isEmpty tells them apart.
struct KeyEntry {
  bool isEmpty = false;
  std::shared_ptr<VoxelDefinition> type;  // empty: default type
  Color32 color = kWhite;
  float rotation = 0;
};

// The words are views into the line, so they are valid only while its text stays alive and
// unchanged.
std::vector<std::string_view> Split(std::string_view line) {
  std::vector<std::string_view> out;
  std::size_t i = 0;
  while (i < line.size()) {
    while (i < line.size() && (line[i] == ' ' || line[i] == '\t')) ++i;
    std::size_t j = i;
    while (j < line.size() && line[j] != ' ' && line[j] != '\t') ++j;
    if (j > i) out.push_back(line.substr(i, j - i));
    i = j;
  }
  return out;
}

// Cuts from the first '#', so that character can never serve as a key. Leading blanks stay: an
// indented row counts them as cells and is rejected.
std::string_view StripComment(std::string_view line) {
  if (auto hash = line.find('#'); hash != std::string_view::npos) line = line.substr(0, hash);
  while (!line.empty() && (line.back() == '\r' || line.back() == ' ' || line.back() == '\t')) line.remove_suffix(1);
  return line;
}

// The transparent comparator lets find take a string_view without building a string.
const std::map<std::string, RenderKind, std::less<>> kKinds = {{"opaque", RenderKind::Opaque},
                                                               {"transparent", RenderKind::Transparent},
                                                               {"custom", RenderKind::Custom},
                                                               {"cutout", RenderKind::Cutout},
                                                               {"water", RenderKind::Water}};

class Parser {
 public:
  Parser(std::string file, const VoxelDefinitions& types) : file_(std::move(file)), types_(types) {
    model_ = std::make_shared<ModelDefinition>();
    model_->file = file_;
  }

  std::shared_ptr<ModelDefinition> Run(std::string_view text) {
    std::size_t pos = 0;
    while (pos <= text.size()) {
      std::size_t end = text.find('\n', pos);
      if (end == std::string_view::npos) {
        end = text.size();
        if (pos == end) break;  // the text ends with a newline
      }
      ++line_;
      Line(text.substr(pos, end - pos));
      // Without a final newline this moves pos past the size and ends the loop. With one, pos
      // equals the size and the check above breaks, so line_ counts no extra empty line.
      pos = end + 1;
    }
    Finish();
    return model_;
  }

 private:
  // Being noreturn, it lets functions such as Resolve end in a failure without returning a value.
  [[noreturn]] void Fail(const std::string& message) const { throw ModelLoadError(file_, line_, message); }

  int Int(std::string_view s, const char* what) const {
    int v = 0;
    auto [p, ec] = std::from_chars(s.data(), s.data() + s.size(), v);
    // The whole word must be a number: "12a" stops early and fails, as do "+5", since from_chars
    // takes no plus sign, and a value too large for int.
    if (ec != std::errc() || p != s.data() + s.size()) Fail(std::string("bad ") + what + " '" + std::string(s) + "'");
    return v;
  }
  // A house stands beside its site; far beyond that, cell sums would overflow.
  static constexpr int kMaxOffset = 4096;
  int Offset(std::string_view s) const {
    const int v = Int(s, "offset");
    if (v < -kMaxOffset || v > kMaxOffset)
      Fail("offset " + std::string(s) + " is outside -" + std::to_string(kMaxOffset) + ".." +
           std::to_string(kMaxOffset));
    return v;
  }
  std::uint8_t Byte(std::string_view s) const {
    int v = Int(s, "colour channel");
    if (v < 0 || v > 255) Fail("colour channel " + std::string(s) + " is outside 0..255");
    return static_cast<std::uint8_t>(v);
  }
  // r g b [a] starting at words[i]; advances i.
  Color32 ColorAt(const std::vector<std::string_view>& w, std::size_t& i) const {
    if (i + 3 > w.size()) Fail("a colour needs three or four numbers");
    Color32 c(Byte(w[i]), Byte(w[i + 1]), Byte(w[i + 2]));
    i += 3;
    // Alpha is taken only when the next word starts with a digit. In "10 20 30 top 0 255 0" the
    // word "top" is left for the caller, with i pointing at it.
    if (i < w.size() && std::isdigit(static_cast<unsigned char>(w[i][0]))) c.a = Byte(w[i++]);
    return c;
  }

  void Line(std::string_view raw) {
    std::string_view line = StripComment(raw);
    // Tested before anything else: inside a layer even a blank or comment-only line is a row, and
    // fails for having 0 cells. A row spelling a directive is still read as cells.
    if (rows_left_ > 0) {
      Row(line);
      return;
    }
    auto w = Split(line);
    if (w.empty()) return;
    const std::string_view d = w[0];
    if (d == "name") {
      if (w.size() < 2) Fail("name needs a value");
      model_->name = std::string(line.substr(line.find(w[1])));
    } else if (d == "size") {
      if (w.size() != 4) Fail("size needs three numbers");
      if (have_size_) Fail("size given twice");
      if (!layers_.empty()) Fail("size must come before the layers");
      model_->sizeX = Int(w[1], "size");
      model_->sizeY = Int(w[2], "size");
      model_->sizeZ = Int(w[3], "size");
      // The range is checked before the product below, which is then at most 64 * 64 * 64 = 262144
      // and fits an int.
      for (int s : {model_->sizeX, model_->sizeY, model_->sizeZ})
        if (s < 1 || s > kMaxSize) Fail("size " + std::to_string(s) + " is outside 1.." + std::to_string(kMaxSize));
      have_size_ = true;
      grid_.assign(static_cast<std::size_t>(model_->sizeX * model_->sizeY * model_->sizeZ), '-');
    } else if (d == "offset") {
      if (w.size() != 4) Fail("offset needs three numbers");
      model_->offsetX = Offset(w[1]);
      model_->offsetY = Offset(w[2]);
      model_->offsetZ = Offset(w[3]);
    } else if (d == "type") {
      DeclareType(w);
    } else if (d == "key") {
      Key(w);
    } else if (d == "layer") {
      if (!have_size_) Fail("layer before size");
      if (w.size() != 2) Fail("layer needs its number");
      layer_ = Int(w[1], "layer");
      if (layer_ < 0 || layer_ >= model_->sizeY)
        Fail("layer " + std::to_string(layer_) + " is outside 0.." + std::to_string(model_->sizeY - 1));
      // Layers may come in any order; the insert both records the number and detects a repeat.
      if (!layers_.insert(layer_).second) Fail("layer " + std::to_string(layer_) + " given twice");
      // Switches Line to row mode for the next sizeZ lines.
      rows_left_ = model_->sizeZ;
      row_ = 0;
    } else if (d == "torch") {
      Torch(w);
    } else {
      Fail("unknown directive '" + std::string(d) + "'");
    }
  }

  void DeclareType(const std::vector<std::string_view>& w) {
    if (w.size() < 3) Fail("type needs a name and a kind");
    std::string name(w[1]);
    // A declared name must be new to both the given types and this text, so a key's type name has
    // one meaning.
    if (types_.Find(name) || own_.count(name)) Fail("type '" + name + "' already exists");
    auto kind = kKinds.find(w[2]);
    if (kind == kKinds.end()) Fail("unknown kind '" + std::string(w[2]) + "'");
    auto def = std::make_shared<VoxelDefinition>();
    def->name = name;
    def->renderType = kind->second;
    // Default by kind; an opacity option later in the line replaces it.
    def->opacity = kind->second == RenderKind::Opaque || kind->second == RenderKind::Custom ? 15 : 0;
    bool top_set = false;
    for (std::size_t i = 3; i < w.size();) {
      std::string_view opt = w[i++];
      if (opt == "color") {
        def->color = ColorAt(w, i);
        // One colour covers all faces unless a top was given, in either order: "top 0 255 0 color
        // 90 60 30" keeps the green top.
        if (!top_set) def->topColor = def->color;
      } else if (opt == "top") {
        def->topColor = ColorAt(w, i);
        top_set = true;
      } else if (opt == "opacity" && i < w.size()) {
        int o = Int(w[i++], "opacity");
        if (o < 0 || o > 15) Fail("opacity " + std::to_string(o) + " is outside 0..15");
        def->opacity = static_cast<std::uint8_t>(o);
      } else if (opt == "resistance" && i < w.size()) {
        def->resistancePoints = Int(w[i++], "resistance");
      } else {
        // Also reached when "opacity" or "resistance" is the last word and has no value after it.
        Fail("unknown type option '" + std::string(opt) + "'");
      }
    }
    own_[name] = def;
  }

  std::shared_ptr<VoxelDefinition> Resolve(std::string_view name) const {
    // Index 0 counts as not found, and the search moves on to the types declared in this text.
    if (auto index = types_.FindIndex(name)) return types_.Shared(index);
    if (auto it = own_.find(std::string(name)); it != own_.end()) return it->second;
    Fail("unknown voxel type '" + std::string(name) + "'");
  }

  void Key(const std::vector<std::string_view>& w) {
    if (w.size() < 3 || w[1].size() != 1) Fail("key needs one character and what it stands for");
    const char ch = w[1][0];
    // Finish skips '-' without looking for a key, so an entry for it would have no effect.
    if (ch == '-') Fail("'-' always means no cell");
    if (keys_.count(ch)) Fail(std::string("key '") + ch + "' given twice");
    KeyEntry entry;
    std::size_t i = 3;
    if (w[2] == "empty") {
      entry.isEmpty = true;
    } else if (w[2] != "default") {
      entry.type = Resolve(w[2]);
      // Only a named type takes a colour; after "empty" or "default" a number falls through to the
      // loop below and fails.
      if (i < w.size() && std::isdigit(static_cast<unsigned char>(w[i][0]))) entry.color = ColorAt(w, i);
    }
    while (i < w.size()) {
      if (w[i] == "rot" && i + 1 < w.size()) {
        int r = Int(w[i + 1], "rotation");
        if (r % 90 != 0) Fail("rotation " + std::to_string(r) + " is not a quarter turn");
        // Brings any quarter turn into 0..270. The added 360 handles negative remainders: -90
        // becomes 270, and 450 becomes 90.
        entry.rotation = static_cast<float>(((r % 360) + 360) % 360);
        i += 2;
      } else {
        Fail("unexpected '" + std::string(w[i]) + "' in key");
      }
    }
    keys_[ch] = entry;
  }

  void Row(std::string_view line) {
    if (static_cast<int>(line.size()) != model_->sizeX)
      Fail("row " + std::to_string(row_) + " of layer " + std::to_string(layer_) + " has " +
           std::to_string(line.size()) + " cells, expected " + std::to_string(model_->sizeX));
    for (int x = 0; x < model_->sizeX; ++x) {
      const char ch = line[static_cast<std::size_t>(x)];
      // Checked here so that the error names the row's own line, and so that Finish finds an entry
      // for each character it looks up.
      if (ch != '-' && !keys_.count(ch)) Fail(std::string("no key for '") + ch + "'");
      // The row number is the cell's z. In a model 4 wide and 5 deep, x 2 of row 3 in layer 1 goes
      // to 1 * 20 + 3 * 4 + 2 = 34.
      grid_[static_cast<std::size_t>(model_->CellIndexOf({x, layer_, row_}))] = ch;
    }
    ++row_;
    --rows_left_;
  }

  void Torch(const std::vector<std::string_view>& w) {
    if (!have_size_) Fail("torch before size");
    if (w.size() != 7) Fail("torch needs a cell (x y z) and a normal (x y z)");
    glm::ivec3 p(Int(w[1], "torch cell"), Int(w[2], "torch cell"), Int(w[3], "torch cell"));
    glm::ivec3 n(Int(w[4], "torch normal"), Int(w[5], "torch normal"), Int(w[6], "torch normal"));
    if (p.x < 0 || p.y < 0 || p.z < 0 || p.x >= model_->sizeX || p.y >= model_->sizeY || p.z >= model_->sizeZ)
      Fail("torch cell lies outside the model");
    // Rejects zero and diagonal normals: (1, 0, 1) sums to 2. With the next check, the four sides
    // and straight up remain.
    if (std::abs(n.x) + std::abs(n.y) + std::abs(n.z) != 1) Fail("torch normal must be one axis direction");
    if (n.y < 0) Fail("a torch cannot hang from a ceiling");
    model_->torches.push_back({model_->CellIndexOf(p), n});
  }

  void Finish() {
    // Must be tested separately: a layer's number is recorded at its heading, so a layer cut short
    // already counts as given below.
    if (rows_left_ > 0) Fail("layer " + std::to_string(layer_) + " ends after " + std::to_string(row_) + " rows");
    if (!have_size_) Fail("no size given");
    // The recorded numbers are distinct and in range, so a matching count proves that none is
    // missing; the loop only finds which one to name.
    if (static_cast<int>(layers_.size()) != model_->sizeY)
      for (int y = 0; y < model_->sizeY; ++y)
        if (!layers_.count(y)) Fail("layer " + std::to_string(y) + " is missing");
    std::map<const VoxelDefinition*, bool> used;
    // Walking the grid in storage order yields the cells in cell-index order, as ModelDefinition
    // requires.
    for (std::size_t c = 0; c < grid_.size(); ++c) {
      if (grid_[c] == '-') continue;
      const KeyEntry& k = keys_.at(grid_[c]);
      ModelCell cell;
      cell.cellIndex = static_cast<int>(c);
      // An "empty" key still makes a cell, one that clears its place, whereas '-' makes no cell at
      // all.
      cell.isEmpty = k.isEmpty;
      cell.voxelDefinition = k.type.get();
      cell.color = k.color;
      // A cell of the default type has no tint to apply yet, so it keeps the authored colour.
      cell.finalColor = k.type ? Multiply(k.color, k.type->tintColor) : k.color;
      cell.rotation = k.rotation;
      model_->cells.push_back(cell);
      // Cells hold raw pointers, so the shared owner is stored with the model, once per type in
      // order of first use. A type that no cell uses is not kept.
      if (k.type && !used[k.type.get()]) {
        used[k.type.get()] = true;
        model_->types.push_back(k.type);
      }
    }
    // A grid of nothing but '-' is refused, even if the model has torches.
    if (model_->cells.empty()) Fail("the model has no cells");
    // The fallback is the file name without folder or extension: "models/house.txt" gives "house".
    if (model_->name.empty()) model_->name = std::filesystem::path(file_).stem().string();
  }

  std::string file_;
  const VoxelDefinitions& types_;
  std::shared_ptr<ModelDefinition> model_;
  // Counts from 1; 0 means no line has been read.
  int line_ = 0;
  bool have_size_ = false;
  std::map<char, KeyEntry> keys_;
  std::map<std::string, std::shared_ptr<VoxelDefinition>> own_;
  std::set<int> layers_;
  // One key character per cell, indexed by cell index.
  std::vector<char> grid_;
  // row_ is the next row to read; rows_left_ above 0 means a layer is open.
  int layer_ = 0, row_ = 0, rows_left_ = 0;
};

}  // namespace

// The base is built before the members, so the message copies the name before file_ moves it away.
ModelLoadError::ModelLoadError(std::string file, int line, const std::string& message)
    : std::runtime_error(file + ":" + std::to_string(line) + ": " + message), file_(std::move(file)), line_(line) {}

// The file name serves only for messages and the fallback model name; nothing is opened here.
std::shared_ptr<ModelDefinition> ParseModel(std::string_view text, const std::string& file,
                                            const VoxelDefinitions& types) {
  return Parser(file, types).Run(text);
}

namespace {

// The largest house is 64^3 cells, about 300 KiB of text; the list is a few lines.
constexpr std::size_t kMaxModelBytes = 4u << 20;
constexpr std::size_t kMaxListBytes = 64u << 10;

std::string ReadModelText(const std::string& path, std::size_t cap, const char* what) {
  try {
    return engine::ReadRegularFile(path, cap);
  } catch (const engine::FileReadError& e) {
    throw ModelLoadError(path, 0, std::string("cannot open ") + what + " (" + e.what() + ")");
  }
}

}  // namespace

std::shared_ptr<ModelDefinition> LoadModelFile(const std::string& path, const VoxelDefinitions& types) {
  return ParseModel(ReadModelText(path, kMaxModelBytes, "the file"), path, types);
}

// The first file that fails ends the whole load with its error. Each file gets its own Parser, so
// two models may declare types of the same name.
std::vector<std::shared_ptr<ModelDefinition>> LoadModelList(const std::string& indexPath,
                                                            const VoxelDefinitions& types) {
  std::istringstream in(ReadModelText(indexPath, kMaxListBytes, "the model list"));
  const auto folder = std::filesystem::path(indexPath).parent_path();
  std::vector<std::shared_ptr<ModelDefinition>> out;
  std::string raw;
  while (std::getline(in, raw)) {
    auto words = Split(StripComment(raw));
    if (words.empty()) continue;
    // Only the first word counts, so a listed path cannot contain blanks. Relative paths start at
    // the list's folder; an absolute one replaces it.
    out.push_back(LoadModelFile((folder / std::string(words[0])).string(), types));
  }
  return out;
}

}  // namespace voxel

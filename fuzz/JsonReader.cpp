/*
 * Parses JSON by recursive descent with a single cursor, at_, that moves only forward. Document
 * starts Value, which picks the production from the next character; Array and Object call Value
 * again for what they contain. Any failure returns nullopt through every caller, with no recovery,
 * so a partly filled value never reaches the user of ReadJson.
 */
#include "fuzz/JsonReader.h"

#include <tuple>

namespace quarzel::fuzz {

namespace {

// Holds only a view of the text, which must outlive the Reader. One Reader reads one document, as
// at_ is never reset.
class Reader {
 public:
  explicit Reader(std::string_view text) : text_(text) {}

  std::optional<JsonValue> Document() {
    std::optional<JsonValue> value = Value(0);
    SkipBlanks();
    // The value must use up the text: in "1 2" the cursor stops at the 2 and the document is
    // refused.
    if (!value || at_ != text_.size()) return std::nullopt;
    return value;
  }

 private:
  // Bounds the recursion, so deep nesting cannot exhaust the stack. The outermost value has depth
  // 0, so 65 nested arrays are read and a 66th is refused.
  static constexpr int kMaxDepth = 64;

  bool Ahead(std::string_view word) const { return text_.substr(at_).starts_with(word); }
  // The NUL returned at the end matches no token, so callers need no end check of their own.
  char Next() const { return at_ < text_.size() ? text_[at_] : '\0'; }
  void SkipBlanks() {
    while (at_ < text_.size() &&
           (Next() == ' ' || Next() == '\n' || Next() == '\r' || Next() == '\t')) {
      ++at_;
    }
  }
  // Blanks are skipped even when the character does not match; the character itself is consumed
  // only on a match.
  bool Take(char c) {
    SkipBlanks();
    if (Next() != c) return false;
    ++at_;
    return true;
  }

  std::optional<JsonValue> Value(int depth) {
    if (depth > kMaxDepth) return std::nullopt;
    SkipBlanks();
    JsonValue value;
    for (const auto& [word, kind, truth] : {std::tuple{"null", JsonValue::Kind::Null, false},
                                            std::tuple{"true", JsonValue::Kind::Boolean, true},
                                            std::tuple{"false", JsonValue::Kind::Boolean, false}}) {
      // What follows the word is not checked here: "nullx" reads as null, and the leftover x makes
      // the caller fail.
      if (Ahead(word)) {
        at_ += std::string_view(word).size();
        value.kind = kind;
        value.boolean = truth;
        return value;
      }
    }
    if (Next() == '"') {
      value.kind = JsonValue::Kind::String;
      if (!String(value.text)) return std::nullopt;
      return value;
    }
    if (Next() == '[') return Array(depth);
    if (Next() == '{') return Object(depth);
    return Number();
  }

  std::optional<JsonValue> Array(int depth) {
    JsonValue array;
    array.kind = JsonValue::Kind::Array;
    ++at_;
    // Emptiness is settled before the loop, so a bracket after a comma, as in "[1,]", reaches
    // Value and is refused.
    if (Take(']')) return array;
    do {
      std::optional<JsonValue> item = Value(depth + 1);
      if (!item) return std::nullopt;
      array.items.push_back(std::move(*item));
    } while (Take(','));
    if (!Take(']')) return std::nullopt;
    return array;
  }

  std::optional<JsonValue> Object(int depth) {
    JsonValue object;
    object.kind = JsonValue::Kind::Object;
    ++at_;
    if (Take('}')) return object;
    do {
      SkipBlanks();
      std::string name;
      // String assumes it stands at the quote and appends to its argument, hence the check before
      // it and the fresh name for each member.
      if (Next() != '"' || !String(name) || !Take(':')) return std::nullopt;
      std::optional<JsonValue> item = Value(depth + 1);
      if (!item) return std::nullopt;
      // Both lists grow together, and only after the item parsed, because Member pairs them by
      // index. Repeated names are kept.
      object.names.push_back(std::move(name));
      object.items.push_back(std::move(*item));
    } while (Take(','));
    if (!Take('}')) return std::nullopt;
    return object;
  }

  static int HexDigit(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
  }

  // At the opening quote.
  bool String(std::string& out) {
    ++at_;
    while (at_ < text_.size()) {
      const auto c = static_cast<unsigned char>(text_[at_++]);
      if (c == '"') return true;
      if (c < 0x20 || c >= 0x7F) return false;  // raw control bytes, or not ASCII
      if (c != '\\') {
        out += static_cast<char>(c);
        continue;
      }
      // At the end of the text this is a NUL, which the default case refuses.
      const char escape = Next();
      ++at_;
      switch (escape) {
        case '"':
          out += '"';
          break;
        case '\\':
          out += '\\';
          break;
        case '/':
          out += '/';
          break;
        case 'b':
          out += '\b';
          break;
        case 'f':
          out += '\f';
          break;
        case 'n':
          out += '\n';
          break;
        case 'r':
          out += '\r';
          break;
        case 't':
          out += '\t';
          break;
        case 'u': {
          int code = 0;
          for (int i = 0; i < 4; ++i) {
            const int digit = HexDigit(Next());
            if (digit < 0) return false;
            code = code * 16 + digit;
            ++at_;
          }
          if (code > 0xFF) return false;
          out += static_cast<char>(code);
          break;
        }
        default:
          return false;
      }
    }
    return false;
  }

  // -? (0 | [1-9][0-9]*) (. [0-9]+)? ([eE] [+-]? [0-9]+)?
  std::optional<JsonValue> Number() {
    const size_t start = at_;
    const auto digits = [this] {
      const size_t first = at_;
      while (Next() >= '0' && Next() <= '9') ++at_;
      return at_ > first;
    };
    if (Next() == '-') ++at_;
    // Nothing more is taken after a leading 0, so "012" leaves "12" for the caller to refuse.
    if (Next() == '0') {
      ++at_;
    } else if (!digits()) {
      return std::nullopt;
    }
    if (Next() == '.') {
      ++at_;
      if (!digits()) return std::nullopt;
    }
    if (Next() == 'e' || Next() == 'E') {
      ++at_;
      if (Next() == '+' || Next() == '-') ++at_;
      if (!digits()) return std::nullopt;
    }
    JsonValue number;
    number.kind = JsonValue::Kind::Number;
    // Kept as written, so no digits are lost to conversion.
    number.text = std::string(text_.substr(start, at_ - start));
    return number;
  }

  std::string_view text_;
  size_t at_ = 0;
};

}  // namespace

// The first of several equal names wins. The pointer leads into items and is valid only while that
// vector stays unchanged. Arrays have no names and give nullptr.
const JsonValue* JsonValue::Member(std::string_view name) const {
  for (size_t i = 0; i < names.size(); ++i) {
    if (names[i] == name) return &items[i];
  }
  return nullptr;
}

std::optional<JsonValue> ReadJson(std::string_view document) { return Reader(document).Document(); }

}  // namespace quarzel::fuzz

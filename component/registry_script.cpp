#include "component/registry_script.h"

#include <cstddef>
#include <optional>

namespace kestrune {
namespace {

constexpr OleStringView kModuleMarker = OLESTR("%MODULE%");

struct Token {
  enum class Kind { Word, Quoted, End, Invalid };
  Kind kind;
  std::string_view text;

  bool Is(std::string_view word) const { return kind == Kind::Word && text == word; }
  bool IsName() const { return kind == Kind::Quoted || (kind == Kind::Word && !Is("{") && !Is("}") && !Is("=")); }
};

bool IsSpace(char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n'; }

class Tokenizer {
 public:
  explicit Tokenizer(std::string_view text) : m_text(text) {}

  Token Next() {
    while (m_pos < m_text.size() && IsSpace(m_text[m_pos])) ++m_pos;
    if (m_pos == m_text.size()) return {Token::Kind::End, {}};
    const std::size_t start = m_pos;
    if (m_text[start] == '\'') {
      const std::size_t close = m_text.find('\'', start + 1);
      if (close == std::string_view::npos) return {Token::Kind::Invalid, {}};
      m_pos = close + 1;
      return {Token::Kind::Quoted, m_text.substr(start + 1, close - start - 1)};
    }
    while (m_pos < m_text.size() && !IsSpace(m_text[m_pos]) && m_text[m_pos] != '\'') ++m_pos;
    return {Token::Kind::Word, m_text.substr(start, m_pos - start)};
  }

 private:
  std::string_view m_text;
  std::size_t m_pos = 0;
};

class Parser {
 public:
  Parser(std::string_view script, OleStringView modulePath) : m_tokens(script), m_modulePath(modulePath) { Advance(); }

  // script := ("HKCR" block)* end
  bool ParseScript(std::vector<RegistryKey>& keys) {
    while (m_token.Is("HKCR")) {
      Advance();
      if (!ParseBlock(keys, nullptr)) return false;
    }
    return m_token.kind == Token::Kind::End;
  }

 private:
  void Advance() { m_token = m_tokens.Next(); }

  // block := "{" (value | key)* "}"; values are allowed where owner is given.
  bool ParseBlock(std::vector<RegistryKey>& keys, RegistryKey* owner) {
    if (!m_token.Is("{")) return false;
    Advance();
    while (!m_token.Is("}")) {
      if (m_token.Is("val")) {
        Advance();
        if (owner == nullptr || !ParseNamedValue(*owner)) return false;
      } else if (!ParseKey(keys)) {
        return false;
      }
    }
    Advance();
    return true;
  }

  // value := "val" name "=" "s" text
  bool ParseNamedValue(RegistryKey& owner) {
    std::optional<OleString> name = TakeName();
    if (!name) return false;
    std::optional<OleString> data = TakeAssignedText();
    if (!data) return false;
    owner.values.push_back({std::move(*name), std::move(*data)});
    return true;
  }

  // key := [mark] name ["=" "s" text] [block]
  bool ParseKey(std::vector<RegistryKey>& keys) {
    RegistryKey key;
    if (m_token.Is("NoRemove") || m_token.Is("ForceRemove")) {
      key.mark = m_token.Is("NoRemove") ? RegistryKey::Mark::NoRemove : RegistryKey::Mark::ForceRemove;
      Advance();
    }
    std::optional<OleString> name = TakeName();
    if (!name) return false;
    key.name = std::move(*name);
    if (m_token.Is("=")) {
      std::optional<OleString> data = TakeAssignedText();
      if (!data) return false;
      key.values.push_back({OleString(), std::move(*data)});
    }
    if (m_token.Is("{") && !ParseBlock(key.subkeys, &key)) return false;
    keys.push_back(std::move(key));
    return true;
  }

  std::optional<OleString> TakeName() {
    if (!m_token.IsName()) return std::nullopt;
    OleString name = Expand(m_token.text);
    Advance();
    return name;
  }

  // "=" "s" text: a string value.
  std::optional<OleString> TakeAssignedText() {
    if (!m_token.Is("=")) return std::nullopt;
    Advance();
    if (!m_token.Is("s")) return std::nullopt;
    Advance();
    if (m_token.kind != Token::Kind::Quoted) return std::nullopt;
    OleString text = Expand(m_token.text);
    Advance();
    return text;
  }

  // The 8-bit text read as Latin-1, with the module marker replaced.
  OleString Expand(std::string_view text) const {
    OleString wide;
    for (char c : text) wide.push_back(static_cast<OLECHAR>(static_cast<unsigned char>(c)));
    for (std::size_t at = wide.find(kModuleMarker); at != OleString::npos;
         at = wide.find(kModuleMarker, at + m_modulePath.size())) {
      wide.replace(at, kModuleMarker.size(), m_modulePath);
    }
    return wide;
  }

  Tokenizer m_tokens;
  OleStringView m_modulePath;
  Token m_token{Token::Kind::End, {}};
};

}  // namespace

HRESULT ParseRegistryScript(std::string_view script, OleStringView modulePath, std::vector<RegistryKey>& keys) {
  keys.clear();
  if (Parser(script, modulePath).ParseScript(keys)) return S_OK;
  keys.clear();
  return E_INVALIDARG;
}

}  // namespace kestrune

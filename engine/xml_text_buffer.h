// The growing UTF-8 output of a decoding run, and tag texts kept for fast
// appending to it.
#pragma once

#include <algorithm>
#include <array>
#include <cstring>
#include <memory>
#include <string>
#include <string_view>
#include <utility>

namespace kestrune::xml {

// Each append checks the room once; a short tag goes in with one fixed-size
// copy.
class TextBuffer {
 public:
  static constexpr std::size_t kShortCopy = 32;

  explicit TextBuffer(std::size_t expected) { Grow(expected + kShortCopy); }

  std::string_view View() const { return std::string_view(m_data.get(), m_size); }

  // Named as std::string's, so that AppendEscaped serves both.
  void append(const char* bytes, std::size_t count) {
    std::memcpy(Room(count), bytes, count);
    m_size += count;
  }

  // Appends the first count bytes of the kShortCopy bytes at bytes.
  void AppendShort(const char* bytes, std::size_t count) {
    std::memcpy(Room(kShortCopy), bytes, kShortCopy);
    m_size += count;
  }

 private:
  char* Room(std::size_t count) {
    if (m_capacity - m_size < count) Grow(count);
    return m_data.get() + m_size;
  }

  void Grow(std::size_t count) {
    const std::size_t capacity = std::max(m_capacity * 2, m_size + count);
    std::unique_ptr<char[]> data(new char[capacity]);
    if (m_size != 0) std::memcpy(data.get(), m_data.get(), m_size);
    m_data = std::move(data);
    m_capacity = capacity;
  }

  std::unique_ptr<char[]> m_data;
  std::size_t m_size = 0;
  std::size_t m_capacity = 0;
};

// A tag's text, kept so that a short one is appended with one fixed copy.
class TagText {
 public:
  void Assign(std::string text) {
    m_size = text.size();
    m_short.fill('\0');
    if (m_size <= m_short.size()) {
      std::copy(text.begin(), text.end(), m_short.begin());
    } else {
      m_long = std::move(text);
    }
  }

  void AppendTo(TextBuffer& out) const {
    if (m_size <= m_short.size()) {
      out.AppendShort(m_short.data(), m_size);
    } else {
      out.append(m_long.data(), m_size);
    }
  }

 private:
  std::array<char, TextBuffer::kShortCopy> m_short;
  std::string m_long;
  std::size_t m_size = 0;
};

}  // namespace kestrune::xml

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

// Where a buffer sends its text when it fills, so that it stays small.
class TextDrain {
 public:
  // Takes a leading part of text, all of it when last; returns the bytes
  // taken. read: the bytes of its input the writer had read when it wrote
  // the text so far, from which the whole text's size can be foreseen.
  virtual std::size_t Take(std::string_view text, bool last, std::size_t read) = 0;

 protected:
  ~TextDrain() = default;
};

// A buffer written through a Cursor that a scan keeps in locals: each item
// asks for its room once (Reserve), then writes with plain stores.
class TextBuffer {
 public:
  // A short tag goes in with one copy of this many bytes.
  static constexpr std::size_t kShortCopy = 32;
  // The room a drained buffer needs: its text leaves it while in the core's
  // own cache, with the UTF-16 made of it (no faster with more room, and kept
  // from call to call).
  static constexpr std::size_t kDrainedRoom = std::size_t{64} << 10;

  struct Cursor {
    char* at;
    char* limit;
  };

  TextBuffer() = default;
  explicit TextBuffer(std::size_t expected) { Restart(expected); }

  // Empties the text, with room for at least expected bytes. With a drain,
  // the text goes there whenever the room runs short, and Finish sends the
  // rest: the buffer then grows only for an item longer than its room.
  void Restart(std::size_t expected, TextDrain* drain = nullptr) {
    m_size = 0;
    m_read = 0;
    m_drain = drain;
    if (m_capacity < expected) Allocate(expected);
  }

  // The writer has read this many bytes of its input (the drain is told).
  void Read(std::size_t bytes) { m_read = bytes; }

  // Sends what the drain has not taken.
  void Finish() {
    if (m_drain == nullptr) return;
    m_size -= m_drain->Take(View(), true, m_read);
  }

  // Ends a run: forgets the drain, and frees the storage when it is over
  // kKeepLimit bytes, so that a buffer kept from call to call stays small.
  void KeepBounded() {
    m_drain = nullptr;
    if (m_capacity > kKeepLimit) {
      m_data.reset();
      m_capacity = 0;
      m_size = 0;
    }
  }

  std::string_view View() const { return std::string_view(m_data.get(), m_size); }

  Cursor Open() { return {m_data.get() + m_size, m_data.get() + m_capacity}; }
  void Close(Cursor cursor) { m_size = static_cast<std::size_t>(cursor.at - m_data.get()); }

  // Makes room for count bytes at the cursor.
  void Reserve(Cursor& cursor, std::size_t count) {
    if (static_cast<std::size_t>(cursor.limit - cursor.at) < count) Grow(cursor, count);
  }

  void Append(const char* bytes, std::size_t count) {
    Cursor cursor = Open();
    Reserve(cursor, count);
    std::memcpy(cursor.at, bytes, count);
    cursor.at += count;
    Close(cursor);
  }

 private:
  // The most storage kept between runs.
  static constexpr std::size_t kKeepLimit = kDrainedRoom;

  // The old storage goes first, so that the two are never held at once.
  void Allocate(std::size_t capacity) {
    m_data.reset();
    m_capacity = 0;
    m_data.reset(new char[capacity]);
    m_capacity = capacity;
  }

  void Grow(Cursor& cursor, std::size_t count) {
    Close(cursor);
    if (m_drain != nullptr && m_size != 0) {
      const std::size_t taken = m_drain->Take(View(), false, m_read);
      std::memmove(m_data.get(), m_data.get() + taken, m_size - taken);
      m_size -= taken;
      cursor = Open();
      if (static_cast<std::size_t>(cursor.limit - cursor.at) >= count) return;
      Close(cursor);
    }
    const std::size_t capacity = std::max(m_capacity * 2, m_size + count);
    std::unique_ptr<char[]> data(new char[capacity]);
    if (m_size != 0) std::memcpy(data.get(), m_data.get(), m_size);
    m_data = std::move(data);
    m_capacity = capacity;
    cursor = Open();
  }

  std::unique_ptr<char[]> m_data;
  std::size_t m_size = 0;
  std::size_t m_capacity = 0;
  TextDrain* m_drain = nullptr;
  std::size_t m_read = 0;
};

// A tag's text, kept so that a short one is appended with one fixed copy.
class TagText {
 public:
  void Assign(std::string text) {
    m_size = text.size();
    m_short.fill('\0');
    if (m_size <= m_short.size()) {
      std::copy(text.begin(), text.end(), m_short.begin());
      m_long.clear();
    } else {
      m_long = std::move(text);
    }
  }

  std::size_t Size() const { return m_size; }

  // Writes the text at the cursor.
  void Write(TextBuffer& buffer, TextBuffer::Cursor& cursor) const {
    if (m_size <= m_short.size()) {
      buffer.Reserve(cursor, TextBuffer::kShortCopy);
      std::memcpy(cursor.at, m_short.data(), TextBuffer::kShortCopy);
    } else {
      buffer.Reserve(cursor, m_size);
      std::memcpy(cursor.at, m_long.data(), m_size);
    }
    cursor.at += m_size;
  }

 private:
  std::array<char, TextBuffer::kShortCopy> m_short{};
  std::string m_long;
  std::size_t m_size = 0;
};

}  // namespace kestrune::xml

// Short strings: length-prefixed, fixed capacity, 1-based positions.
//
// Str<N> holds at most N bytes of code page 437 text (N <= 255) and never
// allocates. Every assignment, append and insert cuts the result at N, so a
// field's limit is part of its type. All positional operations are total: a
// position or count outside the string yields what lies inside it, or nothing.
#pragma once

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <string>
#include <string_view>
#include <type_traits>

namespace platform {

template <int N> struct Str {
  static_assert(N >= 1 && N <= 255, "a short string holds 1 to 255 characters");
  static constexpr int capacity = N;

  std::uint8_t len = 0;
  char data[N]; // bytes beyond len are undefined (cleared only at compile time)

  constexpr Str() {
    if (std::is_constant_evaluated()) std::fill_n(data, N, '\0');
  }
  constexpr Str(std::string_view text) : Str() { assign(text); }
  constexpr Str(const char* text) : Str(std::string_view(text)) {}
  template <int M> constexpr Str(const Str<M>& other) : Str(other.view()) {}

  constexpr Str& operator=(std::string_view text) { return assign(text); }
  constexpr Str& operator=(const char* text) { return assign(std::string_view(text)); }
  template <int M> constexpr Str& operator=(const Str<M>& other) { return assign(other.view()); }

  constexpr Str& assign(std::string_view text) {
    len = static_cast<std::uint8_t>(std::min<std::size_t>(text.size(), N));
    std::copy_n(text.data(), len, data);
    return *this;
  }

  constexpr int length() const { return len; }
  constexpr bool empty() const { return len == 0; }
  constexpr std::string_view view() const { return {data, len}; }
  std::string str() const { return std::string(view()); }
  constexpr operator std::string_view() const { return view(); }

  // 1-based access. Positions outside 1..length() read as NUL.
  constexpr char at(int pos) const { return pos >= 1 && pos <= len ? data[pos - 1] : '\0'; }
  constexpr std::uint8_t code(int pos) const { return static_cast<std::uint8_t>(at(pos)); }
  // Writes outside 1..length() are ignored.
  constexpr void put(int pos, char c) {
    if (pos >= 1 && pos <= len) data[pos - 1] = c;
  }

  // Sets the length directly (as a Pascal program writes s[0]); new bytes are
  // whatever the buffer held, cleared to blanks here so nothing is undefined.
  constexpr void set_length(int n) {
    n = std::clamp(n, 0, N);
    for (int i = len; i < n; ++i) data[i] = ' ';
    len = static_cast<std::uint8_t>(n);
  }

  constexpr Str& append(std::string_view text) {
    const int room = N - len;
    const int n = std::min<int>(room, static_cast<int>(text.size()));
    std::copy_n(text.data(), n, data + len);
    len = static_cast<std::uint8_t>(len + n);
    return *this;
  }
  constexpr Str& append(char c) { return append(std::string_view(&c, 1)); }
  constexpr Str& operator+=(std::string_view text) { return append(text); }
  constexpr Str& operator+=(char c) { return append(c); }

  friend constexpr bool operator==(const Str& a, std::string_view b) { return a.view() == b; }
};

template <int N, int M> constexpr bool operator==(const Str<N>& a, const Str<M>& b) {
  return a.view() == b.view();
}

// Position (1-based) of the first occurrence of needle in text, or 0. An
// empty needle is not found, as in the run time this mirrors.
constexpr int pos(std::string_view needle, std::string_view text) {
  if (needle.empty()) return 0;
  const auto at = text.find(needle);
  return at == std::string_view::npos ? 0 : static_cast<int>(at) + 1;
}

// Up to count characters of text starting at the 1-based index.
constexpr std::string_view copy(std::string_view text, int index, int count) {
  const int size = static_cast<int>(text.size());
  if (count <= 0 || index > size) return {};
  if (index < 1) {
    count += index - 1;
    index = 1;
    if (count <= 0) return {};
  }
  return text.substr(index - 1, std::min(count, size - index + 1));
}

// Removes up to count characters starting at the 1-based index.
template <int N> constexpr void del(Str<N>& s, int index, int count) {
  if (index < 1 || index > s.length() || count <= 0) return;
  count = std::min(count, s.length() - index + 1);
  std::copy(s.data + index - 1 + count, s.data + s.len, s.data + index - 1);
  s.len = static_cast<std::uint8_t>(s.len - count);
}

// Inserts text before the 1-based index (appends when index is past the end);
// the result is cut to the capacity.
template <int N> constexpr void insert(std::string_view text, Str<N>& s, int index) {
  if (text.data() >= s.data && text.data() < s.data + N) { // a part of s itself
    const Str<N> copied(text);
    insert(copied.view(), s, index);
    return;
  }
  const int head = std::clamp(index, 1, s.length() + 1) - 1;
  const int inserted = std::min<int>(static_cast<int>(text.size()), N - head);
  const int tail = std::min(s.length() - head, N - head - inserted);
  std::copy_backward(s.data + head, s.data + head + tail, s.data + head + inserted + tail);
  std::copy_n(text.data(), inserted, s.data + head);
  s.len = static_cast<std::uint8_t>(head + inserted + tail);
}

// Copies the whole field of s to out (a copy of fixed size, never a call;
// the bytes beyond its length go too) and gives where its text ends there.
template <int N> char* put_whole(const Str<N>& s, char* out) {
  std::memcpy(out, s.data, N);
  return out + s.length();
}

// A string of count copies of c, cut to the capacity.
template <int N = 255> constexpr Str<N> repeated(char c, int count) {
  Str<N> s;
  s.set_length(std::clamp(count, 0, N));
  std::fill_n(s.data, s.len, c);
  return s;
}

} // namespace platform

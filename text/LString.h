// Length-counted text of 8-bit characters (code page 437) with a fixed maximum length.
// Assigning a longer text cuts it to the maximum, as the order record and the prompts expect.
#pragma once

#include <algorithm>
#include <array>
#include <cstddef>
#include <string>
#include <string_view>

namespace fp {

template <std::size_t Max>
class LString {
 public:
  static constexpr std::size_t max_size() { return Max; }

  LString() = default;
  LString(std::string_view s) { assign(s); }        // NOLINT: implicit on purpose
  LString(const char* s) { assign(std::string_view(s)); }  // NOLINT
  template <std::size_t M>
  LString(const LString<M>& o) { assign(o.view()); }  // NOLINT

  LString& operator=(std::string_view s) { assign(s); return *this; }
  LString& operator=(const char* s) { assign(std::string_view(s)); return *this; }
  template <std::size_t M>
  LString& operator=(const LString<M>& o) { assign(o.view()); return *this; }

  void assign(std::string_view s) {
    len_ = std::min(s.size(), Max);
    std::copy_n(s.data(), len_, buf_.begin());
  }

  // Appends as much as fits.
  LString& operator+=(std::string_view s) {
    std::size_t n = std::min(s.size(), Max - len_);
    std::copy_n(s.data(), n, buf_.begin() + static_cast<std::ptrdiff_t>(len_));
    len_ += n;
    return *this;
  }
  LString& operator+=(char c) {
    if (len_ < Max) buf_[len_++] = c;
    return *this;
  }

  std::size_t size() const { return len_; }
  std::size_t length() const { return len_; }
  bool empty() const { return len_ == 0; }
  void clear() { len_ = 0; }

  // Characters count from 0 here; reading past the end gives a blank.
  char operator[](std::size_t i) const { return i < len_ ? buf_[i] : ' '; }
  // Sets character i; the text grows with blanks when i lies past its end (up to Max).
  void set(std::size_t i, char c) {
    if (i >= Max) return;
    while (len_ <= i) buf_[len_++] = ' ';
    buf_[i] = c;
  }
  void resize(std::size_t n, char fill = ' ') {
    n = std::min(n, Max);
    while (len_ < n) buf_[len_++] = fill;
    len_ = n;
  }

  std::string_view view() const { return std::string_view(buf_.data(), len_); }
  std::string str() const { return std::string(view()); }
  operator std::string_view() const { return view(); }  // NOLINT

  friend bool operator==(const LString& a, std::string_view b) { return a.view() == b; }
  template <std::size_t M>
  friend bool operator==(const LString& a, const LString<M>& b) { return a.view() == b.view(); }

 private:
  std::array<char, Max> buf_{};
  std::size_t len_ = 0;
};

}  // namespace fp

#include "platform/table/codepage.h"

#include <algorithm>
#include <array>
#include <cstring>
#include <mutex>
#include <unordered_map>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace orv::table {
namespace {

#include "platform/table/codepage_tables.inc"

struct PageEntry {
  int number;
  const uint16_t* table;
};

constexpr PageEntry kPages[] = {
    {437, kCp437},   {850, kCp850},   {852, kCp852},   {861, kCp861},
    {865, kCp865},   {866, kCp866},   {1250, kCp1250}, {1251, kCp1251},
    {1252, kCp1252}, {1253, kCp1253}, {1254, kCp1254}, {1257, kCp1257},
};

// Code-page marks of the ".dbf" header (byte 29) as FoxPro assigns them.
struct MarkEntry {
  uint8_t mark;
  int number;
};
constexpr MarkEntry kMarks[] = {
    {0x01, 437},  {0x02, 850},  {0x03, 1252}, {0x64, 852},  {0x65, 866},  {0x66, 865}, {0x67, 861},
    {0x26, 866},  {0x57, 1252}, {0x58, 1252}, {0x59, 1252}, {0x1B, 437},  {0x37, 850}, {0x40, 852},
    {0xC8, 1250}, {0xC9, 1251}, {0xCA, 1254}, {0xCB, 1253}, {0xCC, 1257}, {0x6A, 737},
};

// Reverse map of one code page: code point -> byte, built on first use.
const std::unordered_map<uint32_t, char>& ReverseOf(const uint16_t* table) {
  static std::mutex mu;
  static std::unordered_map<const uint16_t*, std::unordered_map<uint32_t, char>> cache;
  std::lock_guard<std::mutex> lock(mu);
  auto it = cache.find(table);
  if (it != cache.end()) return it->second;
  std::unordered_map<uint32_t, char> rev;
  for (int i = 0; i < 128; ++i) rev.emplace(table[i], static_cast<char>(0x80 + i));
  return cache.emplace(table, std::move(rev)).first->second;
}

void AppendUtf8(uint32_t cp, std::string* out) {
  if (cp < 0x80) {
    out->push_back(static_cast<char>(cp));
  } else if (cp < 0x800) {
    out->push_back(static_cast<char>(0xC0 | (cp >> 6)));
    out->push_back(static_cast<char>(0x80 | (cp & 0x3F)));
  } else {
    out->push_back(static_cast<char>(0xE0 | (cp >> 12)));
    out->push_back(static_cast<char>(0x80 | ((cp >> 6) & 0x3F)));
    out->push_back(static_cast<char>(0x80 | (cp & 0x3F)));
  }
}

// Decodes one UTF-8 sequence at s[*i]; an invalid byte reads as Latin-1.
uint32_t NextCodePoint(std::string_view s, size_t* i) {
  const auto b0 = static_cast<unsigned char>(s[*i]);
  auto cont = [&](size_t k) {
    return *i + k < s.size() && (static_cast<unsigned char>(s[*i + k]) & 0xC0) == 0x80;
  };
  auto at = [&](size_t k) {
    return static_cast<uint32_t>(static_cast<unsigned char>(s[*i + k]) & 0x3F);
  };
  if (b0 >= 0xC2 && b0 < 0xE0 && cont(1)) {
    uint32_t cp = ((b0 & 0x1Fu) << 6) | at(1);
    *i += 2;
    return cp;
  }
  if (b0 >= 0xE0 && b0 < 0xF0 && cont(1) && cont(2)) {
    uint32_t cp = ((b0 & 0x0Fu) << 12) | (at(1) << 6) | at(2);
    *i += 3;
    if (cp >= 0x800) return cp;
    return '?';
  }
  if (b0 >= 0xF0 && b0 < 0xF5 && cont(1) && cont(2) && cont(3)) {
    *i += 4;
    return 0x110000;  // outside every single-byte page
  }
  *i += 1;
  return b0;
}

}  // namespace

CodePage CodePage::FromNumber(int number) {
  for (const auto& p : kPages)
    if (p.number == number) return CodePage(number, p.table);
  return CodePage(0, nullptr);
}

CodePage CodePage::FromMark(uint8_t mark, int fallback) {
  for (const auto& m : kMarks) {
    if (m.mark == mark) {
      CodePage page = FromNumber(m.number);
      if (page.known()) return page;
      break;
    }
  }
  return FromNumber(fallback);
}

uint8_t CodePage::MarkFor(int number) {
  for (const auto& m : kMarks)
    if (m.number == number) return m.mark;
  return 0;
}

namespace {
// The high bit of each of eight bytes: set only in non-ASCII bytes.
constexpr uint64_t kHighBits = 0x8080808080808080ull;

// Length of the run of ASCII bytes at the start of [p, end). Memo texts are
// mostly ASCII and this scan is most of the work of reading them, so it
// tests 64 bytes per step while the run lasts, then 8, then 1.
size_t AsciiRun(const char* p, const char* end) {
  const char* q = p;
#if defined(__SSE2__)
  while (end - q >= 64) {
    const __m128i a = _mm_loadu_si128(reinterpret_cast<const __m128i*>(q));
    const __m128i b = _mm_loadu_si128(reinterpret_cast<const __m128i*>(q + 16));
    const __m128i c = _mm_loadu_si128(reinterpret_cast<const __m128i*>(q + 32));
    const __m128i d = _mm_loadu_si128(reinterpret_cast<const __m128i*>(q + 48));
    if (_mm_movemask_epi8(_mm_or_si128(_mm_or_si128(a, b), _mm_or_si128(c, d))) != 0) break;
    q += 64;
  }
#endif
  while (end - q >= 8) {
    uint64_t w;
    std::memcpy(&w, q, 8);
    if (w & kHighBits) break;
    q += 8;
  }
  while (q < end && static_cast<unsigned char>(*q) < 0x80) ++q;
  return static_cast<size_t>(q - p);
}

// Whether [p, p + n) is all ASCII, tested with as few branches as the
// length allows: most values are, and then the bytes go over unchanged.
bool AllAscii(const char* p, size_t n) {
  uint64_t a, b;
  if (n >= 16) {
    uint64_t any = 0;
    const char* q = p;
    for (const char* last = p + n - 16; q < last; q += 16) {
      std::memcpy(&a, q, 8);
      std::memcpy(&b, q + 8, 8);
      any |= a | b;
    }
    // The last 16 bytes, overlapping what the loop saw.
    std::memcpy(&a, p + n - 16, 8);
    std::memcpy(&b, p + n - 8, 8);
    return ((any | a | b) & kHighBits) == 0;
  }
  if (n >= 8) {
    std::memcpy(&a, p, 8);
    std::memcpy(&b, p + n - 8, 8);
    return ((a | b) & kHighBits) == 0;
  }
  unsigned char any = 0;
  for (size_t i = 0; i < n; ++i) any |= static_cast<unsigned char>(p[i]);
  return any < 0x80;
}
}  // namespace

void CodePage::ToUtf8(std::string_view bytes, std::string* out) const {
  if (AllAscii(bytes.data(), bytes.size())) {
    out->append(bytes);
    return;
  }
  const char* p = bytes.data();
  const char* end = p + bytes.size();
  size_t run = AsciiRun(p, end);
  out->append(p, run);
  p += run;
  if (p == end) return;
  out->reserve(out->size() + 2 * static_cast<size_t>(end - p));
  while (p < end) {
    const auto b = static_cast<unsigned char>(*p++);
    AppendUtf8(table_ ? table_[b - 0x80] : b, out);
    run = AsciiRun(p, end);
    out->append(p, run);
    p += run;
  }
}

std::string CodePage::FromUtf8(std::string_view utf8) const {
  std::string out;
  out.reserve(utf8.size());
  const auto* rev = table_ ? &ReverseOf(table_) : nullptr;
  size_t i = 0;
  while (i < utf8.size()) {
    const auto b = static_cast<unsigned char>(utf8[i]);
    if (b < 0x80) {
      out.push_back(static_cast<char>(b));
      ++i;
      continue;
    }
    const uint32_t cp = NextCodePoint(utf8, &i);
    if (rev) {
      auto it = rev->find(cp);
      out.push_back(it != rev->end() ? it->second : '?');
    } else {
      out.push_back(cp < 0x100 ? static_cast<char>(cp) : '?');
    }
  }
  return out;
}

}  // namespace orv::table

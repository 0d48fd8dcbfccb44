/*
 * Builds random text for the robustness tests, drawing every choice from the caller's 64-bit
 * Mersenne Twister: population files, corrupted copies of any text, and strings for numeric input
 * boxes. RandomPopulationText writes a CRLF file with a four-line header, a point block only when
 * the rule is 19, and one line per agent, mixing plain numbers with odd strings. Corrupted then
 * applies one to four random edits to such a text or to a saved file.
 */
#include "robustness/random_files.h"

#include <algorithm>
#include <array>
#include <cstdint>

namespace swarm::test {

namespace {

// Both bounds are inclusive, and callers keep lo <= hi.
int64_t Pick(std::mt19937_64& rng, int64_t lo, int64_t hi) {
  return std::uniform_int_distribution<int64_t>(lo, hi)(rng);
}

template <class T, size_t N>
const T& OneOf(std::mt19937_64& rng, const std::array<T, N>& items) {
  // Every array passed in is non-empty, so N - 1 is a valid top index; with 10 items the index
  // runs 0 to 9.
  return items[static_cast<size_t>(Pick(rng, 0, N - 1))];
}

std::string RandomIntText(std::mt19937_64& rng, int64_t lo, int64_t hi) {
  static constexpr std::array<const char*, 10> kOdd = {
      "-1", "0", "2147483647", "-2147483648", "2147483648", "99999999999999999999", "+7", "-0", "007", "1e3"};
  // One draw in four (0 out of 0..3) returns a fixed odd string that tests sign, overflow, leading
  // zeros or exponent handling. Otherwise the result is a plain decimal in [lo, hi].
  if (Pick(rng, 0, 3) == 0) return OneOf(rng, kOdd);
  return std::to_string(Pick(rng, lo, hi));
}

std::string RandomRealText(std::mt19937_64& rng) {
  static constexpr std::array<const char*, 16> kOdd = {"nan",
                                                       "-nan",
                                                       "inf",
                                                       "-inf",
                                                       "1e308",
                                                       "-1e308",
                                                       "1e4932",
                                                       "1e5000",
                                                       "-1e5000",
                                                       "1e-4950",
                                                       "-0",
                                                       "0",
                                                       "4.9406564584124654e-324",
                                                       "1.18973149535723176502e+4932",
                                                       "NaN",
                                                       "Infinity"};
  // Of six outcomes, one gives an odd string, one gives a wide value, and four (the default covers
  // 2..5) give a small one.
  switch (Pick(rng, 0, 5)) {
    case 0:
      return OneOf(rng, kOdd);
    case 1:
      // The fraction digits are not zero-padded, so integer part -3 and fraction 7 give "-3.7".
      return std::to_string(Pick(rng, -100000, 100000)) + "." + std::to_string(Pick(rng, 0, 999999));
    default:
      return std::to_string(Pick(rng, -50, 1000)) + "." + std::to_string(Pick(rng, 0, 99));
  }
}

}  // namespace

std::string RandomPopulationText(std::mt19937_64& rng) {
  // One file in five gets a population from -10 to 800, which covers negative, zero and very large
  // counts. The others get 3 to 40.
  const int64_t population = Pick(rng, 0, 4) == 0 ? Pick(rng, -10, 800) : Pick(rng, 3, 40);
  // Rule 19 is forced one time in four. It can also come from the -3..25 range, and only that rule
  // adds the three point lines below.
  const int64_t rule = Pick(rng, 0, 3) == 0 ? 19 : Pick(rng, -3, 25);
  std::string text = std::to_string(population) + "\r\n" + std::to_string(rule) + "\r\n" +
                     RandomIntText(rng, -100, 1000000) + "\r\n" + RandomIntText(rng, -100, 1000) + "\r\n";
  // Three lines, each holding two reals.
  if (rule == 19) {
    for (int i = 0; i < 3; ++i) text += RandomRealText(rng) + " " + RandomRealText(rng) + "\r\n";
  }
  // Sometimes fewer, sometimes more lines than the header promises.
  const int64_t lines = std::max<int64_t>(0, std::min<int64_t>(population, 720) + Pick(rng, -3, 3));
  // The population is capped at 720 before the jitter of -3 to +3 and floored at 0. For example,
  // 800 gives 717 to 723 lines, and a negative population gives none.
  for (int64_t i = 0; i < lines; ++i) {
    text += std::to_string(i);
    for (int k = 0; k < 4; ++k) text += " " + RandomRealText(rng);
    text += "\r\n";
  }
  return text;
}

// Takes the text by value. Each edit acts on the result of the earlier ones, so positions drawn
// later refer to the already edited text.
std::string Corrupted(std::string text, std::mt19937_64& rng) {
  static constexpr std::array<const char*, 8> kJunk = {"x",        "--", "1.2.3", "\x01",
                                                       "\xff\xfe", "1e", " \t ",  "\n\n"};
  const int64_t edits = Pick(rng, 1, 4);
  for (int64_t e = 0; e < edits; ++e) {
    // at runs from 0 to size inclusive, so it can point just past the end. There, resize keeps
    // everything, the flip and drop cases do nothing, and insert appends. An empty text uses 0
    // without a draw.
    const size_t at = text.empty() ? 0 : static_cast<size_t>(Pick(rng, 0, static_cast<int64_t>(text.size())));
    switch (Pick(rng, 0, 4)) {
      case 0:  // cut short
        text.resize(at);
        break;
      case 1:  // one byte flipped
        if (at < text.size()) text[at] = static_cast<char>(Pick(rng, 0, 255));
        break;
      case 2:  // garbage inserted
        text.insert(at, OneOf(rng, kJunk));
        break;
      case 3:  // LF line ends
        // The search resumes at p because erase shifts the next character into p, so every CR is
        // removed.
        for (size_t p = text.find('\r'); p != std::string::npos; p = text.find('\r', p)) text.erase(p, 1);
        break;
      default:  // a run of bytes dropped
        // erase clamps the count to what remains, so a run near the end only truncates the text.
        if (at < text.size()) text.erase(at, static_cast<size_t>(Pick(rng, 1, 40)));
        break;
    }
  }
  return text;
}

// Of five outcomes, one gives an odd string, one a run of 1000 to 20000 copies of a single digit,
// one a signed number, and two a number from 0 to 6000.
std::string RandomInputText(std::mt19937_64& rng) {
  static constexpr std::array<const char*, 14> kOdd = {"",
                                                       " ",
                                                       "abc",
                                                       "12abc",
                                                       "-",
                                                       "+",
                                                       "0x10",
                                                       "1e3",
                                                       "3.5",
                                                       "\xc3\xa9",
                                                       "-2147483648",
                                                       "2147483647",
                                                       "99999999999999999999999999",
                                                       " 42 "};
  switch (Pick(rng, 0, 4)) {
    case 0:
      return OneOf(rng, kOdd);
    case 1:
      return std::string(static_cast<size_t>(Pick(rng, 1000, 20000)),
                         static_cast<char>('0' + Pick(rng, 0, 9)));
    case 2:
      return std::to_string(Pick(rng, -100000, 100000));
    default:
      return std::to_string(Pick(rng, 0, 6000));
  }
}

}  // namespace swarm::test

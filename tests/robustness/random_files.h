// Population files for the monkey: well-formed ones with wild values, and
// corruptions of those and of files the program saved itself.
#pragma once

#include <random>
#include <string>

namespace swarm::test {

// A population file text: header, rule 19's point lines when the rule says so,
// and agent lines, with values drawn from ordinary, extreme and non-finite ones.
std::string RandomPopulationText(std::mt19937_64& rng);

// text with a few random cuts, flips, insertions and line-end changes.
std::string Corrupted(std::string text, std::mt19937_64& rng);

// Text of the numeric input boxes: numbers in and out of range, empty, huge,
// signed, spaced and non-numeric.
std::string RandomInputText(std::mt19937_64& rng);

}  // namespace swarm::test

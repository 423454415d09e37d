/*
 * Walks through a text held in memory by two offsets: `position`, where the unread part begins,
 * and `lastRead`, from which error messages get their line. PeekWord finds the next word and Word
 * moves past it; the typed reads convert the peeked word before they consume it. Failures end in
 * FailWith, which moves the reader to the end.
 */
#include "foundation/text/text_reader.h"

#include <algorithm>
#include <limits>
#include <utility>

#include "foundation/messages/messages.h"
#include "foundation/text/files.h"
#include "foundation/text/numbers.h"

namespace kelmor {
namespace {

// A word of a damaged file may be long, and hold bytes that a terminal would act on.
std::string Printable(std::string_view word) {
  constexpr std::size_t longest = 40;
  std::string shown(word.substr(0, longest));
  std::replace_if(
      shown.begin(), shown.end(), [](char c) { return c < ' ' || c > '~'; }, '?');
  return word.size() > longest ? shown + "..." : shown;
}

}  // namespace

TextReader::TextReader(std::string fileName, std::string content)
    : name(std::move(fileName)), text(std::move(content)) {}

std::optional<TextReader> TextReader::Open(const std::string& fileName) {
  std::optional<std::string> content = ReadFile(fileName);
  if (!content) return std::nullopt;
  return TextReader(fileName, std::move(*content));
}

int TextReader::LineNumber() const {
  return 1 + static_cast<int>(std::count(text.data(), text.data() + lastRead, '\n'));
}

bool TextReader::AtLineEnd() const {
  // A line feed is white space to IsSpace as well, so the loop has to exclude it; the carriage
  // return of a "\r\n" is skipped.
  std::size_t next = position;
  while (next < text.size() && text[next] != '\n' && IsSpace(text[next])) ++next;
  return next == text.size() || text[next] == '\n';
}

std::string_view TextReader::PeekWord() const {
  std::size_t begin = position;
  while (begin < text.size() && IsSpace(text[begin])) ++begin;
  std::size_t end = begin;
  while (end < text.size() && !IsSpace(text[end])) ++end;
  return Text().substr(begin, end - begin);
}

std::string_view TextReader::Word() {
  const std::string_view word = PeekWord();
  // Even an empty word points into the text, at its end, so trailing white space is consumed.
  // `lastRead` then stays at the last real word, whose line the error names.
  const std::size_t begin = word.data() - text.data();
  if (!word.empty()) lastRead = begin;
  position = begin + word.size();
  return word;
}

std::optional<int> TextReader::TryInt() {
  const std::optional<int> value = ParseInt(PeekWord());
  if (value) Word();
  return value;
}

std::optional<double> TextReader::TryReal() {
  const std::optional<double> value = ParseReal(PeekWord());
  if (value) Word();
  return value;
}

bool TextReader::Read(int& value) {
  const std::optional<int> read = TryInt();
  if (!read) return FailExpecting("an integer");
  value = *read;
  return true;
}

bool TextReader::Read(double& value) {
  const std::optional<double> read = TryReal();
  if (!read) return FailExpecting("a number");
  value = *read;
  return true;
}

bool TextReader::ReadInRange(int& value, int least, int most, std::string_view what) {
  if (!Read(value)) return false;
  // By now `value` is overwritten, even when it is out of range.
  if (value >= least && value <= most) return true;
  if (most == std::numeric_limits<int>::max()) return Fail(what, " ", value, " is below ", least);
  return Fail(what, " ", value, " is not between ", least, " and ", most);
}

bool TextReader::ReadCount(int& count) {
  return ReadInRange(count, 0, std::numeric_limits<int>::max(), "count");
}

bool TextReader::FailExpecting(std::string_view what) {
  // Taking the refused word moves `lastRead` to it; otherwise the message would name the line of
  // the word before.
  const std::string_view word = Word();
  if (word.empty()) return Fail("expected ", what, ", but the file ends");
  return Fail("expected ", what, ", not '", Printable(word), "'");
}

bool TextReader::FailWith(const std::string& reason) {
  if (!failed) PrintFileError(name, ", line ", LineNumber(), ": ", reason);
  failed = true;
  // With nothing left to peek at, later number reads fail too, and `failed` keeps them from
  // printing.
  position = text.size();
  return false;
}

}  // namespace kelmor

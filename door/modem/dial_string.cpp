/*
 * A single per-character rule, Dialable, serves both checks: IsDialable accepts only numbers in
 * which every character passes, and DialableOnly drops every character that does not.
 */
#include "door/modem/modem.h"

namespace cs {

namespace {

bool Dialable(char c) {
  return (c >= '0' && c <= '9') || c == '*' || c == '#' || c == '-' || c == ',';
}

}  // namespace

bool IsDialable(std::string_view number) {
  // An empty number is accepted, since it holds nothing to reject.
  for (char c : number)
    if (!Dialable(c)) return false;
  return true;
}

std::string DialableOnly(std::string_view number) {
  std::string out;
  for (char c : number)
    if (Dialable(c)) out += c;
  return out;
}

}  // namespace cs

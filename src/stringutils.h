#ifndef STRINGUTILS_H
#define STRINGUTILS_H

#include <iosfwd>

#include "newstring.h"

// A token is a maximal run of characters other than blank and tab.

// Number of tokens in the text.
int noTokens(const String& text);

// The n-th token, counted from 1; empty when the text has fewer than n tokens
// (so also for n <= 0).
String nthToken(const String& text, int n);

// Characters a to b of s, both included; empty when b < a or b >= s.length().
// A negative a with b inside the text ends the process through String's
// index check.
String copyStringSection(const String& s, int a, int b);

// Index of the ')' closing the '(' at i, counting nested brackets; -1 when i
// is outside the text, holds no '(' or the bracket is never closed.
int matchBrackets(const String& s, int i);

std::ostream& operator<<(std::ostream& os, const String& s);

// A text formatted with printf's rules into a buffer as large as the text
// needs: no value, however large, can overflow or cut it.
String formatText(const char* format, ...) __attribute__((format(printf, 1, 2)));

// A command text with one or two numbers, formatted the same way.
String formatCommand(const char* format, double a);
String formatCommand(const char* format, double a, double b);

#endif

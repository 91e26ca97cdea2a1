// Splitting a command line or a parameter line into arguments.
#pragma once

#include "text.h"

// Removes the UTF-16 units for which isSpace holds from the start and then
// from the end of the text [start, end).
void trimWhitespace(const unsigned short*& start, const unsigned short*& end, bool (*isSpace)(unsigned short unit));

// Appends the tokens of text to list. Only the space separates; a quote
// matters only as the first character of a token and groups up to the next
// quote; there is no escape character. False only when memory runs out.
bool splitArguments(const char* text, StringList& list);

// The same for the UTF-16 text [text, end), unit by unit: each token is
// appended as its UTF-16 units, two bytes each.
bool splitArguments(const unsigned short* text, const unsigned short* end, StringList& list);

// The six white-space characters of the C locale: space and codes 9 to 13.
bool isAsciiSpace(unsigned char byte);

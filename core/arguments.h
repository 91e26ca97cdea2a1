// Splitting a command line or a parameter line into arguments.
#pragma once

#include "text.h"

// Removes the characters for which isSpace holds (tested on the first byte of
// each character) from the start and then from the end of text.
void trimWhitespace(String& text, ByteTest isSpace);

// Appends the tokens of text to list. Only the space separates; a quote
// matters only as the first character of a token and groups up to the next
// quote; there is no escape character. False only when memory runs out.
bool splitArguments(const char* text, StringList& list);

// The six white-space characters of the C locale: space and codes 9 to 13.
bool isAsciiSpace(unsigned char byte);

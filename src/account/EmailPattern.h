#pragma once

#include <QString>

// Whether a whole text is an e-mail address the account screens accept: a dot-separated local
// part without special characters (or any double-quoted text), "@", then a bracketed IPv4
// literal or letter/digit/hyphen labels ending in two or more ASCII letters. Case-sensitive,
// nothing trimmed: a blank anywhere makes the address invalid.
namespace EmailPattern {
bool matches(const QString& text);
}

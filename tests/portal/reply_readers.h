// Test-side table of every reply reader: the reply element it reads, and a runner that parses a
// reply into a fresh record (twice, then with broken input), dumps the record and releases it.
#pragma once

#include <string>

struct ReaderRun {
  int result = 0;
  std::string dump;
  // Empty when parsing again and parsing broken input behaved; else what went wrong.
  std::string problem;
};

// The runner for a reply element name, or null when no reader takes it. path is the reply's file
// (the chapter list reader reads files).
using ReaderFn = ReaderRun (*)(const std::string& bytes, const std::string& path);
ReaderFn FindReader(const std::string& replyElement);

// The name of the first child of the document element that a reader takes, or "" when none does.
std::string FindReplyElementName(const std::string& bytes);

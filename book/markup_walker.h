// The chapter markup walker: visits a parsed chapter in document order, without recursion, and turns
// p, br, a, img, div and character data into visitor calls; every other element is transparent.
// Also the clean-up every chapter text gets before it is parsed.
#pragma once

class CXmlDocument;
class CXmlElement;
class IMarkupVisitor;

// Walks the tree below and including root. A null root or visitor does nothing.
void WalkMarkup(const CXmlDocument* document, const CXmlElement* root, IMarkupVisitor* visitor);
// The rules for one node: 1 when its subtree is consumed (not to be visited), else 0.
int VisitMarkupNode(const CXmlDocument* document, const CXmlElement* node, IMarkupVisitor* visitor);

// Prepares a chapter text for parsing, in place: when "!DOCTYPE" or "!doctype" occurs anywhere,
// everything up to and including the first '>' goes; then every "<META ...>" tag (upper case only)
// is removed, and a "<META" without a closing '>' cuts the text there. Returns the new length; the
// text is terminated at it, so the buffer must hold length + 1 characters.
int PrepareMarkupText(char16_t* text, int length);

// Prepares a chapter text (a copy; the input is not changed), parses it with end tags matched in
// any letter case and walks it into the visitor. 1 when it parsed (and was walked), 0 when it did
// not parse or memory ran out.
int ParseAndWalkMarkup(const char16_t* text, int length, IMarkupVisitor* visitor);

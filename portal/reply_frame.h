// The frame every portal reply reader shares: decoding the UTF-8 reply, finding the reply element
// under the document element, the text and number reading rules, and the single-value replies.
#pragma once

#include "core/xml_document.h"

// Converts UTF-8 bytes to a new zero-terminated UTF-16 text; returns its length in characters, or 0
// (storing nothing) when the conversion fails. The caller frees the text with delete[].
int DecodeUtf8Reply(const void* bytes, int length, char16_t** text);
// Reads a whole reply file and decodes it; 0 when the path is null, the file cannot be read or
// decoding fails.
int ReadReplyFile(const char16_t* path, char16_t** text);

// The first child of the document element with exactly that name, or null.
CXmlElement* FindReplyElement(const CXmlDocument& document, const char16_t* name);
// A new copy of the character data of the named child, or null when the child or its data is absent.
char16_t* CopyChildText(const CXmlElement* element, const char16_t* name);
// The number at the start of the named child's data, as _wtoi reads it; 0 when absent.
int ReadChildNumber(const CXmlElement* element, const char16_t* name);
// 1 when the named child's data equals "TRUE" without regard to case.
int ReadChildTrueFlag(const CXmlElement* element, const char16_t* name);
// _wtoi: optional sign and decimal digits at the start of the text; 0 without digits.
int WToI(const char16_t* text);
// Frees a text and nulls the pointer.
void FreeText(char16_t** text);

// Single-value replies.
int ReadSingleTextRsp(const char16_t* text, int length, const char16_t* replyName, const char16_t* childName,
                      char16_t** out);
int ParseBookUpdateRsp(const void* bytes, int length, char16_t** message);
int ParseSubscribeContentRsp(const void* bytes, int length, char16_t** description);
int ParseGetPresentBookInfoRsp(const void* bytes, int length, char16_t** description);
int ParsePresentBookReqRsp(const void* bytes, int length, char16_t** description);
int ParseAddFavoriteRsp(const void* bytes, int length, int* favoriteValue);

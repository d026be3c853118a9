// The picture answer of getResources: a multipart body whose parts each carry one picture under its
// URL. The splitter writes every well-formed part into the picture folder under the URL's cache name.
#pragma once

// Reads one part header: from *cursor, the header name must start right there; the bytes after it up
// to the terminator are copied into buffer (cut to size - 1 bytes and zero-terminated) and the cursor
// moves past the terminator. 1 when read; 0 (cursor unchanged) when the name is not at the cursor or
// no terminator follows before end.
int ReadMultipartHeader(const char** cursor, const char* end, const char* name, char terminator, char* buffer,
                        int size);

// Cuts a getResources body into "<folder>/<crc32 of url>.img" files. 0 when the content type is null,
// holds no "multipart" or no "boundary" after it; 1 otherwise, also when nothing was written. The number
// of picture files written goes to *written when it is given.
int SplitMultipartReply(const void* body, int length, const char16_t* contentType, const char16_t* folder,
                        int* written = nullptr);

// The terminal (Linux) or console (Windows) that a standard stream may be attached to.
#pragma once

#include <QString>

#include <cstdio>

namespace tovantra::platform {

// Whether the stream is a terminal a person reads, rather than a file or a pipe.
bool isTerminal(std::FILE* stream);

// The terminal's width in columns; 80 when it cannot be asked.
int terminalColumns(std::FILE* stream);

// Writes the text and flushes the stream: in the system's 8-bit encoding to a file or pipe, and
// to a Windows console as Unicode, which shows every character whatever its code page.
void writeText(std::FILE* stream, const QString& text);

}  // namespace tovantra::platform

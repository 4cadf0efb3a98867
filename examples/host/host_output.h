// The sample host's one way of writing a line.
#pragma once

#include <cstdio>

#include <QString>

inline void print(const QString& text) { std::printf("%s\n", text.toUtf8().constData()); }
